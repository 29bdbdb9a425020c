// SPDX-License-Identifier: MIT
// platform/core/state_record.cpp — reading and writing the record of the font saved last and
// the list of the fonts saved, and finding a font in them.
#include "platform/core/state_record.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string_view>
#include <system_error>

#include "platform/core/dos_files.h"
#include "platform/core/dos_paths.h"
#include "platform/core/font_sizes.h"

namespace Platform::StateRecord {
namespace {

namespace Dos = Platform::Dos;
namespace FontSizes = Platform::FontSizes;

constexpr char kHeader[] = "runica state 1";
constexpr char kFileName[] = "last-font";
constexpr char kListHeader[] = "runica fonts 1";
constexpr char kListName[] = "fonts";
constexpr char kLockName[] = ".lock";
constexpr std::size_t kLargestRecord = 64 * 1024;
constexpr std::size_t kLargestList = kMostFonts * kLargestRecord;
constexpr std::int64_t kPictureBytes = 64800;
constexpr std::int64_t kPaletteBytes = 768;

// Works on the text of the path and the current folder: from /home/a, "../b" becomes /home/b.
// Symbolic links are not resolved. An error gives an empty string, which Write refuses as a font
// and leaves out as a picture or palette.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec).lexically_normal();
  return ec ? std::string() : absolute.string();
}

std::string Variable(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

std::string keptIn;   // KeepRecordIn's folder, empty for the environment's

std::string Folder() {
  if (!keptIn.empty()) return keptIn;
  const std::string state = Variable("XDG_STATE_HOME");
  if (!state.empty() && state.front() == '/') return state + "/runica";
  const std::string home = Variable("HOME");
  if (!home.empty() && home.front() == '/') return home + "/.local/state/runica";
  return {};
}

bool Storable(const std::string& path, bool optional) {
  if (path.empty()) return optional;
  // The record holds one path per line, so a line break inside a path would split its entry. The
  // view is given its length of 2 because the NUL would otherwise end the literal.
  return path.front() == '/' && path.find_first_of(std::string_view("\n\0", 2)) == std::string::npos;
}

bool SideOk(int side) { return FontSizes::IsSide(side); }

// Both numbers must fill their part completely: "8x16" parses as 8 and 16, while "8x16 " or "8x"
// fails. `width` may already be changed when the height is refused, so callers must ignore both on
// false.
bool ParseSize(std::string_view text, int& width, int& height) {
  const std::size_t by = text.find('x');
  if (by == std::string_view::npos) return false;
  const auto side = [](std::string_view t, int& value) {
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return !t.empty() && ec == std::errc{} && end == t.data() + t.size() && SideOk(value);
  };
  return side(text.substr(0, by), width) && side(text.substr(by + 1), height);
}

bool FontStorable(const Record& record) {
  return Storable(record.font, false) && SideOk(record.width) && SideOk(record.height);
}

// The lines of one font: its path and size, and its picture and palette where they can be
// stored (the font still is recorded without them).
std::string Lines(const Record& record) {
  std::string text = "font=" + record.font + "\nsize=" + std::to_string(record.width) + "x" +
                     std::to_string(record.height) + "\n";
  if (!record.picture.empty() && Storable(record.picture, false)) text += "picture=" + record.picture + "\n";
  if (!record.palette.empty() && Storable(record.palette, false)) text += "palette=" + record.palette + "\n";
  return text;
}

// The regular file at `path` when it is at most `largest` bytes and read whole.
bool ReadSmallFile(const std::string& path, std::size_t largest, std::string& text) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::size_t>(st.st_size) > largest) {
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  text = bytes.str();
  return in && text.size() <= largest;
}

// The fonts of a record (one) or a list (any number) after its `header` line: each begins
// with its font line, and has its size once and a picture and palette at most once. False
// for anything else.
bool ParseFonts(const std::string& text, std::string_view header, bool many, std::vector<Record>& fonts) {
  // Every line ends with a line break: a file cut short ends without one.
  if (text.empty() || text.back() != '\n') return false;
  std::vector<Record> read;
  std::vector<bool> sized;
  bool headerSeen = false;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (!headerSeen) {
      if (line != header) return false;
      headerSeen = true;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "font" && (read.empty() || (many && !read.back().font.empty()))) {
      read.emplace_back();
      sized.push_back(false);
    }
    if (read.empty()) return false;
    Record& entry = read.back();
    std::string* field = key == "font"      ? &entry.font
                         : key == "picture" ? &entry.picture
                         : key == "palette" ? &entry.palette
                                            : nullptr;
    if (key == "size") {
      if (sized.back() || !ParseSize(value, entry.width, entry.height)) return false;
      sized.back() = true;
    } else if (field == nullptr || !field->empty() || !Storable(std::string(value), false)) {
      return false;
    } else {
      *field = std::string(value);
    }
  }
  if (!headerSeen || (read.empty() && !many)) return false;
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (!sized[i] || read[i].font.empty()) return false;
  }
  fonts = std::move(read);
  return true;
}

// `what` with the reason the last call failed for.
std::string Failure(const std::string& what) { return what + ": " + std::strerror(errno); }

// Creates `folder` and its missing parents, private to the user. Returns why it cannot,
// "" when it is there.
std::string MakeFolder(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return Failure(part);
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return Failure(folder);
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return Failure(folder);
  }
  return {};
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Replaces `folder`/`name` with `text`, whole or not at all: a temporary file renamed over
// it. Returns why it cannot, "" when written.
std::string ReplaceWhole(const std::string& folder, const std::string& name, const std::string& text) {
  std::random_device random;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder + "/." + name + "-" + std::to_string(random());
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno != EEXIST) return Failure(folder);
  }
  if (fd < 0) return Failure(folder);
  const std::string target = folder + "/" + name;
  std::string why;
  if (!WriteAll(fd, text) || ::fsync(fd) != 0) why = Failure(target);
  if (::close(fd) != 0 && why.empty()) why = Failure(target);
  if (why.empty() && ::rename(temp.c_str(), target.c_str()) != 0) why = Failure(target);
  if (!why.empty()) ::unlink(temp.c_str());
  return why;
}

// Holds back the signals that end the hosts while it lives.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, s);
    // Blocked signals stay pending and are delivered once the old mask returns. The mask belongs
    // to the calling thread, so the object must be destroyed on the thread that made it.
    pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  // Restores the saved mask instead of unblocking the four, so a signal that was blocked before
  // stays blocked.
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_{};
};

// An exclusive lock on the folder's lock file while it lives: the programs that save at
// once take their turns at reading and writing the list.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) {
    const std::string path = folder + "/" + kLockName;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
      why_ = Failure(path);
      return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        why_ = Failure(path);
        break;
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  const std::string& why() const { return why_; }

 private:
  int fd_ = -1;
  std::string why_;
};

std::string WriteRecord(const Record& record) {
  const std::string folder = Folder();
  if (folder.empty()) return "no folder for the record: neither XDG_STATE_HOME nor HOME is an absolute path";
  const SignalsHeld held;
  if (std::string why = MakeFolder(folder); !why.empty()) return why;
  return ReplaceWhole(folder, kFileName, std::string(kHeader) + "\n" + Lines(record));
}

// The text of a list: the entries of `first`, then those of `then` whose font path none of
// `first` has, at most kMostFonts entries and kLargestList bytes (the first entry whatever
// its size).
std::string ListText(const std::vector<Record>& first, const std::vector<Record>& then) {
  std::string text = std::string(kListHeader) + "\n";
  std::size_t kept = 0;
  const auto add = [&](const Record& entry) {
    if (kept == kMostFonts) return false;
    std::string lines = Lines(entry);
    if (kept > 0 && text.size() + lines.size() > kLargestList) return false;
    text += lines;
    ++kept;
    return true;
  };
  for (const Record& entry : first) {
    if (!add(entry)) return text;
  }
  for (const Record& entry : then) {
    const auto sameFont = [&](const Record& other) { return other.font == entry.font; };
    if (std::any_of(first.begin(), first.end(), sameFont)) continue;
    if (!add(entry)) break;
  }
  return text;
}

// The list with `record` at its head and its font path's entry gone, written whole.
std::string WriteList(const std::string& folder, const Record& record) {
  return ReplaceWhole(folder, kListName, ListText({record}, ReadFonts()));
}

std::string AddToList(const Record& record) {
  const std::string folder = Folder();
  if (folder.empty()) return "no folder for the record: neither XDG_STATE_HOME nor HOME is an absolute path";
  const SignalsHeld held;
  if (std::string why = MakeFolder(folder); !why.empty()) return why;
  const FolderLock lock(folder);
  if (!lock.why().empty()) return lock.why();
  return WriteList(folder, record);
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// The record speaks for the file at `path` while it is a regular file of its recorded size.
bool StillItsSize(const Record& record, const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         static_cast<std::uint64_t>(st.st_size) == FontSizes::FileBytes(record.width, record.height);
}

std::string SizeText(const Record& record) {
  return std::to_string(record.width) + "x" + std::to_string(record.height);
}

}  // namespace

std::string RecordPath() {
  const std::string folder = Folder();
  return folder.empty() ? std::string() : folder + "/" + kFileName;
}

std::string FontsPath() {
  const std::string folder = Folder();
  return folder.empty() ? std::string() : folder + "/" + kListName;
}

void KeepRecordIn(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  keptIn = folder.empty() || folder.front() != '/' ? std::string() : std::move(folder);
}

bool Read(Record& record) {
  std::string text;
  std::vector<Record> fonts;
  if (!ReadSmallFile(RecordPath(), kLargestRecord, text) || !ParseFonts(text, kHeader, false, fonts)) return false;
  record = std::move(fonts.front());
  return true;
}

bool Write(const Record& record) { return FontStorable(record) && WriteRecord(record).empty(); }

std::vector<Record> ReadFonts() {
  std::string text;
  std::vector<Record> fonts;
  const std::string path = FontsPath();
  struct stat st {};
  if (!path.empty() && ::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
    Record record;
    if (Read(record)) fonts.push_back(std::move(record));
    return fonts;
  }
  if (!ReadSmallFile(path, kLargestList, text) || !ParseFonts(text, kListHeader, true, fonts)) return {};
  return fonts;
}

bool AddFont(const Record& record) { return FontStorable(record) && AddToList(record).empty(); }

std::string MergeFontLists(const std::string& theirs, const std::string& ours) {
  std::vector<Record> theirFonts, ourFonts;
  if (theirs.size() > kLargestList || !ParseFonts(theirs, kListHeader, true, theirFonts)) theirFonts.clear();
  if (ours.size() > kLargestList || !ParseFonts(ours, kListHeader, true, ourFonts)) ourFonts.clear();
  return ListText(ourFonts, theirFonts);
}

std::string MatchingName(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path given(path);
  if (std::filesystem::symlink_status(given, ec).type() != std::filesystem::file_type::not_found) return path;
  const std::string wanted = given.filename().string();
  if (wanted.empty()) return path;
  const std::filesystem::path folder = given.parent_path().empty() ? std::filesystem::path(".") : given.parent_path();
  std::string found;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (SameNameIgnoringCase(name, wanted) && (found.empty() || name < found)) found = name;
  }
  return found.empty() ? path : (given.parent_path() / found).string();
}

FoundFont FindFont(const std::string& name) {
  FoundFont found;
  found.path = MatchingName(name);
  const std::vector<Record> fonts = ReadFonts();
  std::error_code ec;
  if (std::filesystem::symlink_status(found.path, ec).type() != std::filesystem::file_type::not_found) {
    for (const Record& entry : fonts) {
      if (std::filesystem::equivalent(entry.font, found.path, ec) && !ec) {
        found.recorded = StillItsSize(entry, found.path);
        if (found.recorded) found.record = entry;
        break;
      }
    }
    return found;
  }
  const std::string wanted = std::filesystem::path(name).filename().string();
  if (wanted.empty()) return found;
  for (const Record& entry : fonts) {
    if (SameNameIgnoringCase(std::filesystem::path(entry.font).filename().string(), wanted) &&
        StillItsSize(entry, entry.font)) {
      found.path = entry.font;
      found.recorded = found.byName = true;
      found.record = entry;
      break;
    }
  }
  return found;
}

std::string FoundNote(const std::string& name, const FoundFont& found, bool sizeTaken) {
  const std::string size = "the box size " + SizeText(found.record) + " recorded at its SAVE";
  if (found.byName) {
    return name + ": no such file here; taking " + found.path + ", the font of that name saved last" +
           (sizeTaken ? ", at " + size : std::string());
  }
  if (found.recorded && sizeTaken) return found.path + ": " + size;
  return {};
}

std::string DosPathOf(const std::string& hostPath) {
  if (hostPath.empty() || hostPath.front() != '/' || hostPath.find('\\') != std::string::npos) return {};
  const std::string& root = Dos::Paths::Root();
  if (root == "/") return "C:" + hostPath;
  if (hostPath.compare(0, root.size(), root) != 0) return {};
  if (hostPath.size() == root.size()) return "C:/";
  return hostPath[root.size()] == '/' ? "C:" + hostPath.substr(root.size()) : std::string();
}

std::string HostPathOf(const std::string& dosPath) {
  if (dosPath.size() <= 2 || dosPath.compare(0, 3, "C:/") != 0) return {};
  const std::string& root = Dos::Paths::Root();
  return root == "/" ? dosPath.substr(2) : root + dosPath.substr(2);
}

namespace {
std::string savedThisRun;
}  // namespace

std::string SavedThisRun() { return savedThisRun; }

void RecordEverySave(std::function<ProgramState()> now, std::function<void(const std::string& why)> cannotRecord) {
  // What was opened for reading: the picture last, and the palettes by the DOS name the
  // program opened them by, which is the name PallFile holds.
  struct Seen {
    std::string picture;
    std::map<std::string, std::string> palettes;
  };
  auto seen = std::make_shared<Seen>();
  Dos::FileWatch watch;
  watch.opened = [seen](const std::string& dosName, const std::string& hostPath, std::int64_t bytes) {
    if (bytes == kPictureBytes) seen->picture = Absolute(hostPath);
    if (bytes == kPaletteBytes) seen->palettes[dosName] = Absolute(hostPath);
  };
  auto said = std::make_shared<bool>(false);
  watch.written = [seen, said, now = std::move(now), cannotRecord = std::move(cannotRecord)](const std::string& hostPath) {
    savedThisRun = hostPath;
    const ProgramState state = now();
    Record record;
    record.font = Absolute(hostPath);
    record.width = state.width;
    record.height = state.height;
    record.picture = seen->picture;
    const auto palette = seen->palettes.find(state.paletteDosName);
    if (palette != seen->palettes.end()) record.palette = palette->second;
    // A font path the record cannot hold is left out, as any other file would be.
    if (!FontStorable(record)) return;
    // The list first: where there is none yet it starts from the record as it was.
    std::string why = AddToList(record);
    if (const std::string recordWhy = WriteRecord(record); why.empty()) why = recordWhy;
    if (!why.empty() && !*said && cannotRecord) {
      *said = true;
      cannotRecord("the fonts saved cannot be recorded (" + why + "); the font itself is saved");
    }
  };
  Dos::WatchFiles(std::move(watch));
}

}  // namespace Platform::StateRecord

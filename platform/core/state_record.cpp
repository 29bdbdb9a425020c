// SPDX-License-Identifier: MIT
// platform/core/state_record.cpp — reading and writing the record of the font saved last.
#include "platform/core/state_record.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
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
constexpr char kTempPrefix[] = ".last-font-";
constexpr std::size_t kLargestRecord = 64 * 1024;
constexpr std::int64_t kPictureBytes = 64800;
constexpr std::int64_t kPaletteBytes = 768;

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
  return path.front() == '/' && path.find_first_of(std::string_view("\n\0", 2)) == std::string::npos;
}

bool SideOk(int side) { return FontSizes::IsSide(side); }

bool ParseSize(std::string_view text, int& width, int& height) {
  const std::size_t by = text.find('x');
  if (by == std::string_view::npos) return false;
  const auto side = [](std::string_view t, int& value) {
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return !t.empty() && ec == std::errc{} && end == t.data() + t.size() && SideOk(value);
  };
  return side(text.substr(0, by), width) && side(text.substr(by + 1), height);
}

// Creates `folder` and its missing parents, private to the user.
bool MakeFolder(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Holds back the signals that end the hosts while it lives.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, s);
    pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_{};
};

}  // namespace

std::string RecordPath() {
  const std::string folder = Folder();
  return folder.empty() ? std::string() : folder + "/" + kFileName;
}

void KeepRecordIn(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  keptIn = folder.empty() || folder.front() != '/' ? std::string() : std::move(folder);
}

bool Read(Record& record) {
  const std::string path = RecordPath();
  if (path.empty()) return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > kLargestRecord) {
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  // Every line ends with a line break: a record cut short ends without one.
  if (!in || text.size() > kLargestRecord || text.empty() || text.back() != '\n') return false;
  Record read;
  bool header = false, size = false;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (!header) {
      if (line != kHeader) return false;
      header = true;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    std::string* field = key == "font" ? &read.font : key == "picture" ? &read.picture : key == "palette" ? &read.palette : nullptr;
    if (key == "size") {
      if (size || !ParseSize(value, read.width, read.height)) return false;
      size = true;
    } else if (field == nullptr || !field->empty() || !Storable(std::string(value), false)) {
      return false;
    } else {
      *field = std::string(value);
    }
  }
  if (!header || !size || read.font.empty()) return false;
  record = std::move(read);
  return true;
}

bool Write(const Record& record) {
  if (!Storable(record.font, false) || !SideOk(record.width) || !SideOk(record.height)) return false;
  const std::string folder = Folder();
  if (folder.empty()) return false;
  std::string text = std::string(kHeader) + "\nfont=" + record.font + "\nsize=" + std::to_string(record.width) + "x" +
                     std::to_string(record.height) + "\n";
  // A picture or palette that cannot be stored is left out; the font still is recorded.
  if (!record.picture.empty() && Storable(record.picture, false)) text += "picture=" + record.picture + "\n";
  if (!record.palette.empty() && Storable(record.palette, false)) text += "palette=" + record.palette + "\n";

  const SignalsHeld held;
  if (!MakeFolder(folder)) return false;
  std::random_device random;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder + "/" + kTempPrefix + std::to_string(random());
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), (folder + "/" + kFileName).c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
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

void RecordEverySave(std::function<ProgramState()> now) {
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
  watch.written = [seen, now = std::move(now)](const std::string& hostPath) {
    const ProgramState state = now();
    Record record;
    record.font = Absolute(hostPath);
    record.width = state.width;
    record.height = state.height;
    record.picture = seen->picture;
    const auto palette = seen->palettes.find(state.paletteDosName);
    if (palette != seen->palettes.end()) record.palette = palette->second;
    Write(record);
  };
  Dos::WatchFiles(std::move(watch));
}

}  // namespace Platform::StateRecord

// SPDX-License-Identifier: MIT
// The DOS file layer on the host: paths, case, 8.3 names and aliases, wildcards,
// attributes, directory search order, error numbers, and the safe replace of Rewrite.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/dos_files.h"
#include "platform/core/dos_search.h"
#include "platform/core/machine.h"
#include "platform/core/runtime.h"
#include "support/script_run.h"

namespace {

namespace fs = std::filesystem;
namespace Dos = Platform::Dos;

using Platform::NullHost;

// Gives the program a fresh NullHost and a default Config. A Dos call that fails outside
// UncheckedIO ends the program early, and its number comes back as exitCode; tests that also need
// runtimeError or the message call this directly, the others go through RunDos.
Platform::RunResult RunChecked(const std::function<void()>& program) {
  NullHost host;
  return Platform::RunProgram(host, Platform::Config{}, program);
}

// The exit code of a run: 0, or the DOS number of the failure that ended it.
int RunDos(const std::function<void()>& program) { return RunChecked(program).exitCode; }

// A whole-file read, as LoadPal and the others do it: the bytes, or the error that ended the run.
struct ReadOutcome {
  int code = 0;
  std::string bytes;
};
// The bytes are handed over after Close, as the last step, so a failure anywhere before leaves
// them empty beside a non-zero code. Record size 1 makes FileSize count bytes. The count given to
// BlockRead is 16 bits wide, so a test file must stay below 65536 bytes.
ReadOutcome ReadAll(const std::string& name, Dos::Access access = Dos::Access::Read) {
  ReadOutcome out;
  out.code = RunDos([&] {
    Dos::File f;
    Dos::Assign(f, name);
    Dos::Reset(f, 1, access);
    std::string buffer(static_cast<std::size_t>(Dos::FileSize(f)), '\0');
    // With nullptr for the count there is nowhere to report a short read, so one would end the run
    // with 100 instead of passing as success.
    Dos::BlockRead(f, std::span(reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size()),
                   static_cast<std::uint16_t>(buffer.size()), nullptr);
    Dos::Close(f);
    out.bytes = buffer;
  });
  return out;
}

// Close belongs inside the run: the new content takes the old file's place only if the writing
// succeeded, and a failure reported as late as Close must still reach the returned code. As in
// ReadAll, the 16-bit count limits bytes to 65535.
int WriteAll(const std::string& name, const std::string& bytes) {
  return RunDos([&] {
    Dos::File f;
    Dos::Assign(f, name);
    Dos::Rewrite(f, 1);
    Dos::BlockWrite(f, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                    static_cast<std::uint16_t>(bytes.size()), nullptr);
    Dos::Close(f);
  });
}

// Erase works from the assigned name alone; the file is not opened first.
int EraseFile(const std::string& name) {
  return RunDos([&] {
    Dos::File f;
    Dos::Assign(f, name);
    Dos::Erase(f);
  });
}

// The defaulted comparison lets whole search results be compared as vectors, order included.
struct Found {
  std::string name;
  std::uint8_t attr;
  bool operator==(const Found&) const = default;
};
// Lets gtest print a mismatch readably. Without the cast the attribute would come out as a
// character, 32 as a blank.
std::ostream& operator<<(std::ostream& os, const Found& f) { return os << f.name << "/" << int(f.attr); }

// Every entry a search returns, and the status it ended with.
std::pair<std::vector<Found>, int> Search(const std::string& pattern, std::uint8_t attr) {
  std::vector<Found> found;
  Dos::SearchRec s;
  // FindFirst and FindNext report through Dos::DosError instead of ending a run, so a search needs
  // no RunProgram around it. The loop goes on while the status is 0; at the end it is 18 when the
  // entries ran out, or 3 when the directory or drive is not there.
  Dos::FindFirst(pattern, attr, s);
  while (Dos::DosError == 0) {
    // 12 is the longest DOS name: 8 characters, the dot and 3 more.
    EXPECT_LE(s.Name.size(), 12u) << s.Name;
    found.push_back({s.Name, s.Attr});
    Dos::FindNext(s);
  }
  return {found, Dos::DosError};
}

// Drops the attributes and the final status, so a missing directory looks the same as a pattern
// without matches. Use Search where the difference matters.
std::vector<std::string> NamesOf(const std::string& pattern, std::uint8_t attr) {
  std::vector<std::string> names;
  for (const Found& f : Search(pattern, attr).first) names.push_back(f.name);
  return names;
}

using Names = std::vector<std::string>;

// "C:\" is the scratch folder; the program's current directory is its "CWD" sub-folder.
class DosFiles : public ::testing::Test {
 protected:
  // The old current directory is saved before it is changed, and CWD has to exist before the
  // process can enter it. Both the current directory and the host root are state of the whole
  // process, not of the fixture.
  void SetUp() override {
    fs::create_directory(Root() / "CWD");
    saved_ = fs::current_path();
    fs::current_path(Root() / "CWD");
    Dos::SetHostRoot(Root().string());
  }
  // Runs before the members are destroyed, so the process has left the scratch folder by the time
  // scratch_ goes away, and the next test starts from the usual directory and root.
  void TearDown() override {
    fs::current_path(saved_);
    Dos::SetHostRoot("/");
  }
  fs::path Root() const { return scratch_.path(); }
  // Writes straight to the host, past the DOS layer, so the name keeps its case and may break the
  // 8.3 rules. Missing parent folders are made on the way, and the temporary stream closes at the
  // end of the statement, so the bytes are there when the call returns.
  void File(const std::string& rel, const std::string& bytes) const {
    fs::create_directories((Root() / rel).parent_path());
    std::ofstream(Root() / rel, std::ios::binary) << bytes;
  }
  void Dir(const std::string& rel) const { fs::create_directories(Root() / rel); }
  // A missing file reads as an empty string, so comparing with non-empty text also proves that the
  // file exists.
  std::string Slurp(const std::string& rel) const {
    std::ifstream in(Root() / rel, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Host names in a folder, sorted, to see what a failed write left behind.
  Names HostNames(const std::string& rel) const {
    Names names;
    for (const auto& e : fs::directory_iterator(Root() / rel)) names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order. The sort goes by byte value, which puts upper case
    // before lower case in the expected lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  TestSupport::ScratchDir scratch_;
  fs::path saved_;
};

// The codes tell how far a path got: 3 when the drive or a directory on the way is missing, 2 when
// just the last name is missing, 5 when the path ends at a directory. HERE.TXT exists in CWD
// alone, so "C:\HERE.TXT" gives 2, while "d:HERE.TXT" gives 3 because the drive is checked and not
// merely dropped.
TEST_F(DosFiles, PathsMapDrivesSeparatorsAndDots) {
  File("TOP.TXT", "top");
  File("CWD/HERE.TXT", "here");
  File("CWD/SUB/DEEP.TXT", "deep");
  struct Case {
    const char* path;
    int code;
    const char* bytes;
  };
  const Case cases[] = {
      {"C:\\TOP.TXT", 0, "top"},
      {"c:/TOP.TXT", 0, "top"},
      {"\\TOP.TXT", 0, "top"},               // the root of the current drive
      {"C:\\..\\..\\TOP.TXT", 0, "top"},     // ".." stops at the root
      {"C:\\CWD\\SUB\\DEEP.TXT", 0, "deep"},
      {"C:HERE.TXT", 0, "here"},             // a drive without a separator: the current directory
      {"HERE.TXT", 0, "here"},
      {"SUB/DEEP.TXT", 0, "deep"},
      {".\\\\SUB//\\DEEP.TXT", 0, "deep"},
      {"SUB\\.\\..\\SUB\\DEEP.TXT", 0, "deep"},
      {"C:..\\TOP.TXT", 0, "top"},
      {"D:\\TOP.TXT", 3, ""},
      {"d:HERE.TXT", 3, ""},
      {"C:\\NOPE\\TOP.TXT", 3, ""},
      {"HERE.TXT\\X", 3, ""},                // a file is no directory
      {"C:\\HERE.TXT", 2, ""},
      {"SUB\\", 5, ""},                      // a directory cannot be opened
      {"C:\\", 5, ""},
      {"SUB\\..", 5, ""},
  };
  for (const Case& c : cases) {
    const ReadOutcome r = ReadAll(c.path);
    EXPECT_EQ(r.code, c.code) << c.path;
    if (c.code == 0) {
      EXPECT_EQ(r.bytes, c.bytes) << c.path;
    }
  }
}

TEST_F(DosFiles, ComponentsMatchWithoutCaseAndAnExactNameWins) {
  // The two names differ in case alone, so this test needs a host file system that keeps them
  // apart. The different contents show which of the twins was opened.
  File("CWD/readme.txt", "lower");
  File("CWD/README.TXT", "upper");
  File("CWD/Pics/Logo.Cel", "logo");
  File("CWD/My Long Name.text", "long");
  File("CWD/Long Folder/In.txt", "in");
  struct Case {
    const char* path;
    const char* bytes;
  };
  // An exact host name is taken first, then the entry's DOS name, then the host name without
  // regard to case. "ReadMe.Txt" matches neither twin exactly; README.TXT is the DOS name of the
  // upper-case file, since the lower-case one is README~1.TXT, so "upper" is read.
  const Case cases[] = {
      {"readme.txt", "lower"},
      {"README.TXT", "upper"},
      {"ReadMe.Txt", "upper"},          // the entry whose DOS name it is
      {"README~1.TXT", "lower"},        // the case twin's alias
      {"PICS\\LOGO.CEL", "logo"},
      {"pics/logo.cel", "logo"},
      {"my long name.TEXT", "long"},    // no DOS name: the host name without case
      {"MYLONG~1.TEX", "long"},
      {"LONGFO~1\\IN.TXT", "in"},      // an alias on the way
  };
  for (const Case& c : cases) {
    const ReadOutcome r = ReadAll(c.path);
    EXPECT_EQ(r.code, 0) << c.path;
    EXPECT_EQ(r.bytes, c.bytes) << c.path;
  }
}

TEST_F(DosFiles, LongAndOddNamesGetStableAliasesThatResolveBack) {
  // Each pair is the expected DOS name and the host name. The host name is also written as the
  // file's content, so reading through the DOS name shows exactly which host file it led to.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"ABCDEFGH.CEL", "abcdefgh.cel"},          // a valid 8.3 name in lower case
      {"ABCDEF~1.CEL", "abcdefghi.cel"},
      {"ABCDEF~2.CEL", "abcdefghij.cel"},        // two long names colliding
      {"WITHSP~1.CEL", "with space.cel"},
      {"LONGFI~1.TEX", "Long File Name.text"},
      {"AB~1.C", "a.b.c"},                        // extra dots dropped, the last one kept
      {"HIDDEN~1", ".hidden"},                    // a leading dot starts no extension
      {"FOOBAR~1.TXT", "FOOBAR~1.TXT"},          // a short name keeps itself...
      {"FOOBAR~2.TXT", "foo bar.txt"},           // ...so the alias takes the next number
      {"_~1.TXT", "\xC3\xA9.txt"},               // nothing left of the name
      {"README.TXT", "README.TXT"},
      {"README~1.TXT", "readme.txt"},            // case twins: upper case keeps the name
      {"LOWER.TXT", "lower.txt"},
  };
  for (const auto& [dos, host] : names) File("LONG/" + host, host);
  // Adding 100 gives every number three digits, so the names run from 101 to 110 and sort in the
  // order of i.
  for (int i = 1; i <= 10; ++i) File("MANY/verylongname" + std::to_string(100 + i) + ".txt", "");

  std::vector<Found> expected;
  // 32 is the archive bit of a plain file; a leading dot on the host adds the hidden bit 2, which
  // makes 34.
  for (const auto& [dos, host] : names) expected.push_back({dos, static_cast<std::uint8_t>(host[0] == '.' ? 34 : 32)});
  // The search sorts by DOS name, so the expected list must too. "~" has a higher byte value than
  // the letters, which puts ABCDEFGH.CEL before ABCDEF~1.CEL.
  std::sort(expected.begin(), expected.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
  // 47 is every attribute bit except 16: hidden files are included and directories are left out,
  // so "." and ".." do not appear either.
  const auto first = Search("C:\\LONG\\*.*", 47);
  EXPECT_EQ(first.first, expected);
  EXPECT_EQ(first.second, 18);
  EXPECT_EQ(Search("C:\\LONG\\*.*", 47), first);   // the same names on a second search

  for (const auto& [dos, host] : names) {
    const ReadOutcome r = ReadAll("C:\\long\\" + dos);
    EXPECT_EQ(r.code, 0) << dos;
    EXPECT_EQ(r.bytes, host) << dos;
  }
  // The base gets shorter as the number grows.
  EXPECT_EQ(NamesOf("C:\\MANY\\*.*", 0),
            (Names{"VERYLO~1.TXT", "VERYLO~2.TXT", "VERYLO~3.TXT", "VERYLO~4.TXT", "VERYLO~5.TXT", "VERYLO~6.TXT",
                   "VERYLO~7.TXT", "VERYLO~8.TXT", "VERYLO~9.TXT", "VERYL~10.TXT"}));
}

// Names are compared as a base of 8 and an extension of 3 characters, padded with blanks. That is
// why "*.*" finds DOS, which has no extension, and "A?.CEL" finds A.CEL. The mask 0 keeps the CWD
// folder out of the lists.
TEST_F(DosFiles, WildcardsFollowTheDosRules) {
  for (const char* name : {"X.CEL", "A.CEL", "AB.CEL", "ABC.CEL", "LONGNAME.CEL", "DOS", "DOSKEY.COM", "A.B", "CEL"}) {
    File(name, "");
  }
  struct Case {
    const char* pattern;
    Names names;
  };
  const Case cases[] = {
      {"*.cel", {"A.CEL", "AB.CEL", "ABC.CEL", "LONGNAME.CEL", "X.CEL"}},
      {"*.*", {"A.B", "A.CEL", "AB.CEL", "ABC.CEL", "CEL", "DOS", "DOSKEY.COM", "LONGNAME.CEL", "X.CEL"}},
      {"*", {"CEL", "DOS"}},                         // no extension
      {"DOS*.*", {"DOS", "DOSKEY.COM"}},
      {"A?.CEL", {"A.CEL", "AB.CEL"}},               // "?" also matches the padding
      {"???", {"CEL", "DOS"}},
      {"*.C?L", {"A.CEL", "AB.CEL", "ABC.CEL", "LONGNAME.CEL", "X.CEL"}},
      {"x.CeL", {"X.CEL"}},
      {"LONGNAMEXYZ.CELLAR", {"LONGNAME.CEL"}},      // each field cut to its width
      {"A*B.*", {"A.B", "A.CEL", "AB.CEL", "ABC.CEL"}},   // nothing counts after "*"
      {"Q*.*", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(NamesOf(std::string("C:\\") + c.pattern, 0), c.names) << c.pattern;
}

TEST_F(DosFiles, SearchGivesDotsFirstExceptAtTheRootThenSortsByDosName) {
  File("CWD/SUB/b.cel", "");
  File("CWD/SUB/A.CEL", "");
  Dir("CWD/SUB/zed");
  Dir("CWD/SUB/C");
  EXPECT_EQ(NamesOf("SUB\\*.*", 16), (Names{".", "..", "A.CEL", "B.CEL", "C", "ZED"}));
  EXPECT_EQ(NamesOf("SUB\\*.cel", 16), (Names{"A.CEL", "B.CEL"}));
  EXPECT_EQ(NamesOf("C:\\*.*", 16), (Names{"CWD"}));
  EXPECT_EQ(NamesOf("*.*", 16), (Names{".", "..", "SUB"}));   // the current directory
  EXPECT_EQ(NamesOf("C:*.*", 16), (Names{".", "..", "SUB"}));
  // Without the separator the last component is the pattern "CWD*.*" and the folder searched is
  // the root, so the result is the folder itself and not what it holds.
  EXPECT_EQ(NamesOf("C:\\CWD*.*", 16), (Names{"CWD"}));     // a path without its last backslash

  // A pattern is cut to 79 characters: "*.*" after 78 becomes "*", which finds only names
  // without an extension, "." and ".." among them.
  std::string dots;
  // 36 times two characters are 72; with "SUB\" in front that makes 76, and "*.*" brings the
  // pattern to exactly 79, which still fits. The second search below adds ".\" and so reaches 81,
  // which cuts the last two characters.
  for (int i = 0; i < 36; ++i) dots += ".\\";
  EXPECT_EQ(NamesOf("SUB\\" + dots + "*.*", 16), (Names{".", "..", "A.CEL", "B.CEL", "C", "ZED"}));
  EXPECT_EQ(NamesOf("SUB\\" + dots + ".\\*.*", 16), (Names{".", "..", "C", "ZED"}));

  // 3 means there is no such directory or drive, while 18 means the directory was searched and
  // nothing matched or was left. Callers can tell the two apart even though the lists are empty
  // both times.
  EXPECT_EQ(Search("C:\\NOPE\\*.*", 16).second, 3);
  EXPECT_EQ(Search("A:\\*.*", 16), (std::pair<std::vector<Found>, int>{{}, 3}));
  EXPECT_EQ(Search("Q*.*", 47).second, 18);
}

// Attribute values are sums: 1 read-only, 2 hidden, 16 directory, 32 archive. RODIR is 16 + 1 =
// 17, .git is 16 + 2 = 18 and a write-protected file is 32 + 1 = 33. Hidden entries and
// directories are listed only if the mask has their bit; read-only and archive entries come
// without being asked for, as mask 0 shows.
TEST_F(DosFiles, AttributesAndMasks) {
  File("PLAIN.CEL", "x");
  File("LOCKED.CEL", "x");
  File(".h.cel", "x");
  Dir("DIR");
  Dir("RODIR");
  Dir(".git");
  fs::permissions(Root() / "LOCKED.CEL", fs::perms::owner_read | fs::perms::group_read);
  fs::permissions(Root() / "RODIR", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(Search("C:\\*.*", 16).first,
            (std::vector<Found>{{"CWD", 16}, {"DIR", 16}, {"LOCKED.CEL", 33}, {"PLAIN.CEL", 32}, {"RODIR", 17}}));
  EXPECT_EQ(Search("C:\\*.*", 47).first,
            (std::vector<Found>{{"H~1.CEL", 34}, {"LOCKED.CEL", 33}, {"PLAIN.CEL", 32}}));
  // 18 is 16 + 2, so this is the one mask here that lets .git through: it is both hidden and a
  // directory and needs both bits.
  EXPECT_EQ(Search("C:\\*.*", 18).first,
            (std::vector<Found>{{"CWD", 16}, {"DIR", 16}, {"GIT~1", 18}, {"H~1.CEL", 34}, {"LOCKED.CEL", 33},
                                {"PLAIN.CEL", 32}, {"RODIR", 17}}));
  EXPECT_EQ(Search("C:\\*.*", 0).first, (std::vector<Found>{{"LOCKED.CEL", 33}, {"PLAIN.CEL", 32}}));
}

TEST_F(DosFiles, SearchGivesSizeAndPackedLocalTime) {
  // 64800 is more than a signed 16-bit number can hold, so a size squeezed through one would come
  // out negative.
  File("PIC.CEL", std::string(64800, 'p'));
  std::tm tm{};
  tm.tm_year = 2001 - 1900;
  tm.tm_mon = 1;
  tm.tm_mday = 3;
  tm.tm_hour = 4;
  tm.tm_min = 5;
  tm.tm_sec = 7;
  // -1 leaves it to mktime to find out whether daylight saving time applies. The hour set above is
  // then local time, which is what the search has to give back.
  tm.tm_isdst = -1;
  const timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (Root() / "PIC.CEL").c_str(), times, 0), 0);
  Dos::SearchRec s;
  Dos::FindFirst("C:\\PIC.CEL", 0, s);
  ASSERT_EQ(Dos::DosError, 0);
  EXPECT_EQ(s.Size, 64800);
  // The high word is the date: years since 1980 (2001 gives 21), the month (tm_mon 1 is February,
  // so 2) and the day. The low word is the time, with seconds stored in steps of two: 7 becomes 3,
  // so the odd second is lost.
  EXPECT_EQ(s.Time, ((21u << 9 | 2u << 5 | 3u) << 16) | (4u << 11 | 5u << 5 | 3u));
}

TEST_F(DosFiles, DevicesPipesAndBrokenLinksAreNotThere) {
  File("REAL.CEL", "real");
  // An ordinary open of a pipe for reading waits for a writer, and there is none here. The layer
  // has to recognise the pipe without opening it that way, or the test would hang.
  ASSERT_EQ(::mkfifo((Root() / "pipe.cel").c_str(), 0666), 0);
  fs::create_symlink("/dev/null", Root() / "null.cel");
  fs::create_symlink(Root() / "gone", Root() / "dangle.cel");
  // The two links point at each other, so following them never arrives at a file.
  fs::create_symlink(Root() / "loop2.cel", Root() / "loop1.cel");
  fs::create_symlink(Root() / "loop1.cel", Root() / "loop2.cel");
  fs::create_symlink(Root() / "REAL.CEL", Root() / "good.cel");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = (Root() / "sock.cel").string();
  // sun_path is a small fixed array. The size must be strictly less than the array's, because the
  // copy takes one byte more for the closing NUL.
  if (sockPath.size() < sizeof addr.sun_path) {
    std::memcpy(addr.sun_path, sockPath.c_str(), sockPath.size() + 1);
    ::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  }

  EXPECT_EQ(NamesOf("C:\\*.*", 47), (Names{"GOOD.CEL", "REAL.CEL"}));
  EXPECT_EQ(NamesOf("C:\\*.*", 16), (Names{"CWD", "GOOD.CEL", "REAL.CEL"}));
  struct Case {
    const char* path;
    int code;
  };
  // What exists but is no regular file or directory is refused with 5, even though the searches do
  // not list it. A link is judged by its target: null.cel leads to a device and gives 5, a link
  // that leads nowhere gives 2 like a missing file, and good.cel opens normally.
  const Case cases[] = {{"C:\\pipe.cel", 5}, {"C:\\PIPE.CEL", 5}, {"C:\\null.cel", 5}, {"C:\\sock.cel", 5},
                        {"C:\\dangle.cel", 2}, {"C:\\loop1.cel", 2}, {"C:\\good.cel", 0}};
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.path).code, c.code) << c.path;
  EXPECT_EQ(ReadAll("C:\\GOOD.CEL").bytes, "real");
  ::close(sock);
}

TEST_F(DosFiles, AHiddenEntryIsNeitherListedNorOpened) {
  File(".runica/last-font", "record");
  File("CWD/.runica/OWN.FNT", "own");
  File("KEPT.CEL", "kept");
  // Takes a host path, not a DOS one. The setting holds across runs: each ReadAll and WriteAll
  // below is a run of its own and still meets it.
  Dos::HideHostEntry((Root() / ".runica").string());
  // Only that entry: a folder of the same name elsewhere is there as before.
  EXPECT_EQ(NamesOf("C:\\*.*", 22), (Names{"CWD", "KEPT.CEL"}));
  EXPECT_EQ(NamesOf("C:\\CWD\\*.*", 22), (Names{".", "..", "RUNICA~1"}));
  // The same file by exact name, other case, alias and two ways through "..". The code is 3 and
  // not 2, because it is the folder that cannot be found. Checking just the spelling of a path
  // would let some of these through.
  for (const char* path : {"C:\\.runica\\last-font", "C:\\.RUNICA\\LAST-FONT", "C:\\RUNICA~1\\LAST-FONT",
                           "C:..\\.runica\\last-font", "..\\.runica\\last-font"}) {
    EXPECT_EQ(ReadAll(path).code, 3) << path;
    EXPECT_FALSE(Dos::Exists(path)) << path;
  }
  EXPECT_EQ(WriteAll("C:\\.runica\\last-font", "over"), 3);
  EXPECT_EQ(Slurp(".runica/last-font"), "record");
  EXPECT_EQ(ReadAll("C:.runica\\OWN.FNT").bytes, "own");
  // The same path opens again after this call: the entry was kept out of sight, and nothing on the
  // host was changed.
  Dos::HideHostEntry("");
  EXPECT_EQ(ReadAll("C:\\.runica\\last-font").bytes, "record");
}

TEST_F(DosFiles, ErrorNumbers) {
  File("DATA.BIN", std::string(300, 'd'));
  File("LOCKED.BIN", "locked");
  File("RODIR/IN.BIN", "in");
  Dir("SUB");
  fs::permissions(Root() / "LOCKED.BIN", fs::perms::owner_read);
  fs::permissions(Root() / "RODIR", fs::perms::owner_read | fs::perms::owner_exec);
  const std::span<const std::uint8_t> none;
  std::vector<std::uint8_t> buffer(1024);

  struct Case {
    const char* what;
    std::function<void()> program;
    int code;
  };
  auto open = [](const char* name, Dos::Access access, std::uint16_t rec = 1) {
    // Static, so the pointer returned stays valid after the lambda ends. The cases share this one
    // File, and some end their run with it still open, so Assign has to give it a fresh start.
    static Dos::File f;
    Dos::Assign(f, name);
    Dos::Reset(f, rec, access);
    return &f;
  };
  // Each program runs on its own and stops at its first failing call, whose number is the expected
  // code. In "exact read past the end" three records of 128 ask for 384 bytes where DATA.BIN has
  // 300, and nullptr takes no short count, so the run ends with 100.
  const Case cases[] = {
      {"open missing", [&] { open("C:\\NONE.BIN", Dos::Access::Read); }, 2},
      {"open in a missing directory", [&] { open("C:\\NONE\\DATA.BIN", Dos::Access::Read); }, 3},
      {"open a directory", [&] { open("C:\\SUB", Dos::Access::Read); }, 5},
      {"open read-only for read and write", [&] { open("C:\\LOCKED.BIN", Dos::Access::ReadWrite); }, 5},
      {"open read-only for writing", [&] { open("C:\\LOCKED.BIN", Dos::Access::Write); }, 5},
      {"open read-only for reading", [&] { Dos::Close(*open("C:\\LOCKED.BIN", Dos::Access::Read)); }, 0},
      {"sixteen open files",
       [&] {
         // The first fifteen open, and the sixteenth Reset fails with 4, too many open files.
         std::vector<Dos::File> files(16);
         for (Dos::File& f : files) {
           Dos::Assign(f, "C:\\DATA.BIN");
           Dos::Reset(f, 1, Dos::Access::Read);
         }
       },
       4},
      {"fifteen open files",
       [&] {
         // Fifteen is the most that may be open at once. This case follows the one above, whose
         // program closed nothing, so it also shows that those places are free again in the next
         // run.
         std::vector<Dos::File> files(15);
         for (Dos::File& f : files) {
           Dos::Assign(f, "C:\\DATA.BIN");
           Dos::Reset(f, 1, Dos::Access::Read);
         }
         for (Dos::File& f : files) Dos::Close(f);
       },
       0},
      {"exact read past the end", [&] { Dos::BlockRead(*open("C:\\DATA.BIN", Dos::Access::Read, 128), buffer, 3, nullptr); }, 100},
      {"write to a file open for reading", [&] { Dos::BlockWrite(*open("C:\\DATA.BIN", Dos::Access::Read), buffer, 1, nullptr); }, 5},
      {"read from a closed file", [&] { Dos::File f; Dos::BlockRead(f, buffer, 1, nullptr); }, 103},
      {"write to a closed file", [&] { Dos::File f; Dos::BlockWrite(f, none, 0, nullptr); }, 103},
      {"close a closed file", [&] { Dos::File f; Dos::Close(f); }, 103},
      {"size of a closed file", [&] { Dos::File f; Dos::FileSize(f); }, 103},
      {"full disk",
       [&] {
         Dos::File f;
         Dos::Assign(f, "C:\\NEW.BIN");
         Dos::Rewrite(f, 1);
         // The first write takes 8 of the 10 bytes allowed and succeeds; the second needs 8 more
         // and fails with 101.
         Dos::InjectWriteFailureAfter(10);
         Dos::BlockWrite(f, std::span(buffer).first(8), 8, nullptr);
         Dos::BlockWrite(f, std::span(buffer).first(8), 8, nullptr);
       },
       101},
      {"write more records than the buffer holds",
       [&] {
         Dos::File f;
         Dos::Assign(f, "C:\\NEW.BIN");
         Dos::Rewrite(f, 128);
         // Two records of 128 are 256 bytes, but the span holds 200. The write has to be refused,
         // since going on would read past the span.
         Dos::BlockWrite(f, std::span(buffer).first(200), 2, nullptr);
       },
       101},
      {"create over a directory", [&] { Dos::File f; Dos::Assign(f, "C:\\sub"); Dos::Rewrite(f, 1); }, 5},
      {"create over a read-only file", [&] { Dos::File f; Dos::Assign(f, "C:\\locked.bin"); Dos::Rewrite(f, 1); }, 5},
      {"create in a read-only directory", [&] { Dos::File f; Dos::Assign(f, "C:\\RODIR\\NEW.BIN"); Dos::Rewrite(f, 1); }, 5},
      {"create in a missing directory", [&] { Dos::File f; Dos::Assign(f, "C:\\NONE\\NEW.BIN"); Dos::Rewrite(f, 1); }, 3},
      {"create on another drive", [&] { Dos::File f; Dos::Assign(f, "B:NEW.BIN"); Dos::Rewrite(f, 1); }, 3},
      {"create a wildcard name", [&] { Dos::File f; Dos::Assign(f, "C:\\A*B.BIN"); Dos::Rewrite(f, 1); }, 3},
      {"create a name with a quote", [&] { Dos::File f; Dos::Assign(f, "C:\\A\"B.BIN"); Dos::Rewrite(f, 1); }, 3},
      {"create a 1000-character name", [&] { Dos::File f; Dos::Assign(f, "C:\\" + std::string(1000, 'N')); Dos::Rewrite(f, 1); }, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(RunDos(c.program), c.code) << c.what;

  struct EraseCase {
    const char* path;
    int code;
  };
  // On a POSIX host, deleting asks for write permission on the folder, not on the file. IN.BIN is
  // refused because of its folder; LOCKED.BIN lies in a writable folder and is refused because the
  // layer respects its read-only attribute. "C:\SUB\.." is the root, a directory like the other
  // two that give 5.
  const EraseCase erases[] = {{"C:\\NONE.BIN", 2}, {"C:\\NONE\\X.BIN", 3}, {"C:\\SUB", 5}, {"C:\\SUB\\..", 5},
                              {"C:\\LOCKED.BIN", 5}, {"C:\\RODIR\\IN.BIN", 5}, {"C:\\", 5}};
  for (const EraseCase& c : erases) EXPECT_EQ(EraseFile(c.path), c.code) << c.path;
  // The list also covers the full-disk case and the refused creations above: neither NEW.BIN nor a
  // temporary file stays behind.
  EXPECT_EQ(HostNames(""), (Names{"CWD", "DATA.BIN", "LOCKED.BIN", "RODIR", "SUB"}));   // nothing created
  EXPECT_EQ(Slurp("RODIR/IN.BIN"), "in");
  // Comes last because the cases above open DATA.BIN. The lower-case name must find the upper-case
  // host file.
  EXPECT_EQ(EraseFile("c:\\data.bin"), 0);
  EXPECT_FALSE(fs::exists(Root() / "DATA.BIN"));

  const Platform::RunResult r = RunChecked([] {
    Dos::File f;
    Dos::Assign(f, "C:\\NONE.BIN");
    Dos::Erase(f);
  });
  EXPECT_TRUE(r.runtimeError);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.errorMessage.starts_with("Runtime error 2 at ")) << r.errorMessage;
}

TEST_F(DosFiles, BlocksAreCountedInWholeRecordsAndNeverOverrunTheBuffer) {
  File("DATA.BIN", std::string(300, 'd'));
  RunDos([] {
    Dos::File f;
    Dos::Assign(f, "DATA.BIN");
    Dos::Reset(f, 128, Dos::Access::Read);
    // 300 / 128 is 2 whole records; the 44 bytes left over are not counted.
    EXPECT_EQ(Dos::FileSize(f), 2);
    // 0xEE does not occur in the file, so a byte still holding it was not written by the read.
    std::vector<std::uint8_t> buffer(600, 0xEE);
    std::uint16_t got = 99;
    // The count is 2, but the 44 bytes of the broken third record are read into the buffer as
    // well, up to index 299. They are used up by that, which is why Eof is true afterwards.
    // Passing got makes the short read a result instead of error 100.
    Dos::BlockRead(f, std::span(buffer).first(384), 3, &got);   // 300 bytes: two whole records
    EXPECT_EQ(got, 2);
    EXPECT_EQ(buffer[299], 'd');
    EXPECT_EQ(buffer[300], 0xEE);
    EXPECT_TRUE(Dos::Eof(f));
    Dos::Close(f);

    // The File keeps its assigned name after Close, so it can be opened again without Assign, here
    // with another record size.
    Dos::Reset(f, 1, Dos::Access::Read);
    EXPECT_EQ(Dos::FileSize(f), 300);
    Dos::BlockRead(f, std::span(buffer).first(10), 500, &got);    // no more than the buffer holds
    EXPECT_EQ(got, 10);
    EXPECT_EQ(buffer[10], 'd');   // left from the first read: nothing past the ten
    EXPECT_FALSE(Dos::Eof(f));
    // Ten of the 300 bytes were taken by the read before, so 290 are left although 500 are asked
    // for.
    Dos::BlockRead(f, buffer, 500, &got);
    EXPECT_EQ(got, 290);
    EXPECT_EQ(buffer[290], 'd');  // the earlier bytes, untouched past what was read
    EXPECT_TRUE(Dos::Eof(f));
    Dos::Close(f);
  });
}

TEST_F(DosFiles, UncheckedKeepsTheFirstFailureAndSkipsTheRest) {
  File("DATA.BIN", "data");
  // -1 is no DOS error number, so a value that was never set cannot pass for a result.
  int first = -1, after = -1, nested = -1;
  bool stillOpenAfterClose = true;
  const int code = RunDos([&] {
    Dos::File f;
    {
      // While this object lives, a failing call leaves its number pending instead of ending the
      // run, and further calls do nothing until IOResult takes it.
      Dos::UncheckedIO outer;
      Dos::Assign(f, "DATA.BIN");
      Dos::Reset(f, 1, Dos::Access::Read);
      Dos::File missing;
      Dos::Assign(missing, "NONE.BIN");
      Dos::Reset(missing, 1);               // 2
      {
        Dos::UncheckedIO inner;
        // Were this carried out, DATA.BIN would be gone, which the last check of the test would
        // notice. The end of the inner scope must not clear the pending 2 either, as it is still
        // read below.
        Dos::Erase(f);                      // skipped: a status is pending
      }
      // Starts at 7 to show that a skipped read still sets the count to 0; a caller looking at the
      // count alone does not take old buffer contents for data.
      std::uint16_t got = 7;
      std::vector<std::uint8_t> buffer(4);
      Dos::BlockRead(f, buffer, 4, &got);   // skipped too
      EXPECT_EQ(got, 0);
      // Close is the exception to the skipping: if it did nothing while a status is pending, the
      // handle would stay open after any earlier error.
      Dos::Close(f);                        // still releases the file
      stillOpenAfterClose = f.handle >= 0;
      // IOResult returns the pending status and clears it, so the second call gives 0. Close has
      // not replaced the 2: the first failure is the one kept.
      first = Dos::IOResult();
      after = Dos::IOResult();
      Dos::Close(f);                        // 103 again, now that nothing is pending
      nested = Dos::IOResult();
      Dos::Erase(missing);                  // left pending for the checked code below
    }
    // The end of the outer scope neither reports nor clears the status that Erase left, so it is
    // still there when checked code begins.
    Dos::Assign(f, "DATA.BIN");
    Dos::Reset(f, 1, Dos::Access::Read);    // the pending 2 ends the run here
  });
  EXPECT_EQ(first, 2);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(nested, 103);
  EXPECT_FALSE(stillOpenAfterClose);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(Slurp("DATA.BIN"), "data");
}

TEST_F(DosFiles, RewriteReplacesTheFileWholeOrNotAtAll) {
  File("FONT.FNT", "old font bytes");
  fs::permissions(Root() / "FONT.FNT", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A full disk part way: the old file stays byte for byte, and no temporary file is left.
  for (long long budget : {0LL, 5LL, 13LL}) {
    int status = -1;
    RunDos([&] {
      Dos::UncheckedIO quiet;
      Dos::File f;
      Dos::Assign(f, "C:\\font.fnt");
      Dos::Rewrite(f, 1);
      Dos::InjectWriteFailureAfter(budget);
      const std::string bytes = "new font bytes!";
      for (char c : bytes) Dos::BlockWrite(f, std::span(reinterpret_cast<const std::uint8_t*>(&c), 1), 1, nullptr);
      Dos::Close(f);
      status = Dos::IOResult();
    });
    EXPECT_EQ(status, 101) << budget;
    EXPECT_EQ(Slurp("FONT.FNT"), "old font bytes") << budget;
    EXPECT_EQ(HostNames(""), (Names{"CWD", "FONT.FNT"})) << budget;
  }
  // A failure the caller already took, or a short write it counted itself, still keeps
  // the old file, and Close says so.
  for (bool counted : {false, true}) {
    int written = -1, closed = -1;
    RunDos([&] {
      Dos::UncheckedIO quiet;
      Dos::File f;
      Dos::Assign(f, "FONT.FNT");
      Dos::Rewrite(f, 1);
      Dos::InjectWriteFailureAfter(3);
      std::uint16_t got = 0;
      const std::string bytes = "abcdef";
      Dos::BlockWrite(f, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), 6), 6, counted ? &got : nullptr);
      written = counted ? got : Dos::IOResult();
      Dos::Close(f);
      closed = Dos::IOResult();
    });
    EXPECT_EQ(written, counted ? 3 : 101);
    EXPECT_EQ(closed, 101);
    EXPECT_EQ(Slurp("FONT.FNT"), "old font bytes");
    EXPECT_EQ(HostNames(""), (Names{"CWD", "FONT.FNT"}));
  }
  // A run that ends while the file is being written leaves no temporary file either.
  EXPECT_EQ(RunDos([] {
              // There is no UncheckedIO and no Close here: the failed write ends the run with the
              // replacement unfinished, and the cleaning up falls to the end of the run.
              Dos::File f;
              Dos::Assign(f, "C:\\FONT.FNT");
              Dos::Rewrite(f, 1);
              Dos::InjectWriteFailureAfter(0);
              Dos::BlockWrite(f, std::span<const std::uint8_t>(), 0, nullptr);
              const std::uint8_t b = 1;
              Dos::BlockWrite(f, std::span(&b, 1), 1, nullptr);
            }),
            101);
  EXPECT_EQ(HostNames(""), (Names{"CWD", "FONT.FNT"}));

  // Success: the name matched without case is written, keeping its permissions; a new file
  // is made with the name as given.
  EXPECT_EQ(WriteAll("C:\\Font.Fnt", "replaced"), 0);
  EXPECT_EQ(Slurp("FONT.FNT"), "replaced");
  EXPECT_EQ(fs::status(Root() / "FONT.FNT").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(WriteAll("C:\\Fresh.fnt", "fresh"), 0);
  EXPECT_EQ(HostNames(""), (Names{"CWD", "FONT.FNT", "Fresh.fnt"}));
  // umask can be read only by setting it, so it is put to 0 and restored at once. A new file
  // should get 0666 without the masked bits, for example 0644 with a mask of 022.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(static_cast<mode_t>(fs::status(Root() / "Fresh.fnt").permissions()), 0666 & ~mask);

  // Through an alias, and through a symbolic link, which stays a link.
  File("SAVE/my long font name.fnt", "long");
  // The link is relative, so it is resolved from SAVE, and it may be made before its target
  // exists.
  fs::create_symlink("TARGET.FNT", Root() / "SAVE/LINK.FNT");
  File("SAVE/TARGET.FNT", "target");
  EXPECT_EQ(WriteAll("C:\\SAVE\\MYLONG~1.FNT", "via alias"), 0);
  EXPECT_EQ(WriteAll("C:\\SAVE\\LINK.FNT", "via link"), 0);
  EXPECT_EQ(Slurp("SAVE/my long font name.fnt"), "via alias");
  EXPECT_EQ(Slurp("SAVE/TARGET.FNT"), "via link");
  // Renaming a finished temporary file onto the link's own name would replace the link with a
  // plain file and leave TARGET.FNT as it was. The replacement has to happen at the link's target.
  EXPECT_TRUE(fs::is_symlink(Root() / "SAVE/LINK.FNT"));
  EXPECT_EQ(HostNames("SAVE"), (Names{"LINK.FNT", "TARGET.FNT", "my long font name.fnt"}));
}

TEST_F(DosFiles, AnyNameIsSafe) {
  File("KEEP.TXT", "keep");
  // The strings with a NUL are given their length, as otherwise they would end at the NUL and test
  // a shorter name.
  const std::string names[] = {
      std::string("KE\0EP.TXT", 9), std::string("C:\\\0", 4), std::string(1000, 'x'), std::string(1000, '\\'),
      "\\\\\\", "/", "C:", ":", "::", "C:\\..\\..\\..", "\xFF\xFE.\x80", std::string(300, '.'),
      "C:\\" + std::string(100, 'a') + "\\" + std::string(300, 'b'), "CON", "NUL:", "?", "*.*",
  };
  for (const std::string& name : names) {
    // Three attempts per name: open, create, erase. IOResult after each clears the status, since a
    // refused name would otherwise cause the next attempt to be skipped. Erase comes last and
    // removes what Rewrite may have created, so one name does not affect the next.
    RunDos([&] {
      Dos::UncheckedIO quiet;
      Dos::File f;
      Dos::Assign(f, name);
      Dos::Reset(f, 1, Dos::Access::Read);
      Dos::Close(f);
      Dos::IOResult();
      Dos::Rewrite(f, 1);
      Dos::Close(f);
      Dos::IOResult();
      Dos::Erase(f);
      Dos::IOResult();
    });
    // 63 sets all six attribute bits, directories included. The results are not compared: what
    // counts is that the search ends and gives no name over 12 characters. The second call uses
    // the name as a directory.
    Search(name, 63);
    Search(name + "\\*.*", 63);
  }
  EXPECT_EQ(Slurp("KEEP.TXT"), "keep");
  EXPECT_EQ(ReadAll(std::string("KEEP.TXT\0", 9)).code, 2);   // a NUL names no file
  // Creating a name with a NUL inside gives 3, the same code as for the wildcard and quote names
  // in ErrorNumbers, instead of making a file from the part before the NUL.
  EXPECT_EQ(WriteAll(std::string("C:\\NEW\0.TXT", 11), "x"), 3);
}

}  // namespace

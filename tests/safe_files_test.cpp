// SPDX-License-Identifier: MIT
// tests/safe_files_test.cpp — the replace of platform/core/safe_files on each way of making
// its temporary, including the ones a file system without unnamed files, links or working
// locks leaves (forced here through LimitForTests), and which stale temporaries it removes.
#include "platform/core/safe_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/script_run.h"

namespace {

namespace fs = std::filesystem;
namespace SafeFiles = Platform::SafeFiles;
using TestSupport::ReadText;
using TestSupport::ScratchDir;

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

mode_t ModeOf(const fs::path& p) {
  struct stat info {};
  ::stat(p.c_str(), &info);
  return info.st_mode & 07777;
}

// Begin, fill with `text` (by name, as a library does, or through the descriptor), Commit.
int Replace(const fs::path& path, const std::string& text, bool byName) {
  SafeFiles::Replacement r;
  if (const int error = r.Begin(path.string(), "test"); error != 0) return error;
  if (byName) {
    const int fd = ::open(r.fillPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || ::close(fd) != 0) return EIO;
  } else if (const int error = r.Write(text.data(), text.size()); error != 0) {
    return error;
  }
  return r.Commit();
}

class SafeFilesTest : public ::testing::Test {
 protected:
  void TearDown() override { SafeFiles::LimitForTests({}); }
  ScratchDir dir;
};

TEST_F(SafeFilesTest, EveryWayOfMakingTheTemporaryReplacesTheFileWholeAndLeavesNothingElse) {
  struct Case {
    const char* what;
    SafeFiles::Abilities abilities;
  } const cases[] = {
      {"everything", {}},
      {"no unnamed files", {.unnamedFiles = false}},
      {"unnamed files without links", {.links = false}},
      {"no working locks", {.locks = false}},
      {"none of them (a browser's storage)", {false, false, false}},
  };
  const mode_t mask = ::umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SafeFiles::LimitForTests(c.abilities);
    const fs::path folder = dir.path() / c.what;
    fs::create_directory(folder);
    dir.Write(fs::relative(folder / "F", dir.path()).string(), std::string("old"));
    fs::permissions(folder / "F", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("F", folder / "L");
    fs::create_symlink("N", folder / "D");

    // While it is filled the temporary has no name, or a marked one beside the file.
    {
      SafeFiles::Replacement r;
      ASSERT_EQ(r.Begin((folder / "F").string(), "test"), 0);
      if (c.abilities.unnamedFiles) {
        EXPECT_EQ(r.fillPath().rfind("/proc/self/fd/", 0), 0u) << r.fillPath();
        EXPECT_EQ(Names(folder), (std::set<std::string>{"D", "F", "L"}));
      } else {
        EXPECT_TRUE(SafeFiles::IsTemporaryName(fs::path(r.fillPath()).filename().string(), "test")) << r.fillPath();
      }
      ASSERT_EQ(r.Write("half", 4), 0);
      // Abandoned (here, by its end): the file as it was, the temporary gone.
    }
    EXPECT_EQ(ReadText(folder / "F"), "old");
    EXPECT_EQ(Names(folder), (std::set<std::string>{"D", "F", "L"}));

    for (const bool byName : {false, true}) {
      SCOPED_TRACE(byName ? "filled by name" : "filled through the descriptor");
      const std::string text = byName ? "by name" : "by descriptor";
      EXPECT_EQ(Replace(folder / "L", text, byName), 0);
      EXPECT_EQ(ReadText(folder / "F"), text);
      EXPECT_TRUE(fs::is_symlink(folder / "L"));
      EXPECT_EQ(ModeOf(folder / "F"), 0640u);
      EXPECT_EQ(Replace(folder / "D", text, byName), 0);   // a dangling link makes its file
      EXPECT_EQ(ReadText(folder / "N"), text);
      EXPECT_EQ(ModeOf(folder / "N"), 0644u);
      EXPECT_EQ(Names(folder), (std::set<std::string>{"D", "F", "L", "N"}));
    }
  }
  ::umask(mask);
}

TEST_F(SafeFilesTest, WhatIsNoRegularFileOrIsReadOnlyIsRefusedUntouched) {
  fs::create_directory(dir.path() / "sub");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0644), 0);
  dir.Write("RO", std::string("old"));
  fs::permissions(dir.path() / "RO", fs::perms::owner_read | fs::perms::group_read);
  fs::create_symlink("loop2", dir.path() / "loop1");
  fs::create_symlink("loop1", dir.path() / "loop2");
  fs::create_symlink("sub", dir.path() / "to-sub");
  const std::set<std::string> before = Names(dir.path());
  for (const auto& [name, error] : {std::pair{"sub", EISDIR}, std::pair{"to-sub", EISDIR}, std::pair{"fifo", SafeFiles::kNotRegular},
                                    std::pair{"/dev/null", SafeFiles::kNotRegular}, std::pair{"RO", SafeFiles::kReadOnly},
                                    std::pair{"loop1", ELOOP}, std::pair{"none/F", ENOENT}}) {
    SCOPED_TRACE(name);
    const fs::path path = name[0] == '/' ? fs::path(name) : dir.path() / name;
    EXPECT_EQ(Replace(path, "new", false), error);
  }
  EXPECT_EQ(Names(dir.path()), before);
  EXPECT_EQ(ReadText(dir.path() / "RO"), "old");
}

TEST_F(SafeFilesTest, OnlyStaleTemporariesOfOursAreRemovedAndOnlyWhereLocksWork) {
  const std::string stale = SafeFiles::TemporaryName("test");
  const std::string otherPurpose = SafeFiles::TemporaryName("save");
  std::string wrongCheck = SafeFiles::TemporaryName("test");
  wrongCheck.back() = wrongCheck.back() == 'A' ? 'B' : 'A';
  const std::set<std::string> users = {otherPurpose, wrongCheck, ".runica-test-XYZ123", "F"};
  for (const std::string& name : users) dir.Write(name, std::string("user's"));

  // Where flock always succeeds, no lock tells a live writer's temporary from a stale one:
  // nothing is removed.
  dir.Write(stale, std::string("stale"));
  SafeFiles::LimitForTests({.locks = false});
  EXPECT_EQ(Replace(dir.path() / "F", "1", false), 0);
  EXPECT_TRUE(dir.Has(stale));

  // Where locks work: a live writer's (a named temporary being filled) stays, the stale one
  // goes, and so does nothing else.
  SafeFiles::LimitForTests({.unnamedFiles = false});
  SafeFiles::Replacement live;
  ASSERT_EQ(live.Begin((dir.path() / "G").string(), "test"), 0);
  const std::string liveName = fs::path(live.fillPath()).filename().string();
  SafeFiles::LimitForTests({});
  EXPECT_EQ(Replace(dir.path() / "F", "2", false), 0);
  std::set<std::string> want = users;
  want.insert(liveName);
  EXPECT_EQ(Names(dir.path()), want);
  ASSERT_EQ(live.Write("g", 1), 0);
  EXPECT_EQ(live.Commit(), 0);
  EXPECT_EQ(ReadText(dir.path() / "G"), "g");

  // Another user's file of our form is never ours to remove.
  if (::geteuid() == 0) {
    const std::string theirs = SafeFiles::TemporaryName("test");
    dir.Write(theirs, std::string("theirs"));
    ASSERT_EQ(::chown((dir.path() / theirs).c_str(), 65534, 65534), 0);
    EXPECT_EQ(Replace(dir.path() / "F", "3", false), 0);
    EXPECT_TRUE(dir.Has(theirs));
  }
}

}  // namespace

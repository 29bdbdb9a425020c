// SPDX-License-Identifier: MIT
// tests/temporary_files_test.cpp — no temporary file of SAVE outlives the program: the stop
// signals end runica-script through its exit path (exit code 255) also in the middle of a
// series of SAVEs, and a SAVE removes the temporary files a dead writer left, never one whose
// writer still holds it, nor a file of the user's that only looks like one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/safe_files.h"
#include "scripts/app_fixtures.h"
#include "support/script_run.h"

namespace {

namespace fs = std::filesystem;
using namespace AppFixtures;
using TestSupport::ScratchDir;

using TestSupport::ReadText;

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Starts runica-script on `script` in the scratch folder, without waiting for it.
pid_t Start(const ScratchDir& dir, const std::string& script) {
  const fs::path scriptPath = dir.out() / "test.script";
  std::ofstream(scriptPath, std::ios::trunc) << script;
  const std::string log = (dir.out() / "log.txt").string();
  const std::string err = (dir.out() / "stderr.txt").string();
  const pid_t pid = fork();
  if (pid == 0) {
    if (::chdir(dir.path().c_str()) != 0) _exit(120);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int nullFd = ::open("/dev/null", O_WRONLY);
    if (errFd < 0 || nullFd < 0) _exit(121);
    ::dup2(nullFd, 1);
    ::dup2(errFd, 2);
    ::execl(RUNICA_SCRIPT_EXE, RUNICA_SCRIPT_EXE, scriptPath.c_str(), "--log", log.c_str(), "--shots",
            dir.out().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// The wait status of `pid`, killing it after `seconds` should it not end.
int WaitFor(pid_t pid, int seconds) {
  int status = 0;
  for (int i = 0; i < seconds * 100; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return status;
}

// SAVE under a name that exists, answered Y: the question, the write, the pause.
std::string SaveOver(const std::string& name) { return Choose(kLettersTitle, kBand3) + "type " + name + "\nkey enter\nkey y\n" + LeaveBar(); }

TEST(TemporaryFiles, EachStopSignalEndsASeriesOfSavesThroughTheExitPathAndLeavesNoTemporaryFile) {
  std::string script = "idle 1\n";
  for (int i = 0; i < 400; ++i) script += SaveOver("SIG.FNT");
  script += "idle 999999999\n";
  struct Case {
    int signal;
    const char* name;
    int afterMs;
  } const cases[] = {{SIGTERM, "SIGTERM", 150}, {SIGINT, "SIGINT", 250}, {SIGHUP, "SIGHUP", 100},
                     {SIGQUIT, "SIGQUIT", 200}, {SIGTERM, "SIGTERM at once", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.AddDemoFiles();
    dir.Write("SIG.FNT", std::string("x"));
    const auto before = Names(dir.path());
    const pid_t pid = Start(dir, script);
    ASSERT_GT(pid, 0);
    // The handlers are in place once the run has begun: its log shows the graphics mode.
    for (int i = 0; i < 3000 && ReadText(dir.out() / "log.txt").find("mode 19") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(c.afterMs));
    ASSERT_EQ(::kill(pid, c.signal), 0);
    const int status = WaitFor(pid, 60);

    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 255);
    const std::string log = ReadText(dir.out() / "log.txt");
    EXPECT_EQ(log.substr(log.rfind('\n', log.size() - 2) + 1), "exit 255\n");
    EXPECT_EQ(ReadText(dir.out() / "stderr.txt").find("script ended"), std::string::npos);
    // The font is the old one or a whole new one; nothing else is there.
    EXPECT_EQ(Names(dir.path()), before);
    const std::size_t size = dir.Read("SIG.FNT").size();
    EXPECT_TRUE(size == 1 || size == 6200) << size;
  }
}

TEST(TemporaryFiles, ASaveRemovesTheTemporaryFilesOfAWriterThatIsGoneAndKeepsALiveOneAndTheUsersOwn) {
  ScratchDir dir;
  dir.AddDemoFiles();
  // Left by a SAVE that was killed: marked, unlocked. A live writer's: marked, locked (here,
  // by us).
  const std::string dead = Platform::SafeFiles::TemporaryName("save");
  const std::string live = Platform::SafeFiles::TemporaryName("save");
  dir.Write(dead, Bytes(100, 1));
  dir.Write(live, Bytes(100, 2));
  // Hidden files that only look alike are the user's: the old form, a wrong check, the
  // converter's, and no tail at all.
  std::string wrongCheck = Platform::SafeFiles::TemporaryName("save");
  wrongCheck.back() = wrongCheck.back() == 'A' ? 'B' : 'A';
  const std::string converters = Platform::SafeFiles::TemporaryName("convert");
  const std::set<std::string> users = {".runica-save-XYZ123", wrongCheck, converters, ".runica-save-"};
  for (const std::string& name : users) dir.Write(name, Bytes(3, 3));
  const int held = ::open((dir.path() / live).c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  const auto r = TestSupport::RunScript(dir, SaveAs("NEW.FNT"), {.demoFiles = false});
  ::close(held);
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;
  EXPECT_EQ(dir.Read("NEW.FNT").size(), 6200u);
  std::set<std::string> want = {live, "NEW.FNT", "PALLETTE.COL", "SAMPLE.CEL", "SMALL.FON"};
  want.insert(users.begin(), users.end());
  EXPECT_EQ(Names(dir.path()), want);
}

}  // namespace

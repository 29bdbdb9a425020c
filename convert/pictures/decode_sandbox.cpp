// SPDX-License-Identifier: MIT
// convert/pictures/decode_sandbox.cpp — the child process that decodes, and what its end means.
#include "convert/pictures/decode_sandbox.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>

#include "convert/base/convert_files.h"

#if defined(__SANITIZE_ADDRESS__)
#define RUNICA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define RUNICA_SANITIZED 1
#endif
#endif

namespace Convert {

namespace {

// The first byte the child sends: 'K' is followed by the result's bytes, 'E' by the text of the
// reason. The parent refuses an answer that begins with anything else.
constexpr char kDone = 'K', kFailed = 'E';

void Limit(int resource, rlim_t soft, rlim_t hard) {
  const rlimit limit{soft, hard};
  ::setrlimit(resource, &limit);
}

void SetLimits() {
  // No core file after a crash, and no growing of regular files; the pipe is not subject to the
  // file size limit.
  Limit(RLIMIT_CORE, 0, 0);
  Limit(RLIMIT_FSIZE, 0, 0);
#ifndef RUNICA_SANITIZED
  // A sanitizer reserves terabytes of address space up front and runs several times slower.
  Limit(RLIMIT_AS, kDecodeMemoryBytes, kDecodeMemoryBytes);
  // The kernel sends SIGXCPU at the soft limit and SIGKILL at the hard one. The second between
  // them lets the parent tell a timeout from other deaths.
  Limit(RLIMIT_CPU, kDecodeSeconds, kDecodeSeconds + 1);
#endif
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t put = ::write(fd, bytes, size);
    // An interrupted write has put nothing and is repeated; a short one goes on from where it
    // stopped.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

// Leaves through _exit, so exit handlers and stdio buffers inherited over the fork do not run or
// get flushed a second time. The exit code is 0 only when every byte went into the pipe.
[[noreturn]] void Child(int fd, const std::function<std::vector<std::uint8_t>()>& work) {
  SetLimits();
  char status = kFailed;
  std::string message;
  std::vector<std::uint8_t> result;
  try {
    result = work();
    status = kDone;
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so its handler has to stand first.
    message = "too large: decoding it takes more than 1 GiB of memory";
  } catch (const std::exception& e) {
    message = e.what();
  }
  bool ok = WriteAll(fd, &status, 1);
  ok = ok && (status == kDone ? WriteAll(fd, result.data(), result.size()) : WriteAll(fd, message.data(), message.size()));
  ::_exit(ok ? 0 : 1);
}

std::string SignalName(int signal) {
  // The name comes without its prefix ("SEGV" gives "SIGSEGV"), or null for a signal that has
  // none, which is then shown by number.
  const char* name = sigabbrev_np(signal);
  return name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

}  // namespace

std::vector<std::uint8_t> RunSandboxed(const std::string& path, std::size_t most,
                                       const std::function<std::vector<std::uint8_t>()>& work) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw Error(path, std::strerror(errno));
  // Taken before the fork, so that the child can compare it with getppid().
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    // Kept because the close calls may change errno.
    const int error = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    throw Error(path, std::strerror(error));
  }
  if (pid == 0) {
    // The child dies with runica-convert, whatever ends it; should that have happened
    // before the request, the child has a new parent already and ends at once.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(1);
    ::close(fds[0]);
    Child(fds[1], work);
  }
  ::close(fds[1]);
  std::vector<std::uint8_t> got;
  bool overflow = false;
  std::uint8_t chunk[65536];
  // End of file comes only when no process holds the write end, hence the parent's own copy is
  // closed first. Reading also precedes waitpid: a child with more output than the pipe holds
  // would otherwise block for good.
  for (;;) {
    const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // The extra byte is the status: with `most` 64000, up to 64001 bytes are taken.
    if (got.size() + static_cast<std::size_t>(n) > most + 1) {
      overflow = true;
      break;
    }
    got.insert(got.end(), chunk, chunk + n);
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A death by signal is judged before the bytes, which may have been cut off anywhere.
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    if (signal == SIGXCPU) {
      throw Error(path, "damaged: decoding it did not end within " + std::to_string(kDecodeSeconds) +
                            " s of processor time");
    }
    throw Error(path, "damaged: the decoder failed on it (" + SignalName(signal) + ")");
  }
  if (overflow || got.empty() || (got[0] != kDone && got[0] != kFailed)) {
    throw Error(path, "damaged: the decoder ended without a result");
  }
  if (got[0] == kFailed) throw Error(path, std::string(got.begin() + 1, got.end()));
  // A result counts only with exit code 0; otherwise it may be incomplete.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw Error(path, "damaged: the decoder ended without a result");
  got.erase(got.begin());
  return got;
}

}  // namespace Convert

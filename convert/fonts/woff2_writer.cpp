// SPDX-License-Identifier: MIT
// convert/fonts/woff2_writer.cpp — libwoff2's encoder, kept off our standard error.
#include "convert/fonts/woff2_writer.h"

#include <fcntl.h>
#include <unistd.h>
#include <woff2/encode.h>

#include <cstdio>
#include <iostream>

#include "convert/base/convert_files.h"

namespace Convert {

namespace {

// Debian's libwoff2 prints "Compressed N to M." on standard error at each conversion, which
// would break runica-convert's one line of output: standard error goes to /dev/null while
// the encoder runs, and comes back as it was. Where it cannot be moved, it stays.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    std::cerr.flush();
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ >= 0 && dup2(null, STDERR_FILENO) < 0) {
      close(saved_);
      saved_ = -1;
    }
    close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    std::cerr.flush();
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

std::vector<std::uint8_t> Woff2Font(const std::vector<std::uint8_t>& ttf) {
  std::size_t length = woff2::MaxWOFF2CompressedSize(ttf.data(), ttf.size());
  std::vector<std::uint8_t> woff2(length);
  bool converted = false;
  {
    const QuietStandardError quiet;
    converted = woff2::ConvertTTFToWOFF2(ttf.data(), ttf.size(), woff2.data(), &length);
  }
  if (!converted || length > woff2.size()) throw Error("", "libwoff2 could not compress the font");
  woff2.resize(length);
  return woff2;
}

}  // namespace Convert

// SPDX-License-Identifier: MIT
// platform/sdl/frame_trace.cpp — the frame trace file.
#include "platform/sdl/frame_trace.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>

namespace SdlHost {
namespace {

// Input older than this has been answered by some frame the trace did not see.
constexpr std::uint64_t kStaleInputUs = 1000000;

std::int64_t WallClockUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

FrameTrace::~FrameTrace() { Close(); }

std::uint64_t FrameTrace::NowUs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

void FrameTrace::Open() {
  if (const char* path = std::getenv("RUNICA_TRACE_FRAMES"); path != nullptr && *path != '\0') {
    file_ = std::fopen(path, "w");
    if (file_ != nullptr) std::fputs("# shown_us took_us latency_us mode lit\n", file_);
  }
}

void FrameTrace::Close() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

void FrameTrace::InputArrived() {
  if (file_ == nullptr) return;
  const std::uint64_t now = NowUs();
  if (!inputPending_ || now - inputAt_ > kStaleInputUs) {
    inputPending_ = true;
    inputAt_ = now;
  }
}

void FrameTrace::FrameShown(std::uint64_t startUs, std::uint8_t mode, bool lit) {
  if (file_ == nullptr) return;
  // A round trip to the X server: once it returns the server has drawn the frame.
  int px = 0, py = 0;
  SDL_GetGlobalMouseState(&px, &py);
  const std::uint64_t now = NowUs();
  const bool input = inputPending_ && now - inputAt_ <= kStaleInputUs;
  std::fprintf(file_, "%lld %llu %lld %u %d\n", static_cast<long long>(WallClockUs()),
               static_cast<unsigned long long>(now - startUs), input ? static_cast<long long>(now - inputAt_) : -1LL,
               static_cast<unsigned>(mode), lit ? 1 : 0);
  std::fflush(file_);
  inputPending_ = false;
}

}  // namespace SdlHost

// SPDX-License-Identifier: MIT
// platform/sdl/frame_trace.h — RUNICA_TRACE_FRAMES=FILE: a line for every frame shown, with
// the time it took and how long after the input that caused it, for the benchmarks and the
// real-window tests.
#pragma once
#include <cstdint>
#include <cstdio>

namespace SdlHost {

class FrameTrace {
 public:
  FrameTrace() = default;
  ~FrameTrace();
  FrameTrace(const FrameTrace&) = delete;
  FrameTrace& operator=(const FrameTrace&) = delete;

  // Opens the file named by RUNICA_TRACE_FRAMES, if any.
  void Open();
  void Close();
  bool On() const { return file_ != nullptr; }
  // A microsecond clock for timing a frame.
  static std::uint64_t NowUs();

  // Input arrived: the next frame shown answers it.
  void InputArrived();
  // A frame was shown, its drawing begun at `startUs`, in `mode`; `lit` when any pixel of
  // mode 13h is not colour 0 (always in text mode).
  void FrameShown(std::uint64_t startUs, std::uint8_t mode, bool lit);

 private:
  std::FILE* file_ = nullptr;
  bool inputPending_ = false;
  std::uint64_t inputAt_ = 0;
};

}  // namespace SdlHost

// SPDX-License-Identifier: MIT
// platform/sdl/sound.h — the PC speaker as a square wave on the audio device, or silence
// where there is none.
#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>

namespace SdlHost {

class Sound {
 public:
  Sound() = default;
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Opens the audio device when there is one; the program runs silent otherwise.
  void Open();
  void Close();
  // A tone of hz, or 0 for silence.
  void Tone(std::uint32_t hz) { toneHz_.store(hz, std::memory_order_relaxed); }

 private:
  static void AudioCallback(void* self, Uint8* stream, int len);

  SDL_AudioDeviceID device_ = 0;
  int sampleRate_ = 44100;
  std::atomic<std::uint32_t> toneHz_{0};
  double phase_ = 0;  // audio thread only
};

}  // namespace SdlHost

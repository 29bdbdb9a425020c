// SPDX-License-Identifier: MIT
// platform/sdl/sound.cpp — the speaker's square wave.
#include "platform/sdl/sound.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace SdlHost {
namespace {

constexpr Sint16 kToneAmplitude = 2500;

// True when the kernel knows no sound card. ALSA then has nothing to play on and only fills
// standard error with complaints while SDL tries it; a sound server may still be there.
bool NoSoundCards() {
  std::FILE* cards = std::fopen("/proc/asound/cards", "r");
  if (cards == nullptr) return true;
  char line[256];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, cards) != nullptr) {
    const char* p = line;
    while (*p == ' ') ++p;
    found = *p >= '0' && *p <= '9';
  }
  std::fclose(cards);
  return !found;
}

}  // namespace

Sound::~Sound() { Close(); }

void Sound::Open() {
  if (std::getenv("SDL_AUDIODRIVER") == nullptr && NoSoundCards()) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio,pipewire");
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &Sound::AudioCallback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ != 0) {
    sampleRate_ = have.freq > 0 ? have.freq : 44100;
    SDL_PauseAudioDevice(device_, 0);
  } else {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void Sound::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
}

void Sound::AudioCallback(void* self, Uint8* stream, int len) {
  auto* sound = static_cast<Sound*>(self);
  auto* samples = reinterpret_cast<Sint16*>(stream);
  const int count = len / static_cast<int>(sizeof(Sint16));
  const std::uint32_t hz = sound->toneHz_.load(std::memory_order_relaxed);
  if (hz == 0 || hz * 2 > static_cast<std::uint32_t>(sound->sampleRate_)) {
    std::memset(stream, 0, static_cast<std::size_t>(len));
    sound->phase_ = 0;
    return;
  }
  const double step = static_cast<double>(hz) / sound->sampleRate_;
  for (int i = 0; i < count; ++i) {
    samples[i] = sound->phase_ < 0.5 ? kToneAmplitude : static_cast<Sint16>(-kToneAmplitude);
    sound->phase_ += step;
    if (sound->phase_ >= 1.0) sound->phase_ -= 1.0;
  }
}

}  // namespace SdlHost

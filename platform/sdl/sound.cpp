// SPDX-License-Identifier: MIT
// platform/sdl/sound.cpp — the speaker's square wave.
#include "platform/sdl/sound.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// Whether `name` in the session's runtime folder is a socket: a sound server listens there.
bool ServerSocket(const char* name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  struct stat st {};
  return ::stat((std::string(runtime) + "/" + name).c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool Set(const char* variable) {
  const char* v = std::getenv(variable);
  return v != nullptr && *v != '\0';
}

// The audio drivers that can work here, in SDL's order of preference: a sound server that
// is listening, ALSA where the kernel knows a sound card. Any other driver only fills
// standard error with its complaints before it fails (PipeWire's client library where no
// PipeWire runs, ALSA where there is no card), so where none can work the speaker is
// silent ("dummy") without a word.
std::string WorkingAudioDrivers() {
  std::string drivers;
  const auto add = [&](const char* driver) { drivers += (drivers.empty() ? "" : ",") + std::string(driver); };
  if (Set("PULSE_SERVER") || ServerSocket("pulse/native")) add("pulseaudio");
  if (Set("PIPEWIRE_REMOTE") || ServerSocket("pipewire-0")) add("pipewire");
  if (!NoSoundCards()) add("alsa");
  return drivers.empty() ? "dummy" : drivers;
}

}  // namespace

Sound::~Sound() { Close(); }

void Sound::Open() {
  // A driver the user named is taken as it is.
  if (std::getenv("SDL_AUDIODRIVER") == nullptr) SDL_SetHint(SDL_HINT_AUDIODRIVER, WorkingAudioDrivers().c_str());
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

// SPDX-License-Identifier: MIT
// platform/sdl/sdl_host.cpp — the real host: window, input, speaker.
#include "platform/sdl/sdl_host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/core/colour_table.h"
#include "platform/core/keyboard.h"
#include "platform/core/mouse_driver.h"
#include "platform/core/runtime.h"
#include "platform/screen/cp437.h"

namespace SdlHost {
namespace {

namespace Display = Platform::Display;
namespace Keyboard = Platform::Keyboard;
namespace MouseDriver = Platform::MouseDriver;

constexpr int kDefaultWidth = 960;
constexpr int kDefaultHeight = 720;
constexpr int kDriverWidth = MouseDriver::kMaxX + 1;
constexpr int kDriverHeight = MouseDriver::kMaxY + 1;
// After input or a new frame the program gets this many polls without a wait, in which it
// finishes what the input started (a key read in one pass is drawn in the next).
constexpr int kBusyPolls = 4;
// The longest wait for input, in an idle poll, a key read or a pause. Input ends a wait at
// once; the limit only bounds how late a signal to end the program is seen.
constexpr std::uint32_t kLongestWaitMs = 250;
// VGA text blink: characters turn every 16 frames, the cursor every 8 (at 60 Hz).
constexpr std::uint64_t kBlinkTurnMs = 267;
constexpr std::uint64_t kCursorTurnMs = 133;
constexpr Sint16 kToneAmplitude = 2500;
constexpr std::uint64_t kStaleInputUs = 1000000;

const char kNoDisplay[] = "runica: no display available (set DISPLAY, or run it under Xvfb: xvfb-run runica)";

// The PC keys of the keys that give no text, by the keyboard's names for them.
struct SdlKey {
  SDL_Keycode sym;
  std::string_view name;
};
constexpr SdlKey kSdlKeys[] = {
    {SDLK_RETURN, "enter"}, {SDLK_KP_ENTER, "enter"}, {SDLK_ESCAPE, "esc"},  {SDLK_BACKSPACE, "backspace"},
    {SDLK_TAB, "tab"},      {SDLK_UP, "up"},          {SDLK_DOWN, "down"},   {SDLK_LEFT, "left"},
    {SDLK_RIGHT, "right"},  {SDLK_HOME, "home"},      {SDLK_END, "end"},     {SDLK_PAGEUP, "pgup"},
    {SDLK_PAGEDOWN, "pgdn"}, {SDLK_INSERT, "ins"},    {SDLK_DELETE, "del"},  {SDLK_F1, "f1"},
    {SDLK_F2, "f2"},        {SDLK_F3, "f3"},          {SDLK_F4, "f4"},       {SDLK_F5, "f5"},
    {SDLK_F6, "f6"},        {SDLK_F7, "f7"},          {SDLK_F8, "f8"},       {SDLK_F9, "f9"},
    {SDLK_F10, "f10"},      {SDLK_F11, "f11"},        {SDLK_F12, "f12"},
};
// The keypad's cursor keys while Num Lock is off; with it on they type digits.
constexpr SdlKey kKeypadKeys[] = {
    {SDLK_KP_7, "home"}, {SDLK_KP_8, "up"},   {SDLK_KP_9, "pgup"}, {SDLK_KP_4, "left"}, {SDLK_KP_6, "right"},
    {SDLK_KP_1, "end"},  {SDLK_KP_2, "down"}, {SDLK_KP_3, "pgdn"}, {SDLK_KP_0, "ins"},  {SDLK_KP_PERIOD, "del"},
};

// The keys that give no text: {character, scan code}.
bool SpecialKey(SDL_Keycode sym, Uint16 mod, Keyboard::Key& key) {
  if (sym == SDLK_TAB && (mod & KMOD_SHIFT) != 0) return Keyboard::KeyNamed("shift-tab", key);
  for (const SdlKey& k : kSdlKeys) {
    if (k.sym == sym) return Keyboard::KeyNamed(k.name, key);
  }
  if ((mod & KMOD_NUM) == 0) {
    for (const SdlKey& k : kKeypadKeys) {
      if (k.sym == sym) return Keyboard::KeyNamed(k.name, key);
    }
  }
  return false;
}

std::uint64_t NowUs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

std::int64_t WallClockUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int CeilDiv(long long a, long long b) { return static_cast<int>((a + b - 1) / b); }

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

Area PictureArea(int width, int height) {
  Area a;
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (static_cast<long long>(width) * 3 >= static_cast<long long>(height) * 4) {
    a.h = height;
    a.w = std::max(height * 4 / 3, 1);
  } else {
    a.w = width;
    a.h = std::max(width * 3 / 4, 1);
  }
  a.x = (width - a.w) / 2;
  a.y = (height - a.h) / 2;
  return a;
}

void ToDriver(const Area& area, int wx, int wy, int& x, int& y) {
  const long long dx = std::clamp(wx - area.x, 0, area.w - 1);
  const long long dy = std::clamp(wy - area.y, 0, area.h - 1);
  x = std::clamp(static_cast<int>(dx * kDriverWidth / area.w), 0, MouseDriver::kMaxX);
  y = std::clamp(static_cast<int>(dy * kDriverHeight / area.h), 0, MouseDriver::kMaxY);
}

void FromDriver(const Area& area, int x, int y, int& wx, int& wy) {
  // The window pixels that map to x run from the first to the last; take the middle one.
  auto middle = [](int v, int span, int units) {
    const int first = CeilDiv(static_cast<long long>(v) * span, units);
    const int last = std::max(first, CeilDiv(static_cast<long long>(v + 1) * span, units) - 1);
    return std::min((first + last) / 2, span - 1);
  };
  wx = area.x + middle(std::clamp(x, 0, MouseDriver::kMaxX), area.w, kDriverWidth);
  wy = area.y + middle(std::clamp(y, 0, MouseDriver::kMaxY), area.h, kDriverHeight);
}

Host::~Host() { Close(); }

bool Host::Open(std::string& error) {
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Runica");
  // Unless the user names a video driver, only a real display will do: SDL would otherwise
  // fall back to an off-screen window that nobody can see.
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
    std::string drivers;
    if (const char* d = std::getenv("DISPLAY"); d != nullptr && *d != '\0') drivers = "x11";
    if (const char* d = std::getenv("WAYLAND_DISPLAY"); d != nullptr && *d != '\0') {
      drivers += drivers.empty() ? "wayland" : ",wayland";
    }
    if (drivers.empty()) {
      error = kNoDisplay;
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = kNoDisplay;
    return false;
  }
  videoUp_ = true;
  window_ = SDL_CreateWindow("Runica", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                             kDefaultHeight, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    error = kNoDisplay;
    Close();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ != nullptr) {
    graphicsTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         Platform::ScreenImage::kGraphicsWidth, Platform::ScreenImage::kGraphicsHeight);
    textTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     Platform::ScreenImage::kTextWidth, Platform::ScreenImage::kTextHeight);
  }
  if (renderer_ == nullptr || graphicsTexture_ == nullptr || textTexture_ == nullptr) {
    error = std::string("runica: cannot draw in the window: ") + SDL_GetError();
    Close();
    return false;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  if (!Platform::ScreenImage::LoadTextFont()) {
    std::fprintf(stderr, "runica: cannot read the text font %s (install console-data); text screens show no characters\n",
                 RUNICA_TEXT_FONT);
  }

  // Without a sound device the program runs silent.
  if (std::getenv("SDL_AUDIODRIVER") == nullptr && NoSoundCards()) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio,pipewire");
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &Host::AudioCallback;
    want.userdata = this;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio_ != 0) {
      sampleRate_ = have.freq > 0 ? have.freq : 44100;
      SDL_PauseAudioDevice(audio_, 0);
    } else {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }

  if (const char* tracePath = std::getenv("RUNICA_TRACE_FRAMES"); tracePath != nullptr && *tracePath != '\0') {
    trace_ = std::fopen(tracePath, "w");
    if (trace_ != nullptr) std::fputs("# shown_us took_us latency_us mode lit\n", trace_);
  }
  needPresent_ = true;
  return true;
}

void Host::Close() {
  if (audio_ != 0) {
    SDL_CloseAudioDevice(audio_);
    audio_ = 0;
  }
  if (graphicsTexture_ != nullptr) SDL_DestroyTexture(graphicsTexture_);
  if (textTexture_ != nullptr) SDL_DestroyTexture(textTexture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  graphicsTexture_ = textTexture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (videoUp_) {
    SDL_Quit();
    videoUp_ = false;
  }
  if (trace_ != nullptr) {
    std::fclose(trace_);
    trace_ = nullptr;
  }
}

void Host::MousePolled() { Poll(); }

void Host::KeyTested() { Poll(); }

void Host::Poll() {
  PresentIfChanged();
  if (busy_) {
    busy_ = false;
    quietPolls_ = 0;
  } else if (quietPolls_ < kBusyPolls) {
    ++quietPolls_;
  }
  // A program loop left alone polls without end; once it has stopped changing anything it
  // is only waiting for the user, and so is the host, until input arrives.
  Pump(quietPolls_ < kBusyPolls ? 0 : TextWait(kLongestWaitMs));
}

void Host::KeyboardEmpty() {
  breakPressed_ = false;
  for (;;) {
    PresentIfChanged();
    if (Keyboard::Buffered() > 0 || breakPressed_) return;
    Pump(TextWait(kLongestWaitMs));
  }
}

void Host::Delay(std::uint32_t ms) {
  const std::uint64_t deadline = SDL_GetTicks64() + ms;
  for (;;) {
    PresentIfChanged();
    const std::uint64_t now = SDL_GetTicks64();
    if (now >= deadline) {
      Pump(0);
      return;
    }
    Pump(TextWait(static_cast<std::uint32_t>(std::min<std::uint64_t>(deadline - now, kLongestWaitMs))));
  }
}

void Host::Tone(std::uint32_t hz) { toneHz_.store(hz, std::memory_order_relaxed); }

void Host::ModeSet(std::uint8_t) { needPresent_ = true; }

void Host::PointerMoved(int x, int y) {
  // The host pointer follows only while it is over the window; elsewhere it is the user's.
  // The window may not have heard yet that the pointer is over it, so ask where it is.
  if (window_ == nullptr) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (SDL_GetMouseFocus() != window_) {
    int px = 0, py = 0, left = 0, top = 0;
    SDL_GetGlobalMouseState(&px, &py);
    SDL_GetWindowPosition(window_, &left, &top);
    if (px < left || py < top || px >= left + w || py >= top + h) return;
  }
  FromDriver(PictureArea(w, h), x, y, warpX_, warpY_);
  warpPending_ = true;
  SDL_WarpMouseInWindow(window_, warpX_, warpY_);
}

bool Host::Pump(std::uint32_t waitMs) {
  bool any = false;
  SDL_Event e;
  if (waitMs == 0) {
    SDL_PumpEvents();
  } else if (SDL_WaitEventTimeout(&e, static_cast<int>(waitMs)) != 0) {
    Handle(e);
    any = true;
  }
  // Whatever else the pump brought in, without pumping again for each event.
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    Handle(e);
    any = true;
  }
  if (quitRequested_) Platform::Runtime::Halt(255);
  return any;
}

void Host::Handle(const SDL_Event& e) {
  busy_ = true;
  switch (e.type) {
    case SDL_QUIT:
      quitRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: quitRequested_ = true; break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: needPresent_ = true; break;
        default: break;
      }
      break;
    case SDL_MOUSEMOTION:
      if (warpPending_ && e.motion.x == warpX_ && e.motion.y == warpY_) {
        warpPending_ = false;  // the echo of our own warp: the driver is already there
        break;
      }
      warpPending_ = false;
      PointerAt(e.motion.x, e.motion.y);
      InputArrived();
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : (e.button.button == SDL_BUTTON_RIGHT ? 1 : -1);
      if (button < 0) break;
      PointerAt(e.button.x, e.button.y);
      if (e.type == SDL_MOUSEBUTTONDOWN) MouseDriver::Press(button);
      MouseDriver::SetButtonDown(button, e.type == SDL_MOUSEBUTTONDOWN);
      InputArrived();
      break;
    }
    case SDL_TEXTINPUT:
      Text(e.text.text);
      break;
    case SDL_KEYDOWN:
      KeyDown(e.key);
      break;
    default:
      break;
  }
}

void Host::KeyDown(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const Uint16 mod = key.keysym.mod;
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  if (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
    if (key.repeat == 0) {
      const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
      SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      needPresent_ = true;
    }
    return;
  }
  if (ctrl && (sym == SDLK_PAUSE || key.keysym.scancode == SDL_SCANCODE_PAUSE)) {
    Keyboard::Break();
    breakPressed_ = true;
    InputArrived();
    return;
  }
  Keyboard::Key k;
  if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) {
    k = Keyboard::CtrlLetter(static_cast<char>('a' + (sym - SDLK_a)));
  } else if (!SpecialKey(sym, mod, k)) {
    return;  // a key that types a character arrives as text
  }
  Keyboard::Push(k);
  InputArrived();
}

void Host::Text(const char* utf8) {
  for (char32_t c : Platform::Cp437::DecodeUtf8(utf8)) {
    if (const std::uint8_t pc = Platform::Cp437::FromUnicode(c); pc != 0) {
      Keyboard::Push({pc, 0});
      InputArrived();
    }
  }
}

void Host::PointerAt(int wx, int wy) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  int x = 0, y = 0;
  ToDriver(PictureArea(w, h), wx, wy, x, y);
  MouseDriver::Move(x, y);
}

void Host::InputArrived() {
  if (trace_ == nullptr) return;
  const std::uint64_t now = NowUs();
  if (!inputPending_ || now - inputAt_ > kStaleInputUs) {
    inputPending_ = true;
    inputAt_ = now;
  }
}

std::uint32_t Host::TextWait(std::uint32_t longest) const {
  if (Display::InGraphicsMode()) return longest;
  const std::uint64_t now = SDL_GetTicks64();
  std::uint64_t wait = longest;
  if (shownBlinking_) wait = std::min(wait, kBlinkTurnMs - now % kBlinkTurnMs + 1);
  if (shownCursor_) wait = std::min(wait, kCursorTurnMs - now % kCursorTurnMs + 1);
  return static_cast<std::uint32_t>(wait);
}

bool Host::PresentIfChanged() {
  if (renderer_ == nullptr) return false;
  const std::uint64_t now = SDL_GetTicks64();
  const bool blinkOn = (now / kBlinkTurnMs) % 2 == 0;
  const bool cursorOn = (now / kCursorTurnMs) % 2 == 0;
  const std::uint8_t mode = Display::VideoModeByte();
  bool changed = needPresent_ || mode != shownMode_;
  if (Display::InGraphicsMode()) {
    const auto& colours = Platform::ColourTable::Entries();
    changed = changed || std::memcmp(shownGraphics_.data(), Display::Graphics(), shownGraphics_.size()) != 0 ||
              std::memcmp(shownColours_.data(), colours.data(), colours.size()) != 0;
    if (!changed) return false;
    std::memcpy(shownGraphics_.data(), Display::Graphics(), shownGraphics_.size());
    shownColours_ = colours;
  } else {
    const std::uint8_t* text = Display::TextMemory(Display::ShownTextSegment());
    if (text == nullptr) return false;
    const bool cursor = Display::CursorVisible();
    bool blinking = false;
    for (std::size_t i = 1; i < shownText_.size() && !blinking; i += 2) blinking = (text[i] & 0x80) != 0;
    shownBlinking_ = blinking;
    changed = changed || std::memcmp(shownText_.data(), text, shownText_.size()) != 0 ||
              cursor != shownCursor_ ||
              (cursor && (Display::CursorColumn() != shownCursorColumn_ || Display::CursorRow() != shownCursorRow_ ||
                          cursorOn != shownCursorOn_)) ||
              (blinking && blinkOn != shownBlinkOn_);
    if (!changed) return false;
    std::memcpy(shownText_.data(), text, shownText_.size());
    shownCursor_ = cursor;
    shownCursorColumn_ = Display::CursorColumn();
    shownCursorRow_ = Display::CursorRow();
  }
  shownMode_ = mode;
  shownBlinkOn_ = blinkOn;
  shownCursorOn_ = cursorOn;
  needPresent_ = false;
  Present(blinkOn, cursorOn);
  return true;
}

void Host::Present(bool blinkOn, bool cursorOn) {
  busy_ = true;
  const std::uint64_t start = NowUs();
  Platform::ScreenImage::Render(image_, blinkOn, cursorOn);
  SDL_Texture* texture =
      image_.width == Platform::ScreenImage::kGraphicsWidth ? graphicsTexture_ : textTexture_;
  SDL_UpdateTexture(texture, nullptr, image_.pixels.data(), image_.width * 4);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const Area area = PictureArea(w, h);
  const SDL_Rect target{area.x, area.y, area.w, area.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture, nullptr, &target);
  SDL_RenderPresent(renderer_);
  if (trace_ != nullptr) {
    // A round trip to the X server: once it returns the server has drawn the frame.
    int px = 0, py = 0;
    SDL_GetGlobalMouseState(&px, &py);
    const std::uint64_t now = NowUs();
    const bool input = inputPending_ && now - inputAt_ <= kStaleInputUs;
    const bool lit = !Display::InGraphicsMode() ||
                     std::any_of(Display::Graphics(), Display::Graphics() + Display::kGraphicsBytes,
                                 [](std::uint8_t b) { return b != 0; });
    std::fprintf(trace_, "%lld %llu %lld %u %d\n", static_cast<long long>(WallClockUs()),
                 static_cast<unsigned long long>(now - start),
                 input ? static_cast<long long>(now - inputAt_) : -1LL, static_cast<unsigned>(shownMode_), lit ? 1 : 0);
    std::fflush(trace_);
    inputPending_ = false;
  }
}

void Host::AudioCallback(void* self, Uint8* stream, int len) {
  auto* host = static_cast<Host*>(self);
  auto* samples = reinterpret_cast<Sint16*>(stream);
  const int count = len / static_cast<int>(sizeof(Sint16));
  const std::uint32_t hz = host->toneHz_.load(std::memory_order_relaxed);
  if (hz == 0 || hz * 2 > static_cast<std::uint32_t>(host->sampleRate_)) {
    std::memset(stream, 0, static_cast<std::size_t>(len));
    host->phase_ = 0;
    return;
  }
  const double step = static_cast<double>(hz) / host->sampleRate_;
  for (int i = 0; i < count; ++i) {
    samples[i] = host->phase_ < 0.5 ? kToneAmplitude : static_cast<Sint16>(-kToneAmplitude);
    host->phase_ += step;
    if (host->phase_ >= 1.0) host->phase_ -= 1.0;
  }
}

}  // namespace SdlHost

// SPDX-License-Identifier: MIT
// platform/sdl/video.cpp — the window, its renderer, and presenting a frame.
#include "platform/sdl/video.h"

#include <algorithm>
#include <cstring>

#include "platform/core/colour_table.h"
#include "platform/sdl/picture_area.h"

namespace SdlHost {
namespace {

namespace Display = Platform::Display;

constexpr int kDefaultWidth = 960;
constexpr int kDefaultHeight = 720;
// VGA text blink: characters turn every 16 frames, the cursor every 8 (at 60 Hz).
constexpr std::uint64_t kBlinkTurnMs = 267;
constexpr std::uint64_t kCursorTurnMs = 133;

}  // namespace

Video::~Video() { Close(); }

bool Video::Open(std::string& error) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  window_ = SDL_CreateWindow("Runica — click the top strip for the menu", SDL_WINDOWPOS_CENTERED,
                             SDL_WINDOWPOS_CENTERED, kDefaultWidth, kDefaultHeight, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) return false;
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
  needPresent_ = true;
  return true;
}

void Video::Close() {
  if (graphicsTexture_ != nullptr) SDL_DestroyTexture(graphicsTexture_);
  if (textTexture_ != nullptr) SDL_DestroyTexture(textTexture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  graphicsTexture_ = textTexture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void Video::WindowSize(int& w, int& h) const {
  w = h = 0;
  if (window_ != nullptr) SDL_GetWindowSize(window_, &w, &h);
}

void Video::ToggleFullScreen() {
  if (window_ == nullptr) return;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  needPresent_ = true;
}

std::uint32_t Video::TextWait(std::uint32_t longest) const {
  if (Display::InGraphicsMode()) return longest;
  const std::uint64_t now = SDL_GetTicks64();
  std::uint64_t wait = longest;
  if (shownBlinking_) wait = std::min(wait, kBlinkTurnMs - now % kBlinkTurnMs + 1);
  if (shownCursor_) wait = std::min(wait, kCursorTurnMs - now % kCursorTurnMs + 1);
  return static_cast<std::uint32_t>(wait);
}

bool Video::PresentIfChanged() {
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

void Video::Present(bool blinkOn, bool cursorOn) {
  const std::uint64_t start = FrameTrace::NowUs();
  Platform::ScreenImage::Render(image_, blinkOn, cursorOn);
  SDL_Texture* texture = image_.width == Platform::ScreenImage::kGraphicsWidth ? graphicsTexture_ : textTexture_;
  SDL_UpdateTexture(texture, nullptr, image_.pixels.data(), image_.width * 4);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const Area area = PictureArea(w, h);
  const SDL_Rect target{area.x, area.y, area.w, area.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture, nullptr, &target);
  SDL_RenderPresent(renderer_);
  if (trace_.On()) {
    const bool lit = !Display::InGraphicsMode() ||
                     std::any_of(Display::Graphics(), Display::Graphics() + Display::kGraphicsBytes,
                                 [](std::uint8_t b) { return b != 0; });
    trace_.FrameShown(start, shownMode_, lit);
  }
}

}  // namespace SdlHost

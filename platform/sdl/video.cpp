// SPDX-License-Identifier: MIT
// platform/sdl/video.cpp — the window, the frame scaled into it, and presenting the parts
// of the frame that changed.
#include "platform/sdl/video.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/core/display.h"
#include "platform/core/shown_names.h"
#include "platform/sdl/window_title.h"

namespace SdlHost {
namespace {

namespace Display = Platform::Display;
namespace FramePipeline = Platform::FramePipeline;
namespace Scaler = Platform::Scaler;

// The title tells a first-time user where the program's menu is. SDL hands a title to X11
// through the process's locale, which garbles anything but ASCII, so the window is created
// with the ASCII one and the exact one is set by SetExactTitle.
constexpr char kTitle[] = "Runica — click the top strip for the menu";
constexpr char kAsciiTitle[] = "Runica - click the top strip for the menu";
constexpr int kDefaultWidth = 960;
constexpr int kDefaultHeight = 720;
// Below this the lettering of the screens would be illegible.
constexpr int kMinimumWidth = 640;
constexpr int kMinimumHeight = 480;

bool Named(const char* value, std::string_view name) { return value != nullptr && name == value; }

// A variable's value, "" when it is not set.
const char* Setting(const char* variable) {
  const char* v = std::getenv(variable);
  return v == nullptr ? "" : v;
}

}  // namespace

Video::~Video() { Close(); }

void Video::NameFontInTitle(const std::string& fontName, bool unsaved) {
  if (window_ == nullptr || fontName.empty() || (fontName == titleFont_ && unsaved == titleUnsaved_)) return;
  titleFont_ = fontName;
  titleUnsaved_ = unsaved;
  const std::string mark = unsaved ? " *" : "";
  // A name is shown escaped, so that the title stays one line whatever it holds.
  const std::string name = Platform::ShownName(fontName);
  // X11's WM_NAME takes the ASCII title, as at the start: a byte outside ASCII shows as "?"
  // there; _NET_WM_NAME and a Wayland title get the name as it is.
  if (!Named(SDL_GetCurrentVideoDriver(), "wayland")) {
    std::string ascii = "Runica - ";
    for (const char c : name) ascii += c >= 0x20 && c < 0x7f ? c : '?';
    SDL_SetWindowTitle(window_, (ascii + mark).c_str());
  }
  SetExactTitle(window_, ("Runica — " + name + mark).c_str());
}

bool Video::Open(std::string& error) {
  // The present path is a fixed rule: X11 and Wayland have a window surface in shared
  // memory that needs no GPU; elsewhere (KMS/DRM) the renderer is the way that is known to
  // be fast.
  const char* present = Setting("RUNICA_PRESENT");
  if (Named(present, "surface")) {
    path_ = Path::kSurface;
  } else if (Named(present, "renderer")) {
    path_ = Path::kRenderer;
  } else {
    if (*present != '\0') std::fprintf(stderr, "runica: RUNICA_PRESENT=%s is neither surface nor renderer; ignored\n", present);
    const char* driver = SDL_GetCurrentVideoDriver();
    path_ = Named(driver, "x11") || Named(driver, "wayland") ? Path::kSurface : Path::kRenderer;
  }
  const char* scale = Setting("RUNICA_SCALE");
  Scaler::Scale named = Scaler::Scale::kSharp;
  if (*scale != '\0' && !Scaler::ScaleNamed(scale, named)) {
    std::fprintf(stderr, "runica: RUNICA_SCALE=%s is neither sharp nor integer; sharp is used\n", scale);
    named = Scaler::Scale::kSharp;
  }
  frame_.SetScale(named);

  // Left to its default, SDL would emulate the window surface through an OpenGL renderer
  // (and create the window a second time for it).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  const Uint32 flags = SDL_WINDOW_RESIZABLE;
  // SDL's software renderer draws into the window's own framebuffer, where the video driver
  // gives windows one (every driver but Wayland's and KMS/DRM's): only what changed is
  // copied, where an OpenGL renderer composites the whole window each frame, on the
  // processor when Mesa's rasteriser stands in for a GPU. A renderer the user names
  // (SDL_RENDER_DRIVER) is taken as named.
  const char* driver = SDL_GetCurrentVideoDriver();
  software_ = path_ == Path::kRenderer && !Named(driver, "wayland") && !Named(driver, "kmsdrm") &&
              SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr;
  if (path_ == Path::kRenderer && !software_) {
    // Created for OpenGL from the start, so that the renderer need not create it again.
    window_ = SDL_CreateWindow(kAsciiTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                               kDefaultHeight, flags | SDL_WINDOW_OPENGL);
  }
  if (window_ == nullptr) {
    window_ = SDL_CreateWindow(kAsciiTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                               kDefaultHeight, flags);
  }
  if (window_ == nullptr) return false;
  SetExactTitle(window_, kTitle);
  SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  // Xvfb reports no refresh rate: the clock takes its default then.
  refresh_.SetRate(display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0);
  if (path_ == Path::kSurface && !shm_.Open(window_) && !wayland_.Open(window_) &&
      SDL_GetWindowSurface(window_) == nullptr) {
    // No window surface to be had (Wayland without shared memory, KMS/DRM): the renderer.
    path_ = Path::kRenderer;
  }
  if (path_ == Path::kRenderer && !OpenRenderer(error)) {
    Close();
    return false;
  }
  frame_.Invalidate();
  return true;
}

bool Video::OpenRenderer(std::string& error) {
  if (software_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  software_ = renderer_ != nullptr;
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    software_ = renderer_ != nullptr;
  }
  if (renderer_ == nullptr) {
    error = std::string("runica: cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  return true;
}

void Video::Close() {
  shm_.Close();
  wayland_.Close();
  shmPixels_ = nullptr;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  software_ = false;
  window_ = nullptr;
  surface_ = nullptr;
  textureW_ = textureH_ = 0;
}

void Video::WindowSize(int& w, int& h) const {
  w = h = 0;
  if (window_ != nullptr) SDL_GetWindowSize(window_, &w, &h);
}

Platform::PictureArea::Area Video::Picture() const {
  int w = 0, h = 0;
  WindowSize(w, h);
  return frame_.Picture(w, h);
}

void Video::ToggleFullScreen() {
  if (window_ == nullptr) return;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  frame_.Invalidate();
}

std::uint32_t Video::NextWait(std::uint32_t longest) const {
  return static_cast<std::uint32_t>(Platform::Pacing::NextWait(longest, SDL_GetTicks64(), frame_.Turning(), heldBack_,
                                                               refresh_.UntilDueMs(FrameTrace::NowUs())));
}

bool Video::PresentIfChanged() {
  if (window_ == nullptr) return false;
  // However fast input arrives, one frame a display refresh; NextWait wakes the host for
  // the next one, so that the last change is shown at most a refresh late.
  const std::uint64_t nowUs = FrameTrace::NowUs();
  heldBack_ = !refresh_.Due(nowUs);
  if (heldBack_) return false;
  if (!frame_.Take(Platform::Blink::At(SDL_GetTicks64()))) return false;
  refresh_.Shown(nowUs);
  Present();
  return true;
}

bool Video::OutputSize(int& w, int& h) {
  w = h = 0;
  if (path_ == Path::kSurface && shm_.Usable()) {
    SDL_GetWindowSize(window_, &w, &h);
    bool fresh = false;
    shmPixels_ = shm_.Pixels(w, h, fresh);
    if (shmPixels_ != nullptr) {
      // A new image (the window was resized) holds nothing yet.
      if (fresh) frame_.OutputEmptied();
      return true;
    }
    // No shared image of this size: SDL's window surface from now on.
    shm_.Close();
    frame_.OutputEmptied();
  }
  if (path_ == Path::kSurface && wayland_.Usable()) {
    SDL_GetWindowSize(window_, &w, &h);
    return w > 0 && h > 0;
  }
  if (path_ == Path::kSurface) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return false;
    // A new surface (the window was resized, or SDL made it again) holds nothing yet.
    if (surface != surface_) frame_.OutputEmptied();
    surface_ = surface;
    w = surface->w;
    h = surface->h;
  } else if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
    return false;
  }
  return w > 0 && h > 0;
}

void Video::Present() {
  const std::uint64_t start = FrameTrace::NowUs();
  int w = 0, h = 0;
  if (!OutputSize(w, h)) {
    frame_.Invalidate();  // nothing was drawn: the next frame is drawn whole
    return;
  }
  frame_.Draw(w, h);
  drawn_.clear();
  for (const Scaler::Rect& r : frame_.Damage()) drawn_.push_back({r.x, r.y, r.w, r.h});
  Show();
  if (trace_.On()) {
    const bool lit = !Display::InGraphicsMode() ||
                     std::any_of(Display::Graphics(), Display::Graphics() + Display::kGraphicsBytes,
                                 [](std::uint8_t b) { return b != 0; });
    trace_.FrameShown(start, Display::VideoModeByte(), lit);
  }
}

void Video::Show() {
  if (drawn_.empty()) return;
  const std::uint32_t* pixels = frame_.Pixels().data();
  const int frameW = frame_.Width(), frameH = frame_.Height();
  const int pitch = frameW * 4;
  if (path_ == Path::kSurface && shm_.Usable()) {
    // The image was made at the frame's size (OutputSize).
    FramePipeline::CopyRects(frame_.Pixels(), frameW, frameH,
                             {shmPixels_, static_cast<std::size_t>(shm_.Pitch()) * 4, 0, 0, frameW, frameH}, frame_.Damage());
    shm_.Show(drawn_.data(), static_cast<int>(drawn_.size()));
    return;
  }
  if (path_ == Path::kSurface && wayland_.Usable()) {
    // Not shown (no buffer to be had): the next frame is drawn whole.
    if (!wayland_.Show(frame_.Pixels(), frameW, frameH, frame_.Damage())) frame_.Invalidate();
    return;
  }
  if (path_ == Path::kSurface) {
    SDL_Surface* s = surface_;
    const SDL_PixelFormat* f = s->format;
    // The frame's 0xAARRGGBB is the surface's own layout on every X11 display of 24 bits
    // and more; anything else is converted.
    const bool same = f->BytesPerPixel == 4 && f->Rmask == 0xFF0000u && f->Gmask == 0xFF00u && f->Bmask == 0xFFu;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    if (same) {
      FramePipeline::CopyRects(frame_.Pixels(), frameW, frameH,
                               {s->pixels, static_cast<std::size_t>(s->pitch), 0, 0, s->w, s->h}, frame_.Damage());
    } else {
      for (const SDL_Rect& r : drawn_) {
        const std::uint32_t* from = pixels + static_cast<std::size_t>(r.y) * static_cast<std::size_t>(frameW) +
                                    static_cast<std::size_t>(r.x);
        auto* to = static_cast<std::uint8_t*>(s->pixels) +
                   static_cast<std::size_t>(r.y) * static_cast<std::size_t>(s->pitch) +
                   static_cast<std::size_t>(r.x) * f->BytesPerPixel;
        SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, from, pitch, f->format, to, s->pitch);
      }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    SDL_UpdateWindowSurfaceRects(window_, drawn_.data(), static_cast<int>(drawn_.size()));
    return;
  }
  if (texture_ == nullptr || textureW_ != frameW || textureH_ != frameH) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frameW, frameH);
    if (texture_ == nullptr) return;
    // A straight copy: the frame's alpha is opaque, and blending would only cost time.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    textureW_ = frameW;
    textureH_ = frameH;
    drawn_.assign(1, SDL_Rect{0, 0, frameW, frameH});
  }
  for (const SDL_Rect& r : drawn_) {
    SDL_UpdateTexture(texture_, &r,
                      pixels + static_cast<std::size_t>(r.y) * static_cast<std::size_t>(frameW) +
                          static_cast<std::size_t>(r.x),
                      pitch);
  }
  // The texture is the window's size: copied one to one, the same pixels as the surface.
  // The software renderer draws into the window's framebuffer, which keeps what it was
  // given, so only the changed rectangles are copied; an OpenGL back buffer holds nothing
  // to build on and is drawn whole.
  if (software_) {
    for (const SDL_Rect& r : drawn_) SDL_RenderCopy(renderer_, texture_, &r, &r);
  } else {
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  }
  SDL_RenderPresent(renderer_);
}

}  // namespace SdlHost

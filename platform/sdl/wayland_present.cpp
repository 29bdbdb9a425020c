// SPDX-License-Identifier: MIT
// platform/sdl/wayland_present.cpp — shared-memory buffers on Wayland, shown on a
// sub-surface of our own that covers SDL's surface exactly. A buffer handed to the
// compositor is its own until it sends the release, so frames take turns in up to three of
// them; each buffer remembers the rectangles the frames shown since its own last turn
// changed, and is brought up to date from the whole frame (which Video keeps) before it is
// shown again. The releases arrive on a queue of our own: SDL reads the connection for its
// events and leaves ours queued, and they are taken in at the next frame. Our surface takes
// no input, so the pointer and the keyboard stay SDL's.
#include "platform/sdl/wayland_present.h"

#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/frontend/frame_pipeline.h"

namespace SdlHost {
namespace {

namespace FramePipeline = Platform::FramePipeline;
using Platform::Scaler::Rect;

// More stale rectangles than this, and a buffer is brought up to date whole.
constexpr std::size_t kMostStaleRects = 32;

wl_proxy* Proxy(void* object) { return static_cast<wl_proxy*>(object); }

// The part of r inside a w×h frame (empty when none is).
Rect Clipped(const Rect& r, int w, int h) {
  const SDL_Rect all{0, 0, w, h}, in{r.x, r.y, r.w, r.h};
  SDL_Rect inside{0, 0, 0, 0};
  if (SDL_IntersectRect(&in, &all, &inside) != SDL_TRUE) return Rect{};
  return {inside.x, inside.y, inside.w, inside.h};
}

}  // namespace

WaylandPresent::~WaylandPresent() { Close(); }

void WaylandPresent::Released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }

void WaylandPresent::Announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                               std::uint32_t version) {
  auto* self = static_cast<WaylandPresent*>(data);
  if (self->shm_ == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0) {
    // Version 1 has all this needs: pools, buffers and the two formats every compositor has.
    self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (self->compositor_ == nullptr && std::strcmp(interface, wl_compositor_interface.name) == 0) {
    // Version 4 takes damage in buffer coordinates.
    self->compositor_ =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
  } else if (self->subcompositor_ == nullptr && std::strcmp(interface, wl_subcompositor_interface.name) == 0) {
    self->subcompositor_ = static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
  }
}

void WaylandPresent::Withdrawn(void*, wl_registry*, std::uint32_t) {}

bool WaylandPresent::Open(SDL_Window* window) {
  Close();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND ||
      info.info.wl.display == nullptr || info.info.wl.surface == nullptr) {
    return false;
  }
  // SDL makes every Wayland window an OpenGL one, but EGL attaches buffers only when the
  // program swaps, which it never does here.
  display_ = info.info.wl.display;
  window_ = info.info.wl.surface;
  queue_ = wl_display_create_queue(display_);
  wrapper_ = queue_ == nullptr ? nullptr : static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
  if (wrapper_ == nullptr) {
    Close();
    return false;
  }
  wl_proxy_set_queue(Proxy(wrapper_), queue_);
  static constexpr wl_registry_listener kRegistryListener{&WaylandPresent::Announced, &WaylandPresent::Withdrawn};
  registry_ = wl_display_get_registry(wrapper_);
  if (registry_ == nullptr || wl_registry_add_listener(registry_, &kRegistryListener, this) != 0 ||
      wl_display_roundtrip_queue(display_, queue_) < 0 || shm_ == nullptr || compositor_ == nullptr ||
      subcompositor_ == nullptr) {
    Close();
    return false;
  }
  content_ = wl_compositor_create_surface(compositor_);
  subsurface_ = content_ == nullptr ? nullptr : wl_subcompositor_get_subsurface(subcompositor_, content_, window_);
  wl_region* none = subsurface_ == nullptr ? nullptr : wl_compositor_create_region(compositor_);
  if (none == nullptr) {
    Close();
    return false;
  }
  wl_surface_set_input_region(content_, none);
  wl_region_destroy(none);
  wl_subsurface_set_position(subsurface_, 0, 0);
  // Our commits show at once, not only with the next of SDL's surface.
  wl_subsurface_set_desync(subsurface_);
  damageBuffer_ = wl_proxy_get_version(Proxy(content_)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
  return true;
}

void WaylandPresent::Close() {
  FreeBuffers();
  if (subsurface_ != nullptr) wl_subsurface_destroy(subsurface_);
  if (content_ != nullptr) wl_surface_destroy(content_);
  if (subcompositor_ != nullptr) wl_subcompositor_destroy(subcompositor_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (wrapper_ != nullptr) wl_proxy_wrapper_destroy(wrapper_);
  if (queue_ != nullptr) wl_event_queue_destroy(queue_);
  subsurface_ = nullptr;
  content_ = nullptr;
  subcompositor_ = nullptr;
  compositor_ = nullptr;
  shm_ = nullptr;
  registry_ = nullptr;
  wrapper_ = nullptr;
  queue_ = nullptr;
  window_ = nullptr;
  display_ = nullptr;
}

void WaylandPresent::FreeBuffers() {
  // The compositor keeps what it was last shown (its own mapping of the memory) until the
  // next buffer comes.
  for (Buffer& b : buffers_) {
    if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
    if (b.pixels != nullptr) munmap(b.pixels, FrameBytes());
    b = Buffer{};
  }
  if (under_ != nullptr) wl_buffer_destroy(under_);
  under_ = nullptr;
  w_ = h_ = 0;
}

wl_buffer* WaylandPresent::MakeBuffer(int w, int h, std::uint32_t** pixels) {
  if (w <= 0 || h <= 0 || w > INT_MAX / 4 / h) return nullptr;
  const int stride = w * 4;
  const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(h);
  const int fd = memfd_create("runica-frame", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  void* memory = nullptr;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0 ||
      (pixels != nullptr &&
       (memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)) == MAP_FAILED)) {
    close(fd);
    return nullptr;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, stride * h);
  // The pool's memory stays the compositor's to read through the buffer alone.
  wl_buffer* buffer = pool == nullptr ? nullptr
                                      : wl_shm_pool_create_buffer(pool, 0, w, h, stride, WL_SHM_FORMAT_XRGB8888);
  if (pool != nullptr) wl_shm_pool_destroy(pool);
  close(fd);
  if (buffer == nullptr) {
    if (memory != nullptr) munmap(memory, bytes);
    return nullptr;
  }
  if (pixels != nullptr) *pixels = static_cast<std::uint32_t*>(memory);
  return buffer;
}

bool WaylandPresent::Resize(int w, int h) {
  FreeBuffers();
  wl_buffer* under = MakeBuffer(w, h, nullptr);
  if (under == nullptr) return false;
  under_ = under;
  w_ = w;
  h_ = h;
  // Our frames cover it whole, so the compositor need not draw what lies under them.
  wl_region* opaque = wl_compositor_create_region(compositor_);
  if (opaque != nullptr) {
    wl_region_add(opaque, 0, 0, w, h);
    wl_surface_set_opaque_region(content_, opaque);
    wl_region_destroy(opaque);
  }
  // Committed after the first frame of the new size (Show): a shell that places the window
  // by its extent, SDL's surface and ours together, must find ours at that size already.
  wl_surface_attach(window_, under_, 0, 0);
  wl_surface_damage(window_, 0, 0, w, h);
  return true;
}

WaylandPresent::Buffer* WaylandPresent::FreeBuffer() {
  // Releases that came in with SDL's reads since the last frame.
  if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return nullptr;
  for (int pass = 0; pass < 2; ++pass) {
    for (Buffer& b : buffers_) {
      if (b.buffer != nullptr && !b.busy) return &b;
    }
    for (Buffer& b : buffers_) {
      if (b.buffer != nullptr) continue;
      b.buffer = MakeBuffer(w_, h_, &b.pixels);
      if (b.buffer == nullptr) return nullptr;
      static constexpr wl_buffer_listener kBufferListener{&WaylandPresent::Released};
      wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
      return &b;
    }
    // Every buffer is held: one round trip gives the compositor the time to let one go.
    if (pass == 0 && wl_display_roundtrip_queue(display_, queue_) < 0) return nullptr;
  }
  return nullptr;
}

bool WaylandPresent::Show(std::span<const std::uint32_t> frame, int w, int h, std::span<const Rect> rects) {
  if (content_ == nullptr || rects.empty() || w <= 0 || h <= 0 ||
      frame.size() / static_cast<std::size_t>(w) < static_cast<std::size_t>(h)) {
    return false;
  }
  const bool resized = w != w_ || h != h_;
  if (resized && !Resize(w, h)) return false;
  Buffer* b = FreeBuffer();
  if (b == nullptr) {
    if (resized) wl_surface_commit(window_);
    return false;
  }
  parts_.clear();
  for (const Rect& r : rects) parts_.push_back(Clipped(r, w, h));
  const FramePipeline::Target target{b->pixels, static_cast<std::size_t>(w) * 4, 0, 0, w, h};
  if (b->wholeStale) {
    const Rect all{0, 0, w, h};
    FramePipeline::CopyRects(frame, w, h, target, {&all, 1});
  } else {
    FramePipeline::CopyRects(frame, w, h, target, b->stale);
    FramePipeline::CopyRects(frame, w, h, target, parts_);
  }
  wl_surface_attach(content_, b->buffer, 0, 0);
  for (const Rect& r : parts_) {
    if (damageBuffer_) {
      wl_surface_damage_buffer(content_, r.x, r.y, r.w, r.h);
    } else {
      // Surface coordinates are the buffer's: our surface has no scale or transform.
      wl_surface_damage(content_, r.x, r.y, r.w, r.h);
    }
  }
  wl_surface_commit(content_);
  if (resized) wl_surface_commit(window_);
  wl_display_flush(display_);
  b->busy = true;
  b->wholeStale = false;
  b->stale.clear();
  for (Buffer& other : buffers_) {
    if (&other == b || other.buffer == nullptr || other.wholeStale) continue;
    other.stale.insert(other.stale.end(), parts_.begin(), parts_.end());
    if (other.stale.size() > kMostStaleRects) {
      other.wholeStale = true;
      other.stale.clear();
    }
  }
  return true;
}

}  // namespace SdlHost

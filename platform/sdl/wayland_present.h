// SPDX-License-Identifier: MIT
// platform/sdl/wayland_present.h — the window surface of our own on Wayland: frames handed
// to the compositor in shared-memory buffers, with only the changed rectangles damaged.
// SDL 2 has no window surface on Wayland but one emulated through OpenGL, which composites
// the whole window every frame; and it damages its window's whole surface at every frame
// the compositor shows, so the frames go to a surface of our own laid over SDL's.
#pragma once
#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/screen/scaler.h"

struct wl_buffer;
struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_shm;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;

namespace SdlHost {

class WaylandPresent {
 public:
  WaylandPresent() = default;
  ~WaylandPresent();
  WaylandPresent(const WaylandPresent&) = delete;
  WaylandPresent& operator=(const WaylandPresent&) = delete;

  // Takes the window's Wayland connection and surface; false where there are none (another
  // video driver) or the compositor offers no shared memory or no sub-surfaces.
  bool Open(SDL_Window* window);
  void Close();
  bool Usable() const { return content_ != nullptr; }
  // Shows the rectangles of `frame` (w×h pixels of 0xAARRGGBB, rows of w): copied into a
  // buffer the compositor has let go of, together with whatever changed since that buffer
  // was last shown, and committed with only the rectangles damaged. False when no buffer
  // could be had, or the frame holds fewer pixels than its size says; nothing was shown then.
  bool Show(std::span<const std::uint32_t> frame, int w, int h, std::span<const Platform::Scaler::Rect> rects);

  // The buffers a frame may take turns with: one on screen, one being released, one to draw.
  static constexpr int kMostBuffers = 3;

 private:
  struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    // Held by the compositor from its commit until it sends the release.
    bool busy = false;
    // What the frames shown since this buffer's last turn changed, which it does not hold.
    bool wholeStale = true;
    std::vector<Platform::Scaler::Rect> stale;
  };

  static void Released(void* data, wl_buffer* buffer);
  static void Announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                        std::uint32_t version);
  static void Withdrawn(void* data, wl_registry* registry, std::uint32_t name);

  // A buffer the compositor does not hold, of the size in force, made where none is;
  // nullptr when none can be had.
  Buffer* FreeBuffer();
  // A w×h buffer of shared memory; with `pixels` null the memory is not mapped here (it
  // stays as made: black).
  wl_buffer* MakeBuffer(int w, int h, std::uint32_t** pixels);
  // The size of the frames from now on: new buffers, and SDL's surface given a black one of
  // that size under ours (the compositor maps a sub-surface only over a mapped parent, and
  // the parent's takes the pointer).
  bool Resize(int w, int h);
  void FreeBuffers();
  // The bytes of a buffer of the size in force.
  std::size_t FrameBytes() const { return static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) * 4; }

  wl_display* display_ = nullptr;
  wl_surface* window_ = nullptr;  // SDL's
  // Our own queue: the buffers' releases are taken in here, apart from SDL's events.
  wl_event_queue* queue_ = nullptr;
  wl_display* wrapper_ = nullptr;  // the display as a proxy on our queue
  wl_registry* registry_ = nullptr;
  wl_shm* shm_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_subcompositor* subcompositor_ = nullptr;
  wl_surface* content_ = nullptr;  // ours, the frames' own
  wl_subsurface* subsurface_ = nullptr;
  wl_buffer* under_ = nullptr;  // SDL's surface's black buffer
  bool damageBuffer_ = false;   // our surface takes damage in buffer coordinates
  // Fixed places: the compositor's release names its buffer by the address of its Buffer.
  std::array<Buffer, kMostBuffers> buffers_{};
  int w_ = 0, h_ = 0;
  // The rectangles of the frame being shown, kept inside it.
  std::vector<Platform::Scaler::Rect> parts_;
};

}  // namespace SdlHost

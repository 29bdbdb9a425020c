// SPDX-License-Identifier: MIT
// platform/sdl/shm_present.cpp — the shared image and its hand-over. SDL's window surface
// does the same but waits for the X server after every update (XSync), a round trip that
// puts the process to sleep and wakes it again once a frame. Here the requests are only
// sent. A later frame may write into the image before the server has copied an earlier
// rectangle, but it writes only what it hands over again, and the server copies in order:
// what the window shows in the end is the last frame's, pixel for pixel.
#include "platform/sdl/shm_present.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <new>

namespace SdlHost {
namespace {

// Set by the error handler while an attach is tried: a display on another machine refuses
// the segment with an error, not a reply.
bool attachRefused = false;
int NoteRefusal(::Display*, XErrorEvent*) {
  attachRefused = true;
  return 0;
}

}  // namespace

ShmPresent::~ShmPresent() { Close(); }

bool ShmPresent::Open(SDL_Window* window) {
  Close();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  ::Display* display = info.info.x11.display;
  if (XShmQueryExtension(display) != True) return false;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return false;
  const Visual* v = attributes.visual;
  if (attributes.depth < 24 || v->red_mask != 0xFF0000u || v->green_mask != 0xFF00u || v->blue_mask != 0xFFu) {
    return false;
  }
  gc_ = XCreateGC(display, info.info.x11.window, 0, nullptr);
  if (gc_ == nullptr) return false;
  display_ = display;
  window_ = info.info.x11.window;
  visual_ = attributes.visual;
  depth_ = attributes.depth;
  // One image tried now, so that a display that refuses shared memory is known at once.
  bool fresh = false;
  if (Pixels(attributes.width > 0 ? attributes.width : 1, attributes.height > 0 ? attributes.height : 1, fresh) ==
      nullptr) {
    Close();
    return false;
  }
  return true;
}

void ShmPresent::Close() {
  FreeImage();
  if (gc_ != nullptr) XFreeGC(static_cast<::Display*>(display_), static_cast<GC>(gc_));
  gc_ = nullptr;
  display_ = nullptr;
}

void ShmPresent::FreeImage() {
  if (image_ == nullptr) return;
  auto* display = static_cast<::Display*>(display_);
  auto* segment = static_cast<XShmSegmentInfo*>(segment_);
  // The server may still be copying from the segment: it is let go only once it is done.
  XShmDetach(display, segment);
  XSync(display, False);
  auto* image = static_cast<XImage*>(image_);
  image->data = nullptr;
  XDestroyImage(image);
  shmdt(segment->shmaddr);
  delete segment;
  image_ = nullptr;
  segment_ = nullptr;
  w_ = h_ = pitch_ = 0;
}

std::uint32_t* ShmPresent::Pixels(int w, int h, bool& fresh) {
  fresh = false;
  if (display_ == nullptr || w <= 0 || h <= 0) return nullptr;
  if (image_ != nullptr && w == w_ && h == h_) return reinterpret_cast<std::uint32_t*>(static_cast<XImage*>(image_)->data);
  FreeImage();
  auto* display = static_cast<::Display*>(display_);
  auto* segment = new (std::nothrow) XShmSegmentInfo{};
  if (segment == nullptr) return nullptr;
  XImage* image = XShmCreateImage(display, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap,
                                  nullptr, segment, static_cast<unsigned>(w), static_cast<unsigned>(h));
  if (image == nullptr || image->bits_per_pixel != 32 || image->bytes_per_line % 4 != 0) {
    if (image != nullptr) XDestroyImage(image);
    delete segment;
    return nullptr;
  }
  segment->shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(h),
                          IPC_CREAT | 0600);
  void* memory = segment->shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(segment->shmid, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    if (segment->shmid >= 0) shmctl(segment->shmid, IPC_RMID, nullptr);
    XDestroyImage(image);
    delete segment;
    return nullptr;
  }
  segment->shmaddr = image->data = static_cast<char*>(memory);
  segment->readOnly = False;
  attachRefused = false;
  XSync(display, False);
  int (*before)(::Display*, XErrorEvent*) = XSetErrorHandler(NoteRefusal);
  const bool attached = XShmAttach(display, segment) == True;
  XSync(display, False);
  XSetErrorHandler(before);
  // Marked for removal now: it goes when both sides have let go, however the process ends.
  shmctl(segment->shmid, IPC_RMID, nullptr);
  if (!attached || attachRefused) {
    image->data = nullptr;
    XDestroyImage(image);
    shmdt(memory);
    delete segment;
    return nullptr;
  }
  image_ = image;
  segment_ = segment;
  w_ = w;
  h_ = h;
  pitch_ = image->bytes_per_line / 4;
  fresh = true;
  return reinterpret_cast<std::uint32_t*>(image->data);
}

void ShmPresent::Show(const SDL_Rect* rects, int count) {
  if (image_ == nullptr) return;
  auto* display = static_cast<::Display*>(display_);
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = rects[i];
    XShmPutImage(display, window_, static_cast<GC>(gc_), static_cast<XImage*>(image_), r.x, r.y, r.x, r.y,
                 static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), False);
  }
  XFlush(display);
}

}  // namespace SdlHost

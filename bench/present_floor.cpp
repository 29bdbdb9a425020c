// SPDX-License-Identifier: MIT
// bench/present_floor.cpp — the floor under the window's figures: a bare Xlib program that
// does only what Runica's window must do on X11, in the same way (a 960x720 window, an
// MIT-SHM image, one XShmPutImage per changed rectangle and a flush, a poll() of the
// connection to wait), and nothing else: no program behind it, no scaling, no SDL.
//   runica_present_floor blink    turns a text cell (27x58 window pixels) every 133 ms, as
//                                 the drive prompt's cursor does;
//   runica_present_floor pointer  answers pointer motion with two 36x43 rectangles (a box's
//                                 old and new outline), at most one frame each 16.7 ms,
//                                 and while motion keeps coming one wake a frame: it sleeps
//                                 until the next frame is due and takes in all that came.
// Its CPU beside Runica's tells how much of Runica's is the window system's and the
// machine's (waking a process, handing pixels to the server), which no program can avoid.
// Runs until SIGTERM. The window is titled "Floor".
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kWidth = 960, kHeight = 720;
constexpr std::uint64_t kFrameUs = 16667, kTurnUs = 133000;

volatile std::sig_atomic_t stopping = 0;
void Stop(int) { stopping = 1; }

std::uint64_t NowUs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1000000u + static_cast<std::uint64_t>(t.tv_nsec) / 1000u;
}

struct FloorWindow {
  Display* display = nullptr;
  ::Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};

  bool Open() {
    display = XOpenDisplay(nullptr);
    if (display == nullptr || !XShmQueryExtension(display)) return false;
    const int screen = DefaultScreen(display);
    window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0, 0,
                                 BlackPixel(display, screen));
    XStoreName(display, window, "Floor");
    XSelectInput(display, window, PointerMotionMask | ExposureMask | StructureNotifyMask);
    XMapWindow(display, window);
    gc = XCreateGC(display, window, 0, nullptr);
    image = XShmCreateImage(display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
                            ZPixmap, nullptr, &segment, kWidth, kHeight);
    if (image == nullptr) return false;
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * kHeight, IPC_CREAT | 0600);
    if (segment.shmid < 0) return false;
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    if (!XShmAttach(display, &segment)) return false;
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);
    std::memset(image->data, 0, static_cast<std::size_t>(image->bytes_per_line) * kHeight);
    return true;
  }

  // Fills a rectangle of the image with a grey and hands it to the server.
  void Show(int x, int y, int w, int h, std::uint8_t grey) {
    const std::uint32_t pixel = 0xFF000000u | grey * 0x010101u;
    for (int row = y; row < y + h; ++row) {
      auto* line = reinterpret_cast<std::uint32_t*>(image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line);
      std::fill(line + x, line + x + w, pixel);
    }
    XShmPutImage(display, window, gc, image, x, y, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), False);
  }

  // Waits up to `us` for the server to send something; true when it did.
  bool Wait(std::uint64_t us) {
    if (XEventsQueued(display, QueuedAfterFlush) > 0) return true;
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    return poll(&p, 1, static_cast<int>((us + 999) / 1000)) > 0;
  }

  // Takes in every event queued; true when one was pointer motion.
  bool Drain() {
    bool moved = false;
    while (XPending(display) > 0) {
      XEvent e;
      XNextEvent(display, &e);
      moved = moved || e.type == MotionNotify;
    }
    return moved;
  }
};

void Blink(FloorWindow& w) {
  std::uint64_t next = NowUs() + kTurnUs;
  bool on = false;
  while (stopping == 0) {
    const std::uint64_t now = NowUs();
    if (now >= next) {
      on = !on;
      w.Show(300, 300, 27, 58, on ? 170 : 0);
      XFlush(w.display);
      next += kTurnUs;
      continue;
    }
    if (w.Wait(next - now)) w.Drain();
  }
}

void Pointer(FloorWindow& w) {
  std::uint64_t lastFrame = 0;
  bool pending = false, streaming = false;
  int at = 0;
  while (stopping == 0) {
    const std::uint64_t now = NowUs();
    if (pending && now >= lastFrame + kFrameUs) {
      w.Show(100 + at, 100, 36, 43, 0);
      at = (at + 137) % 800;
      w.Show(100 + at, 100, 36, 43, 255);
      XFlush(w.display);
      lastFrame = now;
      pending = false;
      continue;
    }
    if (pending || streaming) {
      // While motion keeps coming, one wake a frame: sleep until the next is due and take
      // in all that came meanwhile; once a frame's time brings nothing, wait for input.
      if (now < lastFrame + kFrameUs) {
        const std::uint64_t due = lastFrame + kFrameUs - now;
        timespec t{static_cast<time_t>(due / 1000000u), static_cast<long>(due % 1000000u) * 1000};
        nanosleep(&t, nullptr);
      }
      pending = w.Drain() || pending;
      streaming = pending;
      continue;
    }
    if (w.Wait(250000)) pending = streaming = w.Drain();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool blink = argc == 2 && std::strcmp(argv[1], "blink") == 0;
  const bool pointer = argc == 2 && std::strcmp(argv[1], "pointer") == 0;
  if (!blink && !pointer) {
    std::fprintf(stderr, "usage: runica_present_floor blink|pointer\n");
    return 2;
  }
  std::signal(SIGTERM, Stop);
  std::signal(SIGINT, Stop);
  FloorWindow w;
  if (!w.Open()) {
    std::fprintf(stderr, "runica_present_floor: no X display with MIT-SHM\n");
    return 1;
  }
  if (blink) {
    Blink(w);
  } else {
    Pointer(w);
  }
  return 0;
}

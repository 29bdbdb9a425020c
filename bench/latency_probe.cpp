// SPDX-License-Identifier: MIT
// bench/latency_probe.cpp — input-to-pixels latency measured from outside the program: sends
// an XTEST event (a pointer move or a key) and polls one screen pixel until it changes,
// printing the microseconds from the event to the change, one line a sample.
//
//   runica_latency_probe pointer COUNT GAP_MS X1 Y1 WATCH_X1 WATCH_Y1 X2 Y2 WATCH_X2 WATCH_Y2
//     moves the pointer to (X1, Y1) and (X2, Y2) in turn, each time watching the pixel that
//     the move should change;
//   runica_latency_probe keys COUNT GAP_MS KEY1 KEY2 WATCH_X WATCH_Y
//     presses KEY1 and KEY2 (X key names; "shift+" in front for Shift) in turn, watching one
//     pixel that each changes.
// A sample whose pixel has not changed within a second is printed as -1.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

unsigned long PixelAt(Display* d, int x, int y) {
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return ~0UL;
  const unsigned long p = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return p;
}

// Waits until the pixel differs from `before`; the microseconds since `sentUs`, or -1.
long long WaitForChange(Display* d, int x, int y, unsigned long before, std::int64_t sentUs) {
  for (;;) {
    const unsigned long now = PixelAt(d, x, y);
    const std::int64_t t = NowUs();
    if (now != before) return t - sentUs;
    if (t - sentUs > 1000000) return -1;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

void Key(Display* d, const std::string& name, bool down) {
  std::string key = name;
  const bool shift = key.rfind("shift+", 0) == 0;
  if (shift) key = key.substr(6);
  const KeyCode shiftCode = XKeysymToKeycode(d, XK_Shift_L);
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(key.c_str()));
  if (down && shift) XTestFakeKeyEvent(d, shiftCode, True, 0);
  XTestFakeKeyEvent(d, code, down ? True : False, 0);
  if (!down && shift) XTestFakeKeyEvent(d, shiftCode, False, 0);
}

int Usage() {
  std::fprintf(stderr,
               "usage: runica_latency_probe pointer COUNT GAP_MS X1 Y1 WX1 WY1 X2 Y2 WX2 WY2\n"
               "       runica_latency_probe keys COUNT GAP_MS KEY1 KEY2 WX WY\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string mode = argv[1];
  const int count = std::atoi(argv[2]);
  const int gapMs = std::atoi(argv[3]);
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "runica_latency_probe: cannot open the display\n");
    return 1;
  }
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "runica_latency_probe: the display has no XTEST\n");
    return 1;
  }
  if (mode == "pointer" && argc == 12) {
    int v[8];
    for (int i = 0; i < 8; ++i) v[i] = std::atoi(argv[4 + i]);
    for (int i = 0; i < count; ++i) {
      const int* p = v + (i % 2) * 4;
      const unsigned long before = PixelAt(d, p[2], p[3]);
      const std::int64_t sent = NowUs();
      XTestFakeMotionEvent(d, -1, p[0], p[1], 0);
      XFlush(d);
      std::printf("%lld\n", WaitForChange(d, p[2], p[3], before, sent));
      std::fflush(stdout);
      std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    }
  } else if (mode == "keys" && argc == 8) {
    const std::string keys[2] = {argv[4], argv[5]};
    const int wx = std::atoi(argv[6]), wy = std::atoi(argv[7]);
    for (int i = 0; i < count; ++i) {
      const unsigned long before = PixelAt(d, wx, wy);
      const std::int64_t sent = NowUs();
      Key(d, keys[i % 2], true);
      XFlush(d);
      const long long latency = WaitForChange(d, wx, wy, before, sent);
      Key(d, keys[i % 2], false);
      XFlush(d);
      std::printf("%lld\n", latency);
      std::fflush(stdout);
      std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    }
  } else {
    XCloseDisplay(d);
    return Usage();
  }
  XCloseDisplay(d);
  return 0;
}

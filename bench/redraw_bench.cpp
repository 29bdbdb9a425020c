// SPDX-License-Identifier: MIT
// bench/redraw_bench.cpp — what the program and the host do for one frame, beside the limit
// set by memory bandwidth, a plain 64000-byte copy: a capture-loop redraw (the display
// rebuilt from the virtual screen, the box outlined, the size readout lettered), a menu
// cursor move, the display through the colour table into RGBA pixels, and the hosts' frames
// up to the window's pixels (platform/frontend's frame pipeline): whole screens scaled into
// a 960x720 frame, a capture pass's changed parts, the text cursor's cell.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/capture.h"
#include "app/lettering.h"
#include "app/menus.h"
#include "app/runica5.h"
#include "platform/core/display.h"
#include "platform/core/machine.h"
#include "platform/frontend/frame_pipeline.h"
#include "platform/screen/screen_image.h"
#include "vga/vidro2.h"

namespace {

void BM_Memcpy64000(benchmark::State& state) {
  std::vector<std::uint8_t> source(64000, 7), target(64000);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64000);
}

// The redraw of a pass whose position changed: Drawbox, then the readout in the corner
// away from the box. The box walks across the screen so that both corners are used.
void BM_CaptureRedraw(benchmark::State& state) {
  std::int16_t x = 0;
  const std::int16_t y = 50;
  for (auto _ : state) {
    Runica5::Drawbox(x, y);
    const std::string text = std::to_string(Runica5::XSize) + ":" + std::to_string(Runica5::Ysize);
    if (x < 160) {
      Vidro2::FillBox(280, 180, 310, 186, 0, Vidro2::VGA);
      Runica5::WriteText(280, 180, text, Vidro2::VGA);
    } else {
      Vidro2::FillBox(10, 180, 40, 186, 0, Vidro2::VGA);
      Runica5::WriteText(10, 180, text, Vidro2::VGA);
    }
    x = static_cast<std::int16_t>(x >= 300 ? 0 : x + 7);
    benchmark::ClobberMemory();
  }
}

// The cross cursor of the menus moving one pixel along the bar and back.
void BM_MenuCursorMove(benchmark::State& state) {
  Vidro2::flip(Vidro2::Vaddr, Vidro2::VGA);
  Runica5::ox = 2;
  Runica5::oy = 5;
  Runica5::old.fill(7);
  std::int16_t step = 1;
  for (auto _ : state) {
    if (Runica5::ox + step > 317 || Runica5::ox + step < 2) step = static_cast<std::int16_t>(-step);
    Runica5::x = static_cast<std::int16_t>(Runica5::ox + step);
    Runica5::y = 5;
    Runica5::Movecursor();
    benchmark::ClobberMemory();
  }
}

void BM_IndexedToRgba(benchmark::State& state) {
  Platform::ScreenImage::Image image;
  for (auto _ : state) {
    Platform::ScreenImage::Render(image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
}

// The hosts' frame up to the window's pixels, with the present itself left out (the real
// window is measured in bench/run.sh): the screen through the colour table or the text font
// into RGBA, scaled by the sharp table into a 960x720 frame.
struct Frame {
  Platform::FramePipeline::Frame frame;
  // Draws what changed since the last call; the whole screen the first time.
  void Update(bool blinkOn, bool cursorOn) {
    if (frame.Take({blinkOn, cursorOn})) frame.Draw(960, 720);
  }
  const std::uint32_t* Pixels() const { return frame.Pixels().data(); }
};

// The whole 320x200 screen, as after a mode set or a resize.
void BM_WholeGraphicsFrame(benchmark::State& state) {
  Frame frame;
  for (auto _ : state) {
    frame.frame.Invalidate();
    frame.Update(true, true);
    benchmark::DoNotOptimize(frame.Pixels());
  }
}

// The whole 720x400 text screen.
void BM_WholeTextFrame(benchmark::State& state) {
  Platform::Display::SetVideoMode(3);
  Frame frame;
  for (auto _ : state) {
    frame.frame.Invalidate();
    frame.Update(true, true);
    benchmark::DoNotOptimize(frame.Pixels());
  }
  Platform::Display::SetVideoMode(0x13);
  Vidro2::flip(Vidro2::Vaddr, Vidro2::VGA);
}

// A capture-loop pass after a pointer move: the redraw, then only its changed parts.
void BM_CaptureFrame(benchmark::State& state) {
  Frame frame;
  frame.Update(true, true);
  std::int16_t x = 0;
  for (auto _ : state) {
    Runica5::Drawbox(x, 50);
    x = static_cast<std::int16_t>(x >= 300 ? 0 : x + 7);
    frame.Update(true, true);
    benchmark::DoNotOptimize(frame.Pixels());
  }
}

// The text cursor's turn at the drive prompt: one cell.
void BM_CursorFrame(benchmark::State& state) {
  Platform::Display::SetVideoMode(3);
  Frame frame;
  frame.Update(true, true);
  bool on = false;
  for (auto _ : state) {
    frame.Update(true, on);
    on = !on;
    benchmark::DoNotOptimize(frame.Pixels());
  }
  Platform::Display::SetVideoMode(0x13);
  Vidro2::flip(Vidro2::Vaddr, Vidro2::VGA);
}

// Keeps each benchmark's time per iteration for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(bool colour) : ConsoleReporter(colour ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Time(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(BM_Memcpy64000);
BENCHMARK(BM_CaptureRedraw);
BENCHMARK(BM_MenuCursorMove);
BENCHMARK(BM_IndexedToRgba);
BENCHMARK(BM_WholeGraphicsFrame);
BENCHMARK(BM_WholeTextFrame);
BENCHMARK(BM_CaptureFrame);
BENCHMARK(BM_CursorFrame);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Setup reads SMALL.FON and PALLETTE.COL from the current folder.
  if (access("SMALL.FON", R_OK) != 0 && chdir(RUNICA_DEMO_DIR) != 0) {
    std::fprintf(stderr, "runica_redraw_bench: cannot find the demo folder %s\n", RUNICA_DEMO_DIR);
    return 1;
  }
  Platform::NullHost host;
  RatioReporter reporter(isatty(STDOUT_FILENO) != 0);
  const Platform::RunResult result = Platform::RunProgram(host, Platform::Config{}, [&] {
    Vidro2::Init();
    Runica5::Setup();
    // A busy picture in the virtual screen, as after LOAD CEL.
    for (std::size_t i = 0; i < Vidro2::VirScr->size(); ++i) (*Vidro2::VirScr)[i] = static_cast<std::uint8_t>(i * 7);
    benchmark::RunSpecifiedBenchmarks(&reporter);
  });
  if (result.runtimeError) {
    std::fprintf(stderr, "%s\n", result.errorMessage.c_str());
    return 1;
  }
  const double copy = reporter.Time("BM_Memcpy64000");
  const struct {
    const char* name;
    const char* what;
  } kRatios[] = {
      {"BM_CaptureRedraw", "capture-loop redraw"},
      {"BM_MenuCursorMove", "menu cursor move"},
      {"BM_IndexedToRgba", "frame through the colour table to RGBA"},
      {"BM_WholeGraphicsFrame", "whole mode 13h frame, scaled to 960x720"},
      {"BM_WholeTextFrame", "whole text frame, scaled to 960x720"},
      {"BM_CaptureFrame", "capture pass: redraw, changed parts scaled"},
      {"BM_CursorFrame", "cursor turn: one text cell scaled"},
  };
  if (copy > 0) {
    std::printf("\nEach beside one 64000-byte memcpy (%.0f ns):\n", copy);
    for (const auto& r : kRatios) {
      const double t = reporter.Time(r.name);
      if (t > 0) std::printf("  %-48s %10.0f ns  %8.2fx\n", r.what, t, t / copy);
    }
  }
  benchmark::Shutdown();
  return 0;
}

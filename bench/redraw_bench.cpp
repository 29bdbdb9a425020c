// bench/redraw_bench.cpp — one redraw of the capture loop (the display rebuilt from the
// virtual screen, the box outlined, the size readout lettered) beside a plain 64000-byte
// copy, and the host's conversion of a frame into window pixels.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/capture.h"
#include "app/lettering.h"
#include "app/runica5.h"
#include "platform/core/display.h"
#include "platform/core/machine.h"
#include "platform/core/screen_image.h"
#include "vga/vidro2.h"

namespace {

// A host that takes no time: the benchmarks never wait, beep or read input.
class QuietHost final : public Platform::Host {
 public:
  void MousePolled() override {}
  void KeyboardEmpty() override {}
  void KeyTested() override {}
  void Delay(std::uint32_t) override {}
  void Tone(std::uint32_t) override {}
  void ModeSet(std::uint8_t) override {}
  void PointerMoved(int, int) override {}
};

void BM_Memcpy64000(benchmark::State& state) {
  std::vector<std::uint8_t> source(64000, 7), target(64000);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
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

void BM_FrameToPixels(benchmark::State& state) {
  Platform::ScreenImage::Image image;
  for (auto _ : state) {
    Platform::ScreenImage::Render(image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
}

// Keeps each benchmark's time per iteration for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(bool colour) : ConsoleReporter(colour ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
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
BENCHMARK(BM_FrameToPixels);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Setup reads SMALL.FON and PALLETTE.COL from the current folder.
  if (access("SMALL.FON", R_OK) != 0 && chdir(RUNICA_DEMO_DIR) != 0) {
    std::fprintf(stderr, "runica_redraw_bench: cannot find the demo folder %s\n", RUNICA_DEMO_DIR);
    return 1;
  }
  QuietHost host;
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
  const double redraw = reporter.Time("BM_CaptureRedraw");
  if (copy > 0 && redraw > 0) {
    std::printf("capture-loop redraw / 64000-byte memcpy: %.2fx (goal: within 3x)\n", redraw / copy);
  }
  benchmark::Shutdown();
  return 0;
}

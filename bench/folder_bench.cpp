// SPDX-License-Identifier: MIT
// bench/folder_bench.cpp — a big folder of camera names sharing their first six characters
// (IMG_2023NNNNNN.jpg), 10^3, 10^4 and 10^5 of them: their short names alone, a listing
// through the DOS directory search as the browser reads it, and the look-up a SAVE of a new
// name makes. Each should grow with the count, not with its square.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/dos_files.h"
#include "platform/core/dos_search.h"
#include "platform/core/dos_names.h"

namespace {

namespace fs = std::filesystem;
namespace Dos = Platform::Dos;

std::string CameraName(long i) {
  char name[32];
  std::snprintf(name, sizeof name, "IMG_2023%06ld.jpg", i);
  return name;
}

// One folder a count, made once, removed at the end.
class Folders {
 public:
  ~Folders() {
    for (const auto& [count, path] : made_) {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  }
  const fs::path& Of(long count) {
    auto it = made_.find(count);
    if (it != made_.end()) return it->second;
    const fs::path path = fs::temp_directory_path() / ("runica-bench-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(count));
    fs::create_directories(path);
    for (long i = 0; i < count; ++i) {
      const int fd = ::open((path / CameraName(i)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) ::close(fd);
    }
    return made_.emplace(count, path).first->second;
  }

 private:
  std::map<long, fs::path> made_;
};
Folders folders;

void BM_ShortNamesOfCameraNames(benchmark::State& state) {
  std::vector<std::string> names;
  for (long i = 0; i < state.range(0); ++i) names.push_back(CameraName(i));
  for (auto _ : state) benchmark::DoNotOptimize(Platform::Dos::Names::ShortNames(names));
  state.SetComplexityN(state.range(0));
}

// FindFirst and FindNext over "*.*", as the browser's file pass reads a folder.
void BM_ListCameraFolder(benchmark::State& state) {
  const std::string dir = folders.Of(state.range(0)).string() + "/";
  for (auto _ : state) {
    long found = 0;
    Dos::SearchRec s;
    for (Dos::FindFirst(dir + "*.*", 47, s); Dos::DosError == 0; Dos::FindNext(s)) ++found;
    if (found != state.range(0)) state.SkipWithError("not every entry was found");
  }
  state.SetComplexityN(state.range(0));
}

// What SAVE asks of a new name before the question: does it exist (it does not).
void BM_SaveLookUpInCameraFolder(benchmark::State& state) {
  const std::string name = folders.Of(state.range(0)).string() + "/NEWFONT.FNT";
  for (auto _ : state) benchmark::DoNotOptimize(Dos::Exists(name));
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_ShortNamesOfCameraNames)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ListCameraFolder)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_SaveLookUpInCameraFolder)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();

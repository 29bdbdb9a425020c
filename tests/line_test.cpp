// SPDX-License-Identifier: MIT
// tests/line_test.cpp — the run-length slice line: the worked cases pixel for pixel, the
// properties every line has in every octant, and lines that reach off the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/host.h"
#include "platform/core/machine.h"
#include "platform/core/runtime.h"
#include "vga/vidro2.h"

namespace {

using namespace Vidro2;
using Pixel = std::pair<int, int>;   // (column, row)
using PixelSet = std::set<Pixel>;

using Platform::NullHost;

void OnPC(const std::function<void()>& body) {
  NullHost host;
  Platform::RunProgram(host, Platform::Config{}, [&] {
    Init();
    SetUpVirtual();
    SetMCGA();
    body();
  });
}

// Draws the line on a black buffer and gives the pixels it lit.
PixelSet Draw(int x, int y, int x1, int y1, std::uint16_t where) {
  cls(where, 0);
  line(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(x1),
       static_cast<std::uint16_t>(y1), 9, where);
  std::size_t available = 0;
  const std::uint8_t* screen = Platform::Runtime::Resolve(where, &available);
  static const std::uint8_t kBlackRow[320] = {};
  PixelSet lit;
  for (int row = 0; row < 200; ++row) {
    const std::uint8_t* bytes = screen + row * 320;
    if (std::memcmp(bytes, kBlackRow, sizeof kBlackRow) == 0) continue;
    for (int column = 0; column < 320; ++column)
      if (bytes[column] != 0) lit.insert({column, row});
  }
  return lit;
}

// A run of a flat line: columns `from` to `to` of one row; of a steep line: rows of one column.
struct Run {
  int at, from, to;
};
struct WorkedCase {
  int x, y, x1, y1;
  bool steep;
  std::vector<Run> runs;
};

PixelSet Expected(const WorkedCase& c) {
  PixelSet pixels;
  for (const Run& r : c.runs)
    for (int i = std::min(r.from, r.to); i <= std::max(r.from, r.to); ++i)
      pixels.insert(c.steep ? Pixel{r.at, i} : Pixel{i, r.at});
  return pixels;
}

TEST(Line, DrawsEachWorkedCasePixelForPixelOnBothBuffers) {
  const WorkedCase cases[] = {
      {0, 0, 10, 3, false, {{0, 0, 1}, {1, 2, 4}, {2, 5, 8}, {3, 9, 10}}},
      {10, 3, 0, 0, false, {{0, 0, 1}, {1, 2, 4}, {2, 5, 8}, {3, 9, 10}}},
      {10, 0, 0, 3, false, {{0, 10, 9}, {1, 8, 6}, {2, 5, 2}, {3, 1, 0}}},
      {0, 0, 8, 2, false, {{0, 0, 1}, {1, 2, 5}, {2, 6, 8}}},   // even whole step, no remainder
      {0, 0, 9, 2, false, {{0, 0, 2}, {1, 3, 6}, {2, 7, 9}}},
      {0, 0, 3, 10, true, {{0, 0, 1}, {1, 2, 4}, {2, 5, 8}, {3, 9, 10}}},
      {4, 0, 0, 4, false, {{0, 4, 4}, {1, 3, 3}, {2, 2, 2}, {3, 1, 1}, {4, 0, 0}}},
      {3, 7, 0, 7, false, {{7, 0, 3}}},
      {5, 5, 5, 5, false, {{5, 5, 5}}},
  };
  OnPC([&] {
    for (std::uint16_t where : {Vaddr, VGA})
      for (const WorkedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << "," << c.y << ")-(" << c.x1 << "," << c.y1 << ") on " << where);
        EXPECT_EQ(Draw(c.x, c.y, c.x1, c.y1, where), Expected(c));
      }
  });
}

// End points around a centre, in every octant and on every axis and diagonal, with run
// lengths that are odd, even, with and without a remainder.
std::vector<std::pair<Pixel, Pixel>> Endpoints() {
  std::vector<std::pair<Pixel, Pixel>> lines;
  for (int dx = -14; dx <= 14; ++dx)
    for (int dy = -11; dy <= 11; ++dy) lines.push_back({{100, 60}, {100 + dx, 60 + dy}});
  lines.push_back({{0, 0}, {319, 199}});
  lines.push_back({{319, 0}, {0, 199}});
  lines.push_back({{0, 199}, {319, 198}});
  lines.push_back({{7, 0}, {8, 199}});
  lines.push_back({{0, 0}, {319, 0}});
  lines.push_back({{319, 199}, {319, 0}});
  return lines;
}

TEST(Line, EveryLineHasOnePixelPerMajorStepBothEndsAndNoPreferredDirection) {
  OnPC([] {
    for (const auto& [a, b] : Endpoints()) {
      SCOPED_TRACE(testing::Message() << "(" << a.first << "," << a.second << ")-(" << b.first << "," << b.second << ")");
      const PixelSet pixels = Draw(a.first, a.second, b.first, b.second, Vaddr);
      const int dx = std::abs(b.first - a.first);
      const int dy = std::abs(b.second - a.second);
      ASSERT_EQ(pixels.size(), static_cast<std::size_t>(std::max(dx, dy) + 1));
      EXPECT_TRUE(pixels.count(a) && pixels.count(b));
      std::set<int> majors;
      for (const Pixel& p : pixels) majors.insert(dx >= dy ? p.first : p.second);
      EXPECT_EQ(majors.size(), pixels.size()) << "two pixels in one column or row";

      EXPECT_EQ(Draw(b.first, b.second, a.first, a.second, Vaddr), pixels) << "end points exchanged";

      PixelSet mirrored;
      for (const Pixel& p : pixels) mirrored.insert({319 - p.first, p.second});
      EXPECT_EQ(Draw(319 - a.first, a.second, 319 - b.first, b.second, Vaddr), mirrored) << "mirror image";
    }
  });
}

TEST(Line, TheFinalRunTakesTheSpareMiddlePixelOnlyForEvenWholeStepsWithoutRemainder) {
  struct Case { int x1, y1; std::size_t initial, final; };
  const Case cases[] = {
      {8, 2, 2, 3},     // whole step 4, remainder 0
      {12, 3, 2, 3},    // whole step 4, remainder 0
      {9, 2, 3, 3},     // whole step 4, remainder 1
      {6, 2, 2, 2},     // whole step 3, remainder 0
      {2, 8, 2, 3},     // steep, whole step 4, remainder 0
  };
  OnPC([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "(0,0)-(" << c.x1 << "," << c.y1 << ")");
      const PixelSet pixels = Draw(0, 0, c.x1, c.y1, Vaddr);
      const bool steep = c.y1 > c.x1;
      const int last = steep ? c.x1 : c.y1;
      std::size_t initial = 0, final = 0;
      for (const Pixel& p : pixels) {
        const int minor = steep ? p.first : p.second;
        initial += minor == 0;
        final += minor == last;
      }
      EXPECT_EQ(initial, c.initial);
      EXPECT_EQ(final, c.final);
    }
  });
}

TEST(Line, LinesReachingOffTheScreenDrawOnlyTheirOnScreenPart) {
  struct Case { int x, y, x1, y1; PixelSet expected; };
  PixelSet rightEdge, bottomEdge, diagonal;
  for (int x = 310; x <= 319; ++x) rightEdge.insert({x, 5});
  for (int y = 190; y <= 199; ++y) bottomEdge.insert({0, y});
  for (int i = 0; i < 10; ++i) diagonal.insert({310 + i, 190 + i});
  const Case cases[] = {
      {310, 5, 330, 5, rightEdge},     // no wrap into the next row
      {0, 190, 0, 250, bottomEdge},
      {310, 190, 400, 280, diagonal},
      {320, 0, 65535, 65535, {}},
      {400, 300, 500, 310, {}},
  };
  OnPC([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "(" << c.x << "," << c.y << ")-(" << c.x1 << "," << c.y1 << ")");
      EXPECT_EQ(Draw(c.x, c.y, c.x1, c.y1, Vaddr), c.expected);
    }
    // A steep line to far below the screen keeps the runs of the whole line: 167 pixels in
    // column 0, then column 1 from row 167 on.
    PixelSet steep;
    for (int y = 0; y < 200; ++y) steep.insert({y < 167 ? 0 : 1, y});
    EXPECT_EQ(Draw(0, 0, 3, 1000, Vaddr), steep);
  });
}

}  // namespace

// SPDX-License-Identifier: MIT
// tests/scripts/app_fixtures.h — what the application tests share: script snippets that
// work the menus as a user does, small picture and palette fixtures, and a model of the
// display to compare shots against pixel for pixel.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "convert/pictures/cel_file.h"
#include "support/script_run.h"

namespace AppFixtures {

using Bytes = std::vector<std::uint8_t>;

// ---- script snippets ------------------------------------------------------------------
// Each menu pass and each capture-loop pass reads the mouse once, and each read takes one
// step: a `move` is seen in its own pass, the `click` after it in the next.

// Where the four bar titles are pressed.
constexpr int kScreenTitle = 20, kPalletteTitle = 90, kLettersTitle = 160, kOtherTitle = 220;
// The rows of the drop-downs' bands, top band first.
constexpr int kBand1 = 13, kBand2 = 19, kBand3 = 25, kBand4 = 31, kBand5 = 37, kBand6 = 43;

inline std::string ClickAt(int x, int y) {
  return "move " + std::to_string(x) + " " + std::to_string(y) + "\nclick\n";
}
// From the capture loop: opens the bar with a press above the title, and the title's
// drop-down with a second press in the bar's first pass.
inline std::string OpenDropDown(int titleX) { return ClickAt(titleX, 3) + "click\n"; }
// From the capture loop: the entry at (titleX, row) of that title's drop-down.
inline std::string Choose(int titleX, int row) { return OpenDropDown(titleX) + ClickAt(titleX, row); }
// From the bar: leaves it (RETURN).
inline std::string LeaveBar() { return ClickAt(300, 3); }
// In the browser: Enter at the drive prompt (the current folder), then the entry `downs`
// rows below the first one. In a sub-folder the list starts with "." and "..".
inline std::string PickFile(int downs) {
  std::string s = "key enter\n";
  for (int i = 0; i < downs; ++i) s += "key down\n";
  return s + "key enter\n";
}
// From the capture loop, back in it afterwards: LOAD CEL of the entry `downs` rows down.
inline std::string LoadCel(int downs) { return Choose(kScreenTitle, kBand1) + PickFile(downs) + LeaveBar(); }
// From the capture loop, back in it afterwards: LOAD PAL of the entry `downs` rows down.
inline std::string LoadPal(int downs) { return Choose(kPalletteTitle, kBand1) + PickFile(downs) + LeaveBar(); }
// From the capture loop, back in it afterwards: SAVE under `name`.
inline std::string SaveAs(const std::string& name) {
  return Choose(kLettersTitle, kBand3) + "type " + name + "\nkey enter\n" + LeaveBar();
}
// From the capture loop: the box at (x, y), then `key` answered with `answer`.
inline std::string Capture(int x, int y, const std::string& key, const std::string& answer = "y") {
  return "move " + std::to_string(x) + " " + std::to_string(y) + "\nkey " + key + "\nkey " + answer + "\n";
}
inline std::string Repeat(const std::string& step, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += step + "\n";
  return s;
}

// ---- fixtures -------------------------------------------------------------------------

// A full-screen CEL whose pixel (x, y) is (x + 3y + seed) & 255, so that every captured
// byte tells where it came from.
inline Bytes GradientCel(int seed = 0, std::size_t size = Convert::kCelBytes) {
  Bytes b(size, 0);
  for (std::size_t k = Convert::kCelHeaderBytes; k < size && k < Convert::kCelBytes; ++k) {
    const int p = static_cast<int>(k - Convert::kCelHeaderBytes);
    b[k] = static_cast<std::uint8_t>((p % 320 + 3 * (p / 320) + seed) & 255);
  }
  return b;
}
inline std::uint8_t Gradient(int x, int y, int seed = 0) { return static_cast<std::uint8_t>((x + 3 * y + seed) & 255); }

// A 768-byte palette unlike the power-on one.
inline Bytes OddPalette() {
  Bytes b(768);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>((i * 7 + 5) % 64);
  return b;
}

inline bool LogHas(const TestSupport::ScriptResult& r, const std::string& line) {
  return std::find(r.log.begin(), r.log.end(), line) != r.log.end();
}
inline int LogCount(const TestSupport::ScriptResult& r, const std::string& line) {
  return static_cast<int>(std::count(r.log.begin(), r.log.end(), line));
}

// ---- a model of the display -----------------------------------------------------------

struct Canvas {
  Bytes px = Bytes(64000, 0);
  Bytes font;   // SMALL.FON as the program read it

  explicit Canvas(Bytes smallFon) : font(std::move(smallFon)) {}

  void Set(int x, int y, std::uint8_t c) {
    if (x >= 0 && x < 320 && y >= 0 && y < 200) px[static_cast<std::size_t>(y * 320 + x)] = c;
  }
  std::uint8_t At(int x, int y) const { return px[static_cast<std::size_t>(y * 320 + x)]; }
  void Fill(int x1, int y1, int x2, int y2, std::uint8_t c) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) Set(x, y, c);
  }
  void Ring(int x1, int y1, int x2, int y2, std::uint8_t c) {
    for (int x = x1; x <= x2; ++x) Set(x, y1, c), Set(x, y2, c);
    for (int y = y1; y <= y2; ++y) Set(x1, y, c), Set(x2, y, c);
  }
  void Picture(int seed = 0) {
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) Set(x, y, Gradient(x, y, seed));
  }
  // The menu font's lit cells in colour 50, character k (from 0) from X + 6k + 1 on.
  void Letter(int X, int Y, const std::string& text) {
    for (std::size_t k = 0; k < text.size(); ++k) {
      const int code = static_cast<unsigned char>(text[k]);
      if (code < 32 || code > 93) continue;
      for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
          if (font[static_cast<std::size_t>((code - 32) * 25 + i * 5 + j)] != 0)
            Set(X + static_cast<int>(6 * k) + i + 1, Y + j + 1, 50);
    }
  }
  void Bar(bool files) {
    Fill(0, 0, 319, 10, 7);
    Letter(5, 2, files ? "SCREEN     PALLETTE    LETTERS    FILES     RETURN"
                       : "SCREEN     PALLETTE    LETTERS    OTHER     RETURN");
    for (int x : {55, 130, 195, 255}) Fill(x, 0, x, 10, 128);
  }
  void Cross(int x, int y) {
    Set(x - 1, y, 64), Set(x, y, 64), Set(x + 1, y, 64), Set(x, y - 1, 64), Set(x, y + 1, 64);
  }
  void Readout(int boxX, const std::string& text) {
    const int fx = boxX < 160 ? 280 : 10;
    Fill(fx, 180, fx + 30, 186, 0);
    Letter(fx, 180, text);
  }
  // The capture loop's redraw: the picture (already in the canvas), the box, the readout.
  void Box(int x, int y, int w, int h) {
    Ring(x, y, x + w + 1, y + h + 1, 32);
    Readout(x, std::to_string(w) + ":" + std::to_string(h));
  }
  enum class Menu { Screen, Pallette, Letters, Other };
  void DropDown(Menu m) {
    auto rows = [&](int x1, int x2, std::initializer_list<int> ys) {
      for (int y : ys) Fill(x1, y, x2, y, 128);
    };
    switch (m) {
      case Menu::Screen:
        Fill(0, 11, 55, 46, 7);
        Fill(0, 16, 55, 34, 4);
        Letter(3, 10, "LOAD CEL"), Letter(3, 16, "LOAD GIF"), Letter(3, 22, "LOAD PCX");
        Letter(3, 28, "LOAD BMP"), Letter(3, 34, "CLR SCR"), Letter(3, 40, " RETURN");
        rows(0, 55, {10, 16, 22, 28, 34, 40});
        break;
      case Menu::Pallette:
        Fill(55, 11, 130, 28, 7);
        Letter(58, 10, " LOAD PAL"), Letter(58, 16, " OLD PAL "), Letter(58, 22, "  RETURN");
        rows(55, 130, {10, 16, 22});
        break;
      case Menu::Letters:
        Fill(130, 11, 195, 40, 7);
        Fill(130, 16, 195, 22, 4);
        Fill(130, 28, 195, 34, 4);
        Letter(133, 10, "   CLEAR"), Letter(133, 16, "   LOAD "), Letter(133, 22, "   SAVE ");
        Letter(133, 28, "   TEST"), Letter(133, 34, "  RETURN");
        rows(130, 195, {10, 16, 22, 28, 34});
        break;
      case Menu::Other:
        Fill(195, 11, 255, 28, 7);
        Letter(198, 16, "   QUIT "), Letter(198, 22, "  RETURN");
        rows(195, 255, {10, 16, 22});
        break;
    }
  }
};

// Compares a shot with the model over rows y1..y2 and names the first pixels that differ.
inline void ExpectRows(const TestSupport::VgaShot& shot, const Canvas& want, int y1 = 0, int y2 = 199) {
  ASSERT_EQ(shot.pixels.size(), 64000u) << "no mode-13h shot";
  int shown = 0, differing = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (shot.at(x, y) == want.At(x, y)) continue;
      ++differing;
      if (shown++ < 8) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(shot.at(x, y)) << ", expected "
                      << int(want.At(x, y));
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace AppFixtures

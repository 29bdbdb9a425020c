// SPDX-License-Identifier: MIT
// tests/acceptance_test.cpp — the acceptance scenarios: each tests/acceptance/NAME.script is a
// session a user works through runica-script; NAME.expect beside it says what the user must
// see and keep (screens, files, log, exit code). tests/acceptance/README.md describes both.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "convert/pictures/cel_file.h"
#include "support/script_run.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::ReadTextShot;
using TestSupport::ReadVgaShot;
using TestSupport::RunScript;
using TestSupport::ScratchDir;
using Bytes = std::vector<std::uint8_t>;

const fs::path kScenarios = fs::path(RUNICA_TESTS_DIR) / "acceptance";

using TestSupport::ReadText;

// Directory iteration has no set order, so the names are sorted to keep the tests in the same
// order from run to run.
std::vector<std::string> ScenarioNames() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kScenarios)) {
    if (e.path().extension() == ".script") names.push_back(e.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// One line of an expect file: its words, and the text after the first `fixed` words.
struct Directive {
  int line = 0;
  std::vector<std::string> words;
  // A free text in double quotes keeps its blanks at either end; the quotes are dropped.
  std::string Rest(std::size_t fixed) const {
    // A line with fewer words gives an empty text here, not an out-of-range access.
    std::string s = rest.size() > fixed ? rest[fixed] : std::string();
    // The size test keeps a lone quote as it is: it would otherwise count as both the opening and
    // the closing one.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return s;
  }
  std::vector<std::string> rest;   // rest[k]: the line after its first k words and one blank
};

std::vector<Directive> ReadExpect(const fs::path& p) {
  std::vector<Directive> out;
  std::istringstream in(ReadText(p));
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // A # starts a comment only in the first column; further in it is part of a word or of the
    // free text.
    if (text.empty() || text[0] == '#') continue;
    Directive d;
    d.line = number;
    std::istringstream words(text);
    for (std::string w; words >> w;) d.words.push_back(w);
    if (d.words.empty()) continue;
    // The free text of `text`, `lettered`, `log` and `stdout` keeps its inner and trailing blanks.
    std::size_t at = 0;
    // rest[0] is the whole line, which Check also uses to label failures.
    d.rest.push_back(text);
    for (std::size_t k = 0; k < d.words.size(); ++k) {
      // Each search starts behind the previous word, so a repeated word is found at its own place.
      // In "text s 3 3 hi" the second 3 is found at index 9, and rest[4] starts at index 11: "hi".
      // Only one blank is skipped, so further ones stay in the text.
      at = text.find(d.words[k], at) + d.words[k].size();
      d.rest.push_back(at < text.size() ? text.substr(at + 1) : std::string());
    }
    out.push_back(std::move(d));
  }
  return out;
}

// A missing word or one that is no number throws, which GoogleTest reports as a failure of the
// scenario.
int Number(const Directive& d, std::size_t k) { return std::stoi(d.words.at(k)); }

// The fixture files a scenario asks for, each from a fixed formula.
Bytes Given(const Directive& d) {
  const std::string& kind = d.words.at(2);
  if (kind == "palette") {
    const int seed = Number(d, 3);
    Bytes b(768);
    // Values stay in 0..63, the range of a VGA palette component. With seed 3, byte 0 is 3, byte
    // 12 is 63 and byte 13 wraps to 4.
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>((i * 5 + seed) % 64);
    return b;
  }
  if (kind == "cel") {
    const int seed = Number(d, 3);
    Bytes b(Convert::kCelBytes, 0);
    // The header stays zero. The pixel value grows by 1 per column and 3 per row and wraps at 256,
    // so a picture shifted by a pixel shows up: with seed 10, pixel (5, 2) is 5 + 6 + 10 = 21.
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) b[Convert::kCelHeaderBytes + y * 320 + x] = static_cast<std::uint8_t>((x + 3 * y + seed) & 255);
    return b;
  }
  if (kind == "bytes") return Bytes(static_cast<std::size_t>(Number(d, 3)), static_cast<std::uint8_t>(Number(d, 4)));
  // The failure is not fatal: the caller still writes an empty file and goes on.
  ADD_FAILURE() << "line " << d.line << ": unknown kind of file " << kind;
  return {};
}

// Every file under `root`, by its path relative to it.
std::map<std::string, Bytes> Files(const fs::path& root) {
  std::map<std::string, Bytes> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    const std::string s = ReadText(e.path());
    // The generic form separates folders with '/', so expect files name nested files that way.
    files[fs::relative(e.path(), root).generic_string()] = Bytes(s.begin(), s.end());
  }
  return files;
}

// "C:\..." naming a host folder, without a final backslash.
std::string DosPath(const fs::path& p) {
  std::string s = "C:";
  // An absolute host path begins with '/', which becomes the backslash after the drive: /tmp/x
  // gives C:\tmp\x.
  for (char c : fs::absolute(p).string()) s.push_back(c == '/' ? '\\' : c);
  return s;
}

std::string Substituted(std::string script, const std::string& run) {
  // The search starts over after each replacement, so `run` must not contain the marker itself, or
  // the loop would not end.
  for (std::size_t at; (at = script.find("@RUN@")) != std::string::npos;) script.replace(at, 5, run);
  return script;
}

using Store = std::array<std::array<std::array<std::uint8_t, 32>, 32>, 62>;   // [cell][column][row]

// Directives are split at blanks, so a blank can only be named by a word.
char CharOf(const std::string& word) { return word == "space" ? ' ' : word.at(0); }

// GoogleTest builds a new fixture for each scenario, so folder, snapshot and glyph store start
// afresh.
class Scenario : public ::testing::TestWithParam<std::string> {
 protected:
  ScratchDir dir;
  std::map<std::string, Bytes> before;   // the program's folder as the run found it
  TestSupport::ScriptResult result;
  Store store{};                         // the glyph store the captures should have built

  // A missing file is recorded as a failure and read as empty, so the caller needs no check of its
  // own for it.
  const Bytes& Before(const Directive& d, const std::string& name) {
    static const Bytes none;
    const auto it = before.find(name);
    if (it == before.end()) {
      ADD_FAILURE() << "line " << d.line << ": no file " << name << " before the run";
      return none;
    }
    return it->second;
  }
  std::uint8_t Pixel(const Directive& d, const std::string& cel, int x, int y) {
    const Bytes& b = Before(d, cel);
    // Pixels follow an 800-byte header, row by row: (2, 1) is at 800 + 320 + 2 = 1122. Places past
    // the end of the file read as 0.
    const std::size_t at = 800 + static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x);
    return at < b.size() ? b[at] : 0;
  }

  void Check(const Directive& d, std::map<std::string, Bytes>& fonts, std::vector<std::string>& log);
};

// A failed ASSERT leaves only this call; the test goes on with the next directive. The directives
// run in file order, which matters for `capture`, `clear` and `font`, since they share the glyph
// store.
void Scenario::Check(const Directive& d, std::map<std::string, Bytes>& fonts, std::vector<std::string>& log) {
  SCOPED_TRACE("expect line " + std::to_string(d.line) + ": " + d.rest[0]);
  const std::string& verb = d.words[0];
  // These lines were carried out before the run.
  if (verb == "given") return;
  if (verb == "exit") {
    EXPECT_EQ(result.exitCode, Number(d, 1)) << result.stderrText;
  } else if (verb == "log") {
    // Only collected here; the test compares the whole log once all directives are read.
    log.push_back(d.Rest(1));
  } else if (verb == "stdout") {
    EXPECT_NE(result.stdoutText.find(d.Rest(1)), std::string::npos) << result.stdoutText;
  } else if (verb == "picture") {
    const auto shot = ReadVgaShot(dir, d.words.at(1));
    // The size is checked first because the loops below index the pixels directly.
    ASSERT_EQ(shot.pixels.size(), 64000u) << "no mode-13h shot";
    // The rows are optional and inclusive; without them the whole picture is compared.
    const int y1 = d.words.size() > 3 ? Number(d, 3) : 0, y2 = d.words.size() > 4 ? Number(d, 4) : 199;
    // Every differing pixel is counted, but only the first five are reported one by one.
    int differing = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = 0; x < 320; ++x)
        if (shot.at(x, y) != Pixel(d, d.words.at(2), x, y) && differing++ < 5)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(shot.at(x, y));
    EXPECT_EQ(differing, 0);
  } else if (verb == "palette") {
    const auto shot = ReadVgaShot(dir, d.words.at(1));
    Bytes want = Before(d, d.words.at(2));
    // Only the low six bits of a component count on a VGA, so the file's bytes are cut to them
    // before comparing.
    for (auto& v : want) v &= 63;
    EXPECT_EQ(shot.palette, want);
  } else if (verb == "ring") {
    const auto shot = ReadVgaShot(dir, d.words.at(1));
    ASSERT_EQ(shot.pixels.size(), 64000u) << "no mode-13h shot";
    // The words give the frame's top left corner and the size of the area inside it, so the far
    // edge lies one past that area: a width of 8 from column 10 puts the edges in columns 10 and
    // 19.
    const int x1 = Number(d, 2), y1 = Number(d, 3), x2 = x1 + Number(d, 4) + 1, y2 = y1 + Number(d, 5) + 1;
    for (int x = x1; x <= x2; ++x) EXPECT_TRUE(shot.at(x, y1) == 32 && shot.at(x, y2) == 32) << "column " << x;
    for (int y = y1; y <= y2; ++y) EXPECT_TRUE(shot.at(x1, y) == 32 && shot.at(x2, y) == 32) << "row " << y;
  } else if (verb == "preview") {
    const auto shot = ReadVgaShot(dir, d.words.at(1));
    ASSERT_EQ(shot.pixels.size(), 64000u) << "no mode-13h shot";
    // The preview's frame has its corner at (140, 80). Index 0 and w + 1 or h + 1 are the frame;
    // the inside starts at 1, so screen pixel (141, 81) must show cel pixel (bx + 1, by + 1).
    const int bx = Number(d, 3), by = Number(d, 4), w = Number(d, 5), h = Number(d, 6);
    for (int i = 0; i <= w + 1; ++i)
      for (int j = 0; j <= h + 1; ++j) {
        const bool edge = i == 0 || j == 0 || i == w + 1 || j == h + 1;
        const std::uint8_t want = edge ? 32 : Pixel(d, d.words.at(2), bx + i, by + j);
        ASSERT_EQ(shot.at(140 + i, 80 + j), want) << "preview pixel (" << i << ", " << j << ")";
      }
  } else if (verb == "lettered") {
    const auto shot = ReadVgaShot(dir, d.words.at(1));
    ASSERT_EQ(shot.pixels.size(), 64000u) << "no mode-13h shot";
    const Bytes& font = Before(d, "SMALL.FON");
    // 62 characters of 5 x 5 bytes each.
    ASSERT_EQ(font.size(), 1550u);
    const int X = Number(d, 2), Y = Number(d, 3);
    const std::string text = d.Rest(4);
    int lit = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
      const int code = static_cast<unsigned char>(text[k]);
      // A character the font lacks is skipped but still takes up its place, as k counts on.
      if (code < 32 || code > 93) continue;
      for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
          // Glyphs are stored column by column: for 'A' (65), column 2, row 3 is byte 33 * 25 + 2
          // * 5 + 3 = 838.
          if (font[static_cast<std::size_t>((code - 32) * 25 + i * 5 + j)] == 0) continue;
          ++lit;
          // Letters are 6 pixels apart and begin one pixel right of and below (X, Y), so the
          // fourth starts at X + 19. Pixels beyond column 319 are not compared.
          const int px = X + 6 * static_cast<int>(k) + i + 1, py = Y + j + 1;
          if (px < 320) {
            ASSERT_EQ(shot.at(px, py), 50) << "letter " << k << " of \"" << text << "\"";
          }
        }
    }
    // A text without a single lit pixel would otherwise pass with nothing compared.
    EXPECT_GT(lit, 0);
  } else if (verb == "text") {
    const auto shot = ReadTextShot(dir, d.words.at(1));
    const int column = Number(d, 2), row = Number(d, 3);
    const std::string text = d.Rest(4);
    std::string seen;
    // Columns count from 1. A text running past column 80 is read short and so fails the
    // comparison.
    for (std::size_t k = 0; k < text.size() && column + static_cast<int>(k) <= 80; ++k)
      seen.push_back(shot.ch(column + static_cast<int>(k), row));
    EXPECT_EQ(seen, text) << "row " << row << ": " << shot.row(row);
  } else if (verb == "attr") {
    const auto shot = ReadTextShot(dir, d.words.at(1));
    const int column = Number(d, 2), row = Number(d, 3), count = Number(d, 4), attr = Number(d, 5);
    for (int c = column; c < column + count; ++c) EXPECT_EQ(shot.attr(c, row), attr) << "column " << c;
  } else if (verb == "capture") {
    const char c = CharOf(d.words.at(1));
    const int bx = Number(d, 3), by = Number(d, 4), w = Number(d, 5), h = Number(d, 6);
    // Only the w x h corner of the cell is overwritten; the rest keeps earlier captures. The
    // character must lie in 32..93 and the size within 32 x 32, the bounds of the store.
    for (int i = 1; i <= w; ++i)
      for (int j = 1; j <= h; ++j) store[c - 32][i - 1][j - 1] = Pixel(d, d.words.at(2), bx + i, by + j);
  } else if (verb == "clear") {
    store = Store{};
  } else if (verb == "font") {
    const int w = Number(d, 2), h = Number(d, 3);
    // The file holds the cells back to back, column by column, cut to w x h. At 8 x 10, column 2,
    // row 3 of 'A' is byte (33 * 8 + 1) * 10 + 2 = 2652. The store is copied as it stands now, so
    // later captures do not alter this expectation.
    Bytes want(static_cast<std::size_t>(62 * w * h));
    for (int c = 32; c <= 93; ++c)
      for (int i = 1; i <= w; ++i)
        for (int j = 1; j <= h; ++j)
          want[static_cast<std::size_t>(((c - 32) * w + (i - 1)) * h + (j - 1))] = store[c - 32][i - 1][j - 1];
    fonts[d.words.at(1)] = want;
  } else if (verb == "unchanged") {
    // Shares the map with `font`, so the file is compared at the end, and a later line for the
    // same name replaces this one.
    fonts[d.words.at(1)] = Before(d, d.words.at(1));
  } else if (verb == "folder") {
    // `folder SUB/ NAMES...` names the entries of a sub-folder.
    auto first = d.words.begin() + 1;
    fs::path folder = dir.path();
    if (first != d.words.end() && first->back() == '/') folder /= *first++;
    // Sets make the order irrelevant, but the match is exact: an entry too many fails as well as a
    // missing one.
    std::set<std::string> want(first, d.words.end()), seen;
    for (const auto& e : fs::directory_iterator(folder)) seen.insert(e.path().filename().string());
    EXPECT_EQ(seen, want);
  } else {
    ADD_FAILURE() << "unknown directive " << verb;
  }
}

TEST_P(Scenario, WorksAsTheExpectFileSays) {
  const std::string name = GetParam();
  const std::string run = DosPath(dir.path());
  auto expect = ReadExpect(kScenarios / (name + ".expect"));
  ASSERT_FALSE(expect.empty()) << "no " << name << ".expect";

  // Demo files come first so that a `given` line can replace one of them.
  dir.AddDemoFiles();
  for (const Directive& d : expect) {
    if (d.words[0] != "given") continue;
    const fs::path p = dir.path() / d.words.at(1);
    // For "SUB/" the parent path is SUB itself, so this line alone makes the folder.
    fs::create_directories(p.parent_path());
    if (d.words.size() == 2 && d.words[1].back() == '/') continue;   // a folder
    dir.Write(fs::relative(p, dir.path()).string(), Given(d));
  }
  // Taken after the given files and before the run, so Before and Pixel see what the program
  // started with.
  before = Files(dir.path());

  const std::string script = Substituted(ReadText(kScenarios / (name + ".script")), run);
  // Only the free texts are substituted; the single words stay as written.
  for (Directive& d : expect)
    for (std::string& r : d.rest) r = Substituted(r, run);
  // The demo files are already in place and part of the snapshot.
  result = RunScript(dir, script, {.demoFiles = false});

  std::map<std::string, Bytes> fonts;
  std::vector<std::string> log;
  for (const Directive& d : expect) Check(d, fonts, log);
  // A scenario without `log` lines leaves the log unchecked; with one, the entire log must match
  // in order.
  if (!log.empty()) {
    EXPECT_EQ(result.log, log);
  }
  for (const auto& [file, want] : fonts) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(dir.Has(file));
    const Bytes got = dir.Read(file);
    // Equal sizes make the index below valid for both.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) ASSERT_EQ(int(got[k]), int(want[k])) << "byte " << k;
  }
}

// GoogleTest takes only letters, digits and underscores in a name, and each must be unique, so two
// scenarios may not differ in punctuation alone.
std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string s = info.param;
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

// The list comes from the folder, so a new script becomes a test without a change here.
INSTANTIATE_TEST_SUITE_P(Acceptance, Scenario, ::testing::ValuesIn(ScenarioNames()), TestName);

}  // namespace

// SPDX-License-Identifier: MIT
// browser/newgtxt.cpp — text and framed boxes written straight into text display memory.
#include "browser/newgtxt.h"

#include <cstddef>
#include <cstdlib>

#include "mouse/newrat.h"
#include "platform/core/display.h"
#include "platform/core/runtime.h"

namespace NewGTxt {

// Draws text, single characters and framed boxes by storing character and attribute pairs in
// display memory. Every write ends in PutCell, reached through FastText for strings and DirecWrite
// for one character; DrawBox builds a box from calls to those two, inside a mouse-hiding pair of
// its own. The target is the segment in Scr_seg, which starts as the colour one, so Init has to
// run before the first write on a monochrome display.
std::uint16_t Scr_seg = Platform::Display::kColourTextSegment;

namespace {

// Each set holds a frame's characters in the order edge() asks for them: top left, top right,
// bottom left and bottom right corner, side, horizontal line, then the pieces before and after a
// title.
constexpr NTypes::BType NoBox = {32, 32, 32, 32, 32, 32, 32, 32};
constexpr NTypes::BType BBox1 = {218, 191, 192, 217, 179, 196, 180, 195};
constexpr NTypes::BType BBox2 = {201, 187, 200, 188, 186, 205, 185, 204};
constexpr NTypes::BType BBox3 = {176, 176, 176, 176, 176, 176, 176, 176};

NTypes::LngStr Cut(const std::string& S) { return S.substr(0, NTypes::kLngStrMax); }

// Writes one cell at column X, row Y. A column past 80 runs on into the next rows, as the
// rows lie one after the other in memory; column 0 and every cell before row 1 or past
// row 25 are not on the screen and are not written.
void PutCell(int X, int Y, std::uint8_t Ch, std::uint8_t Attr) {
  if (X < 1) return;
  // Column 81 of row 1 gives cell 80, the first of row 2; column 81 of row 25 gives cell 2000,
  // just past the end.
  const long cell = static_cast<long>(Y - 1) * Platform::Display::kTextColumns + (X - 1);
  if (cell < 0 || cell >= static_cast<long>(Platform::Display::kTextBytes / 2)) return;
  std::uint8_t* screen = Platform::Display::TextMemory(Scr_seg);
  if (screen == nullptr) return;
  screen[cell * 2] = Ch;
  screen[cell * 2 + 1] = Attr;
}

void ASMStuff(std::uint8_t X, std::uint8_t Y, std::uint8_t attr, const NTypes::LngStr& ASMSTR) {
  for (std::size_t k = 0; k < ASMSTR.size(); ++k)
    PutCell(X + static_cast<int>(k), Y, static_cast<std::uint8_t>(ASMSTR[k]), attr);
}

// A coordinate DrawBox works out must fit a byte.
std::uint8_t Checked(int value) {
  if (value < 0 || value > 255) Platform::Runtime::RunError(201);
  return static_cast<std::uint8_t>(value);
}

}  // namespace

void Init() {
  Scr_seg = Platform::Display::VideoModeByte() == 7 ? Platform::Display::kMonoTextSegment
                                                     : Platform::Display::kColourTextSegment;
}

void FastText(std::uint8_t X, std::uint8_t Y, const std::string& S, std::uint8_t Attr) {
  const NTypes::LngStr ASMSTR = Cut(S);
  NewRat::InvisibleRat();
  ASMStuff(X, Y, Attr, ASMSTR);
  NewRat::VisibleRat();
}

void DirecWrite(std::uint8_t X, std::uint8_t Y, char Ch, std::uint8_t Attr) {
  NewRat::InvisibleRat();
  PutCell(X, Y, static_cast<std::uint8_t>(Ch), Attr);
  NewRat::VisibleRat();
}

void DrawBox(std::uint8_t X, std::uint8_t Y, std::uint8_t X1, std::uint8_t Y1, char Ch, std::uint8_t Attr,
             std::uint8_t BkAttr, std::uint8_t BoxType, const std::string& Title, std::uint8_t TitleC) {
  const NTypes::LngStr T = Cut(Title);
  const int L = static_cast<int>(T.size());
  NewRat::InvisibleRat();

  NTypes::BType TempBox;
  switch (BoxType) {
    case 0: TempBox = NoBox; break;
    case 1: TempBox = BBox1; break;
    case 2: TempBox = BBox2; break;
    default: TempBox = BBox3; break;
  }
  auto edge = [&TempBox](int position) { return static_cast<char>(TempBox[position - 1]); };

  // With X 10, X1 15 and a title of 10 characters, TitleX is -7 and X1 becomes 25. A titled box
  // reaching past column 78 then slides left by the excess and keeps its width.
  if (L > 0) {
    const std::int16_t TitleX = static_cast<std::int16_t>(X1 - X - L - 2);
    if (TitleX < 0) X1 = Checked(X1 + std::abs(TitleX) + 3);
    if (X1 > 78) {
      X = Checked(X - (X1 - 78));
      X1 = 78;
    }
  }

  // The fill covers the frame's cells too, so it comes before the frame. The int counters let a
  // bound of 255 end the loops, where a byte would wrap to 0.
  for (int row = Y; row <= Y1; ++row)
    for (int column = X; column <= X1; ++column) DirecWrite(Checked(column), Checked(row), Ch, BkAttr);

  DirecWrite(X, Y, edge(1), Attr);
  DirecWrite(X1, Y, edge(2), Attr);
  DirecWrite(X, Y1, edge(3), Attr);
  DirecWrite(X1, Y1, edge(4), Attr);

  for (int column = X + 1; column <= X1 - 1; ++column) {
    if (L == 0) DirecWrite(Checked(column), Y, edge(6), Attr);
    DirecWrite(Checked(column), Y1, edge(6), Attr);
  }

  if (L > 0) {
    const int TitleX = Checked(X + 1 + (X1 - X - L) / 2);
    for (int column = X + 1; column <= TitleX - 2; ++column) DirecWrite(Checked(column), Y, edge(6), Attr);
    DirecWrite(Checked(TitleX - 1), Y, edge(7), Attr);
    DirecWrite(Checked(TitleX + L), Y, edge(8), Attr);
    for (int column = TitleX + L + 1; column <= X1 - 1; ++column) DirecWrite(Checked(column), Y, edge(6), Attr);
    FastText(static_cast<std::uint8_t>(TitleX), Y, T, TitleC);
  }

  for (int row = Y + 1; row <= Y1 - 1; ++row) {
    DirecWrite(X, Checked(row), edge(5), Attr);
    DirecWrite(X1, Checked(row), edge(5), Attr);
  }

  NewRat::VisibleRat();
}

}  // namespace NewGTxt

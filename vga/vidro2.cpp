// SPDX-License-Identifier: MIT
// vga/vidro2.cpp — the mode-13h graphics library: the virtual screen, the pixel, box, clear
// and copy primitives, the colour table and palette files, and full-screen CEL pictures.
#include "vga/vidro2.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/core/colour_table.h"
#include "platform/core/display.h"
#include "platform/core/dos_files.h"
#include "platform/core/runtime.h"

namespace Vidro2 {

namespace Runtime = Platform::Runtime;
namespace Dos = Platform::Dos;

ScreenTypePointer VirScr = nullptr;
std::uint16_t Vaddr = 0;
std::array<std::uint16_t, 200> putpi{};

namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr std::size_t kScreenBytes = 64000;

void MakeArray() {
  for (std::uint16_t Y = 0; Y < 200; ++Y) putpi[Y] = static_cast<std::uint16_t>(Y * 320);
}

// Only the display and the virtual screen are pixel buffers; a handle that names anything
// else, or a block too small to hold a whole screen, has no buffer to draw on.
std::uint8_t* ScreenBuffer(std::uint16_t where) {
  if (where != VGA && (where != Vaddr || Vaddr == 0)) return nullptr;
  std::size_t available = 0;
  std::uint8_t* bytes = Runtime::Resolve(where, &available);
  if (bytes == nullptr || available < kScreenBytes) return nullptr;
  return bytes;
}

// Working values of the line being drawn, set afresh by every call before use. They are
// wider than 16 bits so that end points anywhere in the 16-bit range give true distances.
std::int32_t adjup, adjdown, wholestep, xadvance;

// Runs are clipped to the screen: the parts of a line that lie off it are not drawn.
void Plot(std::uint8_t* screen, std::int32_t column, std::int32_t row, std::uint8_t colour) {
  if (column < 0 || column >= kScreenWidth || row < 0 || row >= kScreenHeight) return;
  screen[row * kScreenWidth + column] = colour;
}

// Columns `from` to `to`, in either order, of one row.
void RowRun(std::uint8_t* screen, std::int32_t row, std::int32_t from, std::int32_t to,
            std::uint8_t colour) {
  if (row < 0 || row >= kScreenHeight) return;
  const std::int32_t left = std::max(std::min(from, to), 0);
  const std::int32_t right = std::min(std::max(from, to), kScreenWidth - 1);
  if (left > right) return;
  std::memset(screen + row * kScreenWidth + left, colour, static_cast<std::size_t>(right - left + 1));
}

// Rows `top` to `bottom` of one column.
void ColumnRun(std::uint8_t* screen, std::int32_t column, std::int32_t top, std::int32_t bottom,
               std::uint8_t colour) {
  if (column < 0 || column >= kScreenWidth) return;
  top = std::max(top, 0);
  bottom = std::min(bottom, kScreenHeight - 1);
  for (std::int32_t row = top; row <= bottom; ++row) screen[row * kScreenWidth + column] = colour;
}

}  // namespace

void Init() { MakeArray(); }

void SetMCGA() { Platform::Display::SetVideoMode(0x13); }

void SetText() { Platform::Display::SetVideoMode(3); }

void SetUpVirtual() {
  void* block = Runtime::GetMem(kScreenBytes);
  VirScr = new (block) ScreenType;
  Vaddr = Runtime::SegmentOf(VirScr);
  VirScr->fill(0);
}

void ShutDown() { Runtime::FreeMem(VirScr, kScreenBytes); }

void cls(std::uint16_t where, std::uint8_t Col) {
  std::uint8_t* screen = ScreenBuffer(where);
  if (screen == nullptr) return;
  std::memset(screen, Col, kScreenBytes);
}

void flip(std::uint16_t source, std::uint16_t dest) {
  const std::uint8_t* from = ScreenBuffer(source);
  std::uint8_t* to = ScreenBuffer(dest);
  if (from == nullptr || to == nullptr) return;
  std::memmove(to, from, kScreenBytes);
}

void PutPixel(std::uint16_t X, std::uint16_t Y, std::uint8_t col, std::uint16_t where) {
  if (X >= kScreenWidth || Y >= kScreenHeight) return;
  std::uint8_t* screen = ScreenBuffer(where);
  if (screen == nullptr) return;
  screen[putpi[Y] + X] = col;
}

std::uint8_t getpixel(std::uint16_t X, std::uint16_t Y, std::uint16_t Where) {
  if (X >= kScreenWidth || Y >= kScreenHeight) return 0;
  const std::uint8_t* screen = ScreenBuffer(Where);
  if (screen == nullptr) return 0;
  const unsigned offset = (static_cast<unsigned>(Y) << 8) + (static_cast<unsigned>(Y) << 6) + X;
  return screen[offset];
}

void FillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t b,
             std::uint16_t where) {
  if (x1 > x2 || y1 > y2) return;
  const int left = std::max<int>(x1, 0);
  const int right = std::min<int>(x2, kScreenWidth - 1);
  const int top = std::max<int>(y1, 0);
  const int bottom = std::min<int>(y2, kScreenHeight - 1);
  if (left > right || top > bottom) return;
  std::uint8_t* screen = ScreenBuffer(where);
  if (screen == nullptr) return;

  std::size_t offset = static_cast<std::size_t>(top) * kScreenWidth + left;
  const std::size_t width = static_cast<std::size_t>(right - left + 1);
  int rows = bottom - top + 1;
  do {
    std::memset(screen + offset, b, width);
    offset += kScreenWidth;
    --rows;
  } while (rows != 0);
}

void PAL(std::uint8_t Col, std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  Platform::ColourTable::OutIndex(Col);
  Platform::ColourTable::OutData(R);
  Platform::ColourTable::OutData(G);
  Platform::ColourTable::OutData(B);
}

void LoadPal(const std::string& FileName) {
  std::array<std::uint8_t, sizeof(DACType)> record{};
  Dos::File f;
  Dos::Assign(f, FileName);
  Dos::Reset(f, static_cast<std::uint16_t>(record.size()), Dos::Access::Read);
  Dos::BlockRead(f, record, 1, nullptr);
  Dos::Close(f);

  DACType dac{};
  for (std::size_t I = 0; I < dac.size(); ++I) dac[I] = {record[I * 3], record[I * 3 + 1], record[I * 3 + 2]};
  for (int I = 0; I <= 255; ++I) {
    const DACEntry& e = dac[static_cast<std::size_t>(I)];
    PAL(static_cast<std::uint8_t>(I), e.R, e.G, e.B);
  }
}

void line(std::uint16_t x, std::uint16_t y, std::uint16_t x1, std::uint16_t y1, std::uint8_t colour,
          std::uint16_t Where) {
  std::uint8_t* screen = ScreenBuffer(Where);
  if (screen == nullptr) return;

  // Always draw downwards, from the upper end point.
  if (y > y1) {
    std::swap(x, x1);
    std::swap(y, y1);
  }
  const std::int32_t deltay = y1 - y;
  std::int32_t step = 1;
  std::int32_t deltax = x1 - x;
  if (x1 < x) {
    step = -1;
    deltax = x - x1;
  }

  if (deltax == 0) {
    ColumnRun(screen, x, y, y1, colour);
    return;
  }
  if (deltay == 0) {
    RowRun(screen, y, x, x1, colour);
    return;
  }
  if (deltax == deltay) {
    for (std::int32_t i = 0; i <= deltay; ++i) Plot(screen, x + i * step, y + i, colour);
    return;
  }

  // A flat line is laid down as one horizontal run per row, a steep one as one vertical
  // run per column; the error term decides which full runs get one pixel more.
  const bool flat = deltax > deltay;
  const std::int32_t major = flat ? deltax : deltay;
  const std::int32_t minor = flat ? deltay : deltax;
  if (!flat) xadvance = step;
  wholestep = major / minor;
  const std::int32_t remainder = major % minor;
  adjup = 2 * remainder;
  adjdown = 2 * minor;
  const bool even = (wholestep & 1) == 0;
  std::int32_t error = even ? remainder - 2 * minor : remainder - minor;
  const std::int32_t finalrun = wholestep / 2 + 1;
  // With an even whole step and no remainder the middle pixel could go to either end run;
  // it goes to the final one.
  const std::int32_t initialrun = (even && remainder == 0) ? finalrun - 1 : finalrun;

  std::int32_t column = x;
  std::int32_t row = y;
  auto run = [&](std::int32_t length) {
    if (flat) {
      RowRun(screen, row, column, column + (length - 1) * step, colour);
      column += length * step;
      ++row;
    } else {
      ColumnRun(screen, column, row, row + length - 1, colour);
      row += length;
      column += xadvance;
    }
  };

  run(initialrun);
  for (std::int32_t k = 1; k < minor; ++k) {
    std::int32_t length = wholestep;
    error += adjup;
    if (error > 0) {
      ++length;
      error -= adjdown;
    }
    run(length);
  }
  run(finalrun);
}

void LoadCEL(const std::string& FileName, std::span<std::uint8_t> ScrPtr) {
  constexpr std::uint16_t kHeaderBytes = 800;
  constexpr std::size_t kBlockBytes = 1024;
  std::array<std::uint8_t, kBlockBytes> Buf{};
  Dos::File Fil;
  Dos::Assign(Fil, FileName);
  Dos::Reset(Fil, 1, Dos::Access::Read);
  Dos::BlockRead(Fil, std::span<std::uint8_t>(Buf).first(kHeaderBytes), kHeaderBytes, nullptr);

  // The offset is wider than 16 bits so that a target of any size is filled in order; the
  // loop stops at the target's end, and whatever the file holds beyond it is not read.
  std::size_t Count = 0;
  std::uint16_t BlocksRead = 65535;
  while (!Dos::Eof(Fil) && BlocksRead != 0 && Count < ScrPtr.size()) {
    const std::size_t room = std::min(kBlockBytes, ScrPtr.size() - Count);
    Dos::BlockRead(Fil, ScrPtr.subspan(Count, room), static_cast<std::uint16_t>(room), &BlocksRead);
    Count += kBlockBytes;
  }
  Dos::Close(Fil);
}

}  // namespace Vidro2

// SPDX-License-Identifier: MIT
// tests/vidro2_test.cpp — the graphics library's buffers, pixels, boxes, clear and copy,
// the colour table, palette files and CEL pictures, on a freshly reset PC.
#include "vga/vidro2.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/colour_table.h"
#include "platform/core/display.h"
#include "platform/core/host.h"
#include "platform/core/machine.h"
#include "platform/core/runtime.h"
#include "support/script_run.h"

namespace {

namespace fs = std::filesystem;
namespace Runtime = Platform::Runtime;
using namespace Vidro2;

using Platform::NullHost;

// Runs `body` on a freshly reset PC in mode 13h, with the library started and the virtual
// screen set up.
Platform::RunResult OnPC(const std::function<void()>& body) {
  NullHost host;
  // An error that ends the program inside `body` comes back in the RunResult. The colour table can
  // still be read after the return, which the palette tests use to see what a failed load left
  // behind.
  return Platform::RunProgram(host, Platform::Config{}, [&] {
    Init();
    SetUpVirtual();
    SetMCGA();
    body();
  });
}

std::span<std::uint8_t> Bytes(std::uint16_t where) {
  // The span is a view of the PC's own memory and not a copy, so it shows later writes. Its length
  // is whatever Resolve reports from `where` on.
  std::size_t available = 0;
  std::uint8_t* bytes = Runtime::Resolve(where, &available);
  return {bytes, available};
}

std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed = 0) {
  std::vector<std::uint8_t> bytes(size);
  // Multiplying by the odd 13 makes the 256 bytes of a block all different, and i / 256 shifts
  // each block: byte 0 is 0 and byte 256 is 1. Data moved by a whole block, or a row read from the
  // wrong place, is thus noticed.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 256 + seed);
  return bytes;
}

TEST(Vidro2, ModuleStartFillsTheRowTableAndTheVirtualScreenStartsBlack) {
  OnPC([] {
    EXPECT_EQ(putpi[0], 0);
    // Entry y is the offset of row y, 320 * y, so the last row starts at 199 * 320 = 63680.
    EXPECT_EQ(putpi[1], 320);
    EXPECT_EQ(putpi[199], 63680);
    ASSERT_NE(VirScr, nullptr);
    // The handle Vaddr and the pointer VirScr must name the same memory, as the tests below write
    // through one and read through the other.
    EXPECT_EQ(Bytes(Vaddr).data(), VirScr->data());
    EXPECT_TRUE(std::all_of(VirScr->begin(), VirScr->end(), [](std::uint8_t b) { return b == 0; }));
  });
}

TEST(Vidro2, GetpixelReadsWhatEveryPrimitiveWroteOnEitherBuffer) {
  OnPC([] {
    for (std::uint16_t where : {VGA, Vaddr}) {
      SCOPED_TRACE(where);
      const std::span<std::uint8_t> bytes = Bytes(where);
      struct Point { std::uint16_t x, y; std::uint8_t col; };
      for (const Point p : {Point{0, 0, 1}, Point{319, 0, 2}, Point{0, 199, 3}, Point{319, 199, 4}, Point{160, 100, 255}}) {
        PutPixel(p.x, p.y, p.col, where);
        // The raw byte is checked beside getpixel: if PutPixel and getpixel shared the same wrong
        // offset, they would still agree with each other. The last corner is byte 199 * 320 + 319
        // = 63999.
        EXPECT_EQ(bytes[p.y * 320u + p.x], p.col);
        EXPECT_EQ(getpixel(p.x, p.y, where), p.col);
      }
      FillBox(10, 20, 12, 21, 7, where);
      // Both corners belong to the box, so column 12 is filled and column 13 is the first one
      // outside.
      EXPECT_EQ(getpixel(12, 21, where), 7);
      EXPECT_EQ(getpixel(13, 21, where), 0);
      line(30, 40, 35, 40, 9, where);
      EXPECT_EQ(getpixel(35, 40, where), 9);
      cls(where, 11);
      EXPECT_EQ(getpixel(319, 199, where), 11);
    }
  });
}

TEST(Vidro2, FillBoxColoursExactlyItsRectangleClippedToTheScreen) {
  struct Box { std::int16_t x1, y1, x2, y2; };
  const Box boxes[] = {
      {5, 6, 5, 6},          // one pixel
      {0, 0, 319, 10},       // the menu bar: 11 rows
      {0, 0, 319, 199},      // the whole screen, as cls
      {-5, -5, 400, 300},    // larger than the screen
      {300, 10, 330, 12},    // over the right edge: no wrap into the next row
      {-10, 198, 3, 250},    // over the left and bottom edges
      {320, 0, 400, 10},     // wholly off the screen
      {0, -20, 10, -1},
      {10, 10, 5, 5},        // corners out of order
      {5, 10, 10, 5},
  };
  OnPC([&] {
    for (const Box& b : boxes) {
      SCOPED_TRACE(testing::Message() << b.x1 << "," << b.y1 << " " << b.x2 << "," << b.y2);
      cls(Vaddr, 0);
      FillBox(b.x1, b.y1, b.x2, b.y2, 7, Vaddr);
      // Pixels are counted rather than asserted one by one, so a wrong box gives one failure and
      // not thousands.
      int wrong = 0;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
          // Corners out of order make this false for all pixels, so such a box must draw nothing;
          // it is not to be turned round. For {300, 10, 330, 12} it holds for columns 300 to 319
          // of three rows, 60 pixels.
          const bool inside = b.x1 <= x && x <= b.x2 && b.y1 <= y && y <= b.y2;
          // Counts both kinds of mistake: a pixel missing inside the box and a stray one outside
          // it.
          wrong += (getpixel(x, y, Vaddr) == 7) != inside;
        }
      EXPECT_EQ(wrong, 0);
    }
    FillBox(0, 0, 319, 10, 7, VGA);
    const std::span<std::uint8_t> display = Bytes(VGA);
    EXPECT_EQ(std::count(display.begin(), display.end(), 7), 11 * 320);
  });
}

TEST(Vidro2, ClsFillsAndFlipCopiesWholeBuffers) {
  OnPC([] {
    cls(Vaddr, 0x5A);
    EXPECT_EQ(std::count(VirScr->begin(), VirScr->end(), 0x5A), 64000);
    const std::span<std::uint8_t> display = Bytes(VGA);
    // Clearing the virtual screen must not reach the display.
    EXPECT_EQ(std::count(display.begin(), display.end(), 0), 64000);

    const std::vector<std::uint8_t> picture = Pattern(64000);
    std::copy(picture.begin(), picture.end(), VirScr->begin());
    flip(Vaddr, VGA);
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), display.begin()));
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), VirScr->begin()));
  });
}

TEST(Vidro2, PixelsOffTheScreenAreNeitherWrittenNorRead) {
  struct Point { std::uint16_t x, y; };
  // {320, 0} would be offset 320, the first pixel of row 1, if the column were not checked by
  // itself; {0, 200} is the first offset past the buffer. 65535 is what -1 becomes in 16 bits.
  const Point offScreen[] = {{320, 0}, {0, 200}, {320, 199}, {319, 200}, {65535, 0}, {65535, 65535}};
  OnPC([&] {
    for (const Point p : offScreen) PutPixel(p.x, p.y, 9, Vaddr);
    EXPECT_EQ(std::count(VirScr->begin(), VirScr->end(), 0), 64000);
    // The screen is filled with 9 first, so that a 0 from getpixel means the point was refused and
    // not that an empty pixel was read.
    cls(Vaddr, 9);
    for (const Point p : offScreen) EXPECT_EQ(getpixel(p.x, p.y, Vaddr), 0) << p.x << "," << p.y;
  });
}

TEST(Vidro2, HandlesThatNameNoScreenAreLeftAlone) {
  OnPC([] {
    const std::vector<std::uint8_t> picture = Pattern(64000, 3);
    std::copy(picture.begin(), picture.end(), Bytes(VGA).begin());
    // This block is real memory with a valid segment, but 512 bytes short of the 64000 a screen
    // takes, so a handle has to be judged by its size as well.
    auto* small = static_cast<std::uint8_t*>(Runtime::GetMem(63488));
    std::fill(small, small + 63488, 7);
    const std::span<std::uint8_t> text = Bytes(Platform::Display::kColourTextSegment);
    const std::vector<std::uint8_t> textBefore(text.begin(), text.end());

    for (std::uint16_t where : {std::uint16_t{0}, std::uint16_t{0x1234}, Platform::Display::kColourTextSegment,
                                Runtime::SegmentOf(small)}) {
      SCOPED_TRACE(where);
      cls(where, 9);
      PutPixel(0, 0, 9, where);
      FillBox(0, 0, 319, 199, 9, where);
      line(0, 0, 319, 199, 9, where);
      // The handle is tried as the target and then as the source; in the second case the picture
      // on the display must survive.
      flip(VGA, where);
      flip(where, VGA);
      EXPECT_EQ(getpixel(0, 0, where), 0);
    }
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), Bytes(VGA).begin()));
    EXPECT_EQ(std::count(small, small + 63488, 7), 63488);
    EXPECT_TRUE(std::equal(textBefore.begin(), textBefore.end(), text.begin()));
  });
}

TEST(Vidro2, PalSendsItsBytesUnchangedAndTheDacKeepsTheLowSixBits) {
  OnPC([] {
    PAL(5, 70, 63, 200);
    const auto& dac = Platform::ColourTable::Entries();
    // Entry 5 takes bytes 15 to 17, three for each colour. 70 is stored as 6 and 200 as 8, while
    // 63 fits as it is.
    EXPECT_EQ(dac[15], 70 & 63);
    EXPECT_EQ(dac[16], 63);
    EXPECT_EQ(dac[17], 200 & 63);
  });
}

// Palette and picture files lie in a scratch folder that is the current directory.
class Vidro2Files : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  // The current directory belongs to the whole process, so it is put back for the tests that
  // follow, and before dir_ is destroyed.
  void TearDown() override { fs::current_path(previous_); }
  // Write permission is taken away after the file has been written, so a loader that opened it for
  // writing as well would be refused.
  void ReadOnly(const std::string& name) const { ::chmod((dir_.path() / name).c_str(), 0444); }

  TestSupport::ScratchDir dir_;
  fs::path previous_;
};

TEST_F(Vidro2Files, LoadPalTakesTheFirst768BytesOrEndsWithError100) {
  struct Case { std::size_t size; int exitCode; };
  for (const Case c : {Case{767, 100}, Case{768, 0}, Case{769, 0}}) {
    SCOPED_TRACE(c.size);
    const std::vector<std::uint8_t> file = Pattern(c.size, 11);   // most bytes above 63
    dir_.Write("PAL.COL", file);
    // The file was written as PAL.COL: the name is found whatever its case.
    const Platform::RunResult result = OnPC([] { LoadPal("pal.col"); });
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.runtimeError, c.exitCode != 0);
    const auto& dac = Platform::ColourTable::Entries();
    for (std::size_t i = 0; i < 768; ++i) {
      // A file one byte short must change nothing: the whole power-on palette is still expected,
      // not 767 bytes of the new one.
      const std::uint8_t expected = c.exitCode == 0 ? file[i] & 63 : Platform::ColourTable::PowerOnPalette()[i];
      ASSERT_EQ(dac[i], expected) << "byte " << i;
    }
  }
}

TEST_F(Vidro2Files, LoadCELPutsFileByte800PlusKAtTargetByteK) {
  struct Case { std::size_t fileSize; std::size_t targetSize; int exitCode; std::size_t stored; };
  // The first 800 bytes are skipped, so `stored` is the smaller of fileSize - 800 and targetSize.
  // A file of exactly 800 bytes is valid and stores nothing; one byte less is an error.
  const Case cases[] = {
      {799, 64000, 100, 0},
      {800, 64000, 0, 0},
      {2300, 64000, 0, 1500},     // blocks of 1024 and 476 bytes
      {64800, 64000, 0, 64000},
      {66000, 64000, 0, 64000},   // longer than the target: the rest is not read
      {2300, 1000, 0, 1000},      // a target smaller than one block
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fileSize << " bytes into " << c.targetSize);
    const std::vector<std::uint8_t> file = Pattern(c.fileSize, 5);
    dir_.Write("PIC.CEL", file);
    // The 64 bytes after the target show a write past its end, and bytes inside it that the file
    // does not reach must keep 0xEE too.
    std::vector<std::uint8_t> memory(c.targetSize + 64, 0xEE);   // the target, then guard bytes
    const Platform::RunResult result =
        OnPC([&] { LoadCEL("Pic.cel", std::span<std::uint8_t>(memory).first(c.targetSize)); });
    EXPECT_EQ(result.exitCode, c.exitCode);
    for (std::size_t k = 0; k < memory.size(); ++k) {
      const std::uint8_t expected = k < c.stored ? file[800 + k] : 0xEE;
      ASSERT_EQ(memory[k], expected) << "target byte " << k;
    }
  }
}

TEST_F(Vidro2Files, AFullScreenPictureLandsInTheVirtualScreenRowByRow) {
  const std::vector<std::uint8_t> file = Pattern(64800, 9);
  dir_.Write("PIC.CEL", file);
  OnPC([&] {
    LoadCEL("PIC.CEL", *VirScr);
    // Pixel (x, y) is file byte 800 + 320 * y + x: the first row ends at 1119, the second starts
    // at 1120, and the last pixel is byte 64799.
    EXPECT_EQ(getpixel(0, 0, Vaddr), file[800]);
    EXPECT_EQ(getpixel(319, 0, Vaddr), file[1119]);
    EXPECT_EQ(getpixel(0, 1, Vaddr), file[1120]);
    EXPECT_EQ(getpixel(319, 199, Vaddr), file[64799]);
  });
}

TEST_F(Vidro2Files, ReadOnlyPalettesAndPicturesAreRead) {
  const std::vector<std::uint8_t> palette = Pattern(768, 1);
  const std::vector<std::uint8_t> picture = Pattern(64800, 2);
  dir_.Write("PAL.COL", palette);
  dir_.Write("PIC.CEL", picture);
  ReadOnly("PAL.COL");
  ReadOnly("PIC.CEL");
  const Platform::RunResult result = OnPC([&] {
    LoadPal("PAL.COL");
    LoadCEL("PIC.CEL", *VirScr);
    EXPECT_TRUE(std::equal(picture.begin() + 800, picture.end(), VirScr->begin()));
  });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Platform::ColourTable::Entries()[767], palette[767] & 63);
}

TEST_F(Vidro2Files, MissingFilesEndWithError2) {
  // Each load has a run of its own, as the error ends the program and a second call in the same
  // body would not be reached.
  EXPECT_EQ(OnPC([] { LoadPal("NONE.COL"); }).exitCode, 2);
  EXPECT_EQ(OnPC([] { LoadCEL("NONE.CEL", *VirScr); }).exitCode, 2);
}

}  // namespace

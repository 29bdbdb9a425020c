// SPDX-License-Identifier: MIT
// app/runica5.cpp — the editor state shared by the whole application, Setup and the
// start-up sequence.
#include "app/runica5.h"

#include <cstring>
#include <new>
#include <span>

#include "app/capture.h"
#include "browser/dirstuf.h"
#include "browser/newgtxt.h"
#include "browser/ntypes.h"
#include "mouse/moose.h"
#include "mouse/newrat.h"
#include "platform/core/dos_files.h"
#include "platform/core/keyboard.h"
#include "platform/core/runtime.h"
#include "platform/core/speaker.h"
#include "vga/vidro2.h"

namespace Runica5 {

namespace Dos = Platform::Dos;

// Defines the shared state and brings it to its starting values. StartUp clears the globals, runs
// the modules' Init steps and ends in Setup, which allocates the glyph store; Cell goes through
// Sp, so no glyph may be read or written before that. Main then hands over to the capture loop and
// does not come back.
static_assert(sizeof(Letters) == 25 && sizeof(SpType) == 1024 && sizeof(Woggle) == 63488);

std::array<Letters, 62> Font{};
std::int16_t XSize = 0;
std::int16_t Ysize = 0;
std::int16_t x = 0, y = 0, ox = 0, oy = 0;
std::array<std::uint8_t, 5> old{};
std::string PallFile;
Woggle* Sp = nullptr;
bool GlyphsUnsaved = false;

namespace {

constexpr std::uint16_t kFontBytes = 1550;
static_assert(sizeof(Font) == kFontBytes);

void ReadMenuFont() {
  std::array<std::uint8_t, kFontBytes> bytes{};
  Dos::File f;
  Dos::Assign(f, "Small.fon");
  Dos::Reset(f, 1, Dos::Access::Read);
  Dos::BlockRead(f, bytes, kFontBytes, nullptr);
  Dos::Close(f);
  // The file is 62 glyphs of 25 bytes, column by column: "A", code 65, is glyph 33 and starts at
  // byte 825.
  std::memcpy(Font.data(), bytes.data(), kFontBytes);
}

}  // namespace

char ReadYesNo() {
  char answer;
  do {
    answer = UpCase(Platform::Keyboard::ReadKey());
  } while (answer != 'Y' && answer != 'N');
  return answer;
}

void Beep() {
  Platform::Speaker::Sound(200);
  Platform::Speaker::Delay(200);
  Platform::Speaker::NoSound();
}

void Setup() {
  Vidro2::SetUpVirtual();
  // Woggle{} zeroes the cells; Quit gives the block back with the same size.
  Sp = ::new (Platform::Runtime::GetMem(sizeof(Woggle))) Woggle{};
  ReadMenuFont();
  // The mode set resets the colours, so the palette is loaded after it.
  Vidro2::SetMCGA();
  PallFile = "pallette.col";
  Vidro2::LoadPal(PallFile);
  Vidro2::cls(Vidro2::VGA, 0);
  Vidro2::cls(Vidro2::Vaddr, 0);
  XSize = 10;
  Ysize = 10;
}

void StartUp() {
  // Static state as a fresh program finds it; a test may run the program more than once in
  // one process.
  Font = {};
  XSize = Ysize = 0;
  x = y = ox = oy = 0;
  old = {};
  PallFile.clear();
  Sp = nullptr;
  GlyphsUnsaved = false;

  NewRat::Init();
  NTypes::Init();
  NewGTxt::Init();
  DirStuf::Init();
  Moose::Init();
  Vidro2::Init();
  Setup();
}

void Main() {
  StartUp();
  Wander_around();
}

}  // namespace Runica5

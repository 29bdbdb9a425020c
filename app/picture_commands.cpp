// SPDX-License-Identifier: MIT
// app/picture_commands.cpp — LOAD CEL and LOAD PAL: leave graphics mode, choose a file in
// the browser, check its size, take it over, and come back to mode 13h in PallFile's colours.
#include "app/picture_commands.h"

#include <array>
#include <cstdint>
#include <span>

#include "app/runica5.h"
#include "browser/dirstuf.h"
#include "platform/core/console.h"
#include "platform/core/dos_files.h"
#include "platform/core/keyboard.h"
#include "vga/vidro2.h"

namespace Runica5 {

namespace Console = Platform::Console;
namespace Dos = Platform::Dos;

namespace {

// Takes a picture or palette over only when its byte count is exactly right, after the user has
// picked it in text mode. GetCel and Getpallette both end in BackToGraphics, whether a file was
// taken, refused or not chosen, because setting the graphics mode again resets the colours.
// TakeCel fills only the virtual screen, which still has to be flipped to the display, and
// TakePallette stores only a name, which ReloadPalette then turns into colours.
constexpr std::int32_t kPictureBytes = 64800;
constexpr std::int32_t kPaletteBytes = 768;

std::int32_t MeasureFile(const std::string& pic) {
  Dos::File f2;
  Dos::Assign(f2, pic);
  // A record size of 1 makes FileSize count bytes.
  Dos::Reset(f2, 1, Dos::Access::Read);
  const std::int32_t size = Dos::FileSize(f2);
  Dos::Close(f2);
  return size;
}

void SizeMessage(std::int32_t size, const char* accepts) {
  Console::Write("File is ");
  Console::Write(static_cast<long>(size));
  Console::WriteLn(" bytes long.");
  Console::WriteLn(accepts);
  Console::WriteLn();
  Console::WriteLn();
  Console::Write("Hit any key to return to RUNICA ...");
  Platform::Keyboard::ReadKey();
}

void BackToGraphics() {
  Vidro2::SetMCGA();
  ReloadPalette(PallFile);
}

}  // namespace

bool ReloadPalette(const std::string& name) {
  std::array<std::uint8_t, kPaletteBytes> bytes{};
  int status;
  {
    Dos::UncheckedIO quiet;
    Dos::File f;
    Dos::Assign(f, name);
    Dos::Reset(f, kPaletteBytes, Dos::Access::Read);
    // One record of 768 bytes is the whole palette. The colour table is touched only after
    // IOResult reports success, so a failed read cannot leave it half set.
    Dos::BlockRead(f, bytes, 1, nullptr);
    Dos::Close(f);
    status = Dos::IOResult();
  }
  if (status != 0) return false;
  for (int i = 0; i < 256; ++i) {
    // Three bytes an entry: colour 5 comes from bytes 15, 16 and 17.
    Vidro2::PAL(static_cast<std::uint8_t>(i), bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]);
  }
  return true;
}

bool TakeCel(const std::string& pic, std::int32_t& size) {
  // size is set even when the file is refused, since SizeMessage prints it.
  size = MeasureFile(pic);
  if (size != kPictureBytes) return false;
  Vidro2::LoadCEL(pic, std::span<std::uint8_t>(*Vidro2::VirScr));
  return true;
}

bool TakePallette(const std::string& pic, std::int32_t& size) {
  size = MeasureFile(pic);
  if (size != kPaletteBytes) return false;
  PallFile = pic;
  return true;
}

void GetCel() {
  Vidro2::SetText();
  const std::string pic = DirStuf::Browse("*.cel");
  if (!pic.empty()) {
    Console::ClrScr();
    std::int32_t size = 0;
    if (!TakeCel(pic, size)) SizeMessage(size, "This program only accepts full screen CEL's (i.e. 64800 bytes long)");
  }
  BackToGraphics();
}

void Getpallette() {
  Vidro2::SetText();
  const std::string pic = DirStuf::Browse("*.*");
  if (!pic.empty()) {
    Console::ClrScr();
    std::int32_t size = 0;
    if (!TakePallette(pic, size)) {
      SizeMessage(size, "This program only accepts standard pallettes (i.e. 768 bytes long)");
    }
  }
  BackToGraphics();
}

}  // namespace Runica5

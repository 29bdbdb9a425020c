// SPDX-License-Identifier: MIT
// app/glyph_commands.cpp — CLEAR empties the glyph store; SAVE writes it, cut to the box
// size, as a headerless font file under a name typed on the graphics screen.
#include "app/glyph_commands.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "app/lettering.h"
#include "app/runica5.h"
#include "platform/core/dos_files.h"
#include "platform/core/keyboard.h"
#include "platform/core/speaker.h"
#include "vga/vidro2.h"

namespace Runica5 {

using Vidro2::Vaddr;
using Vidro2::VGA;
namespace Dos = Platform::Dos;
namespace Keyboard = Platform::Keyboard;
namespace Speaker = Platform::Speaker;

namespace {

constexpr std::size_t kNameMax = 255;
// The name field right of the prompt: character k of the name is lettered at
// x = 230 + 6k; 14 characters fill it up to the screen's right edge.
constexpr int kFieldLeft = 236;
constexpr std::size_t kFieldChars = 14;

// A long name shows as its last 14 characters, so the last one typed stays in view.
void ShowNameTail(const std::string& name) {
  Vidro2::FillBox(kFieldLeft, 2, 319, 7, 0, VGA);
  WriteText(kFieldLeft, 2, name.substr(name.size() - kFieldChars), VGA);
}

std::string ReadFontName() {
  std::int16_t curr = 0;
  std::string name;
  char ch3;
  do {
    ch3 = UpCase(Keyboard::ReadKey());
    const int code = static_cast<unsigned char>(ch3);
    if (code >= 32 && code <= 90) {
      if (name.size() < kNameMax) {
        curr = static_cast<std::int16_t>(curr + 1);
        name += ch3;
        if (name.size() <= kFieldChars) {
          WriteText(static_cast<std::int16_t>(230 + 6 * curr), 2, std::string(1, ch3), VGA);
        } else {
          ShowNameTail(name);
        }
      }
    } else if (code == 8 && curr > 0) {
      const bool wasLong = name.size() > kFieldChars;
      if (!wasLong) {
        Vidro2::FillBox(static_cast<std::int16_t>(230 + 6 * curr), 2,
                        static_cast<std::int16_t>(std::min(265 + 6 * curr, 319)), 7, 0, VGA);
      }
      curr = static_cast<std::int16_t>(curr - 1);
      name.pop_back();
      if (wasLong) ShowNameTail(name);
    }
  } while (ch3 != 13);
  return name;
}

// Why a font file could not be written, in the menu font's characters.
std::string Reason(int status) {
  switch (status) {
    case Dos::kFileNotFound: return "FILE NOT FOUND";
    case Dos::kPathNotFound: return "PATH NOT FOUND";
    case Dos::kTooManyOpenFiles: return "TOO MANY OPEN FILES";
    case Dos::kAccessDenied: return "ACCESS DENIED";
    case Dos::kWriteFailed: return "DISK FULL";
    default: return "ERROR " + std::to_string(status);
  }
}

// Writes the store as 62 x XSize columns of Ysize bytes; returns the DOS status, 0 when the
// file is complete. The file system layer keeps the old file until the new one is closed.
int WriteFontFile(const std::string& name) {
  Dos::UncheckedIO quiet;
  Dos::File f2;
  Dos::Assign(f2, name);
  Dos::Rewrite(f2, 1);
  const auto rows = static_cast<std::uint16_t>(Ysize);
  for (int loop2 = kFirstChar; loop2 <= kLastChar; ++loop2) {
    const SpType& cell = Cell(static_cast<char>(loop2));
    for (int loop1 = 1; loop1 <= XSize; ++loop1) {
      Dos::BlockWrite(f2, std::span<const std::uint8_t>(cell[loop1 - 1].data(), rows), rows, nullptr);
    }
  }
  Dos::Close(f2);
  return Dos::IOResult();
}

}  // namespace

void ClearFont() {
  Vidro2::cls(VGA, 0);
  WriteText(5, 2, "ARE YOU SURE YOU WISH TO CLEAR THE FONT? (Y/N)", VGA);
  const char ch3 = ReadYesNo();
  if (ch3 == 'Y') {
    WriteText(20, 2, "CLEARING FONT ...", VGA);
    *Sp = Woggle{};
    GlyphsUnsaved = false;
    Beep();
  }
  Vidro2::flip(Vaddr, VGA);
}

void Save_the_font() {
  Vidro2::cls(VGA, 0);
  WriteText(5, 2, "WHAT WOULD YOU LIKE TO CALL THE FONT :", VGA);
  const std::string name = ReadFontName();
  if (name.empty()) return;
  if (Exist(name)) {
    WriteText(5, 20, "FILE EXISTS. REPLACE? (Y/N)", VGA);
    if (ReadYesNo() == 'N') return;
  }
  const int status = WriteFontFile(name);
  if (status == 0) {
    GlyphsUnsaved = false;
    WriteText(5, 100, "FILE HAS BEEN WRITTEN TO DISK", VGA);
  } else {
    WriteText(5, 100, "FILE NOT WRITTEN", VGA);
    WriteText(5, 110, Reason(status), VGA);
  }
  Beep();
  Speaker::Delay(1500);
}

// Any regular file of that name counts, also one this user may not read, and so does a
// link that leads nowhere: SAVE asks before it replaces either.
bool Exist(const std::string& FileName) {
  if (FileName.empty()) return false;
  return Dos::Exists(FileName);
}

}  // namespace Runica5

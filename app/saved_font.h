// SPDX-License-Identifier: MIT
// app/saved_font.h — starting with a font saved earlier (the hosts' --font FILE [--size WxH])
// and with a picture and its palette (runica PICTURE): the font file is checked and read
// before the program starts, then the glyph store is filled from it and the capture box set
// to its size; the picture and palette are taken as LOAD CEL and LOAD PAL take them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Runica5 {

struct SavedFont {
  std::vector<std::uint8_t> bytes;   // 62 x width x height, as SAVE writes them
  int width = 0;
  int height = 0;
  std::string path;                  // the host path it was read from
};

// "WxH" with W and H from 2 to 31 each (the box sizes); false for anything else.
bool ParseBoxSize(std::string_view text, int& width, int& height);

// Reads the font file at host path `path`, saved at the box size `size` ("WxH"). Where no
// file has that exact name, the entry of its folder whose name is the last part of `path`
// without regard to case is taken, as the browser matches names (of several such, the first
// in byte order: Platform::StateRecord::MatchingName). An empty `size` takes the one box size the file's length fits. False, with
// one line for the user in `error`, when the size is not a box size, the file is missing,
// unreadable or not exactly 62 x W x H bytes (the line then names the sizes that would
// fit), or no size was given and several fit (the line lists them).
bool ReadSavedFont(const std::string& path, std::string_view size, SavedFont& font, std::string& error);

// A start that takes up earlier work: the font, and the picture and palette to show it
// with (DOS paths, empty for none).
struct Resumed {
  SavedFont font;
  std::string picture, palette;
  std::string found;   // where the font or its size came from, when the record gave them
};

// --font PATH [--size WxH]: ReadSavedFont of the file Platform::StateRecord::FindFont finds
// (PATH in any case, or where there is none, the font of that name saved last); where the
// record knows the file, its recorded size stands in for a missing `size`, its recorded
// picture and palette are taken where they still are, and `found` says so.
bool ResumeFont(const std::string& path, std::string_view size, Resumed& resumed, std::string& error);
// --last: the font recorded last, at its recorded size, with its picture and palette where
// they still are. False when none is recorded, or its file is gone or no longer fits the
// size: `error` is then empty, or says what became of the file.
bool ResumeLast(Resumed& resumed, std::string& error);

// The whole program, started with `font` in the glyph store (each cell's top left W x H)
// and the box at its size; nothing counts as unsaved.
void MainWithFont(const SavedFont& font);

// The whole program, started as though the user had chosen `palette` with LOAD PAL and then
// `picture` with LOAD CEL (DOS paths; either may be empty), and, where `font` is given, with
// it as MainWithFont starts: the picture shown in its colours, PallFile naming the palette,
// the bar closed, capturing. A file of the wrong size is left out, without a message.
void MainWithPicture(const SavedFont* font, const std::string& picture, const std::string& palette);

}  // namespace Runica5

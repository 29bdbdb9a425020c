// SPDX-License-Identifier: MIT
// programs/start_entry.h — what joins the program and the converter to the start options,
// for every program that runs Runica: the font taken up again (--font, --last), the picture
// written where Runica runs (PICTURE), and the entry of the program that starts with them.
#pragma once
#include <functional>
#include <string>

#include "app/saved_font.h"
#include "platform/core/fit_names.h"
#include "platform/frontend/start_options.h"

namespace StartEntry {

// What a run of the program starts with: a font taken up again, and the picture and
// palette shown (DOS names, empty for none).
struct Start {
  Runica5::Resumed resumed;
  bool withFont = false;
  std::string gimpPalette;  // the GIMP palette WritePicture wrote beside the palette; empty for none
};

// What the user is told of a start that goes ahead; each empty when there is nothing to say.
struct Notes {
  std::string fontNotTaken;   // why the font saved last is not taken (--last)
  std::string fontFound;      // where the font of --font or its size came from, from the record
  std::string shown;          // "PICTURE is shown as NAME.CEL with NAME.COL (how)"
};

// Readies the start `options` ask for, in the current folder: takes up the font, then
// converts PICTURE into NAME.CEL and NAME.COL there. Returns the refusal that ends the
// start, "" when it goes ahead.
std::string Prepare(const Platform::Start::Options& options, Start& start, Notes& notes);

// Converts the picture at `path` into NAME.CEL and NAME.COL (and NAME.gpl, but for a CEL)
// in `folder` and makes them what
// `start` shows. Returns the refusal, "" when written; `how` then says what the conversion did.
std::string WritePicture(const std::string& path, Platform::Fit fit, bool dither, const std::string& folder,
                         Start& start, std::string& how);

// The whole program for `start`: MainWithPicture where a picture is shown, MainWithFont
// where a font alone is taken up, else Main.
std::function<void()> Program(const Start& start);

}  // namespace StartEntry

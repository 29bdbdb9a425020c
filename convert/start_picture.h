// SPDX-License-Identifier: MIT
// convert/start_picture.h — a picture handed to Runica at its start (on the command line, or
// dropped on the web page): its DOS names NAME.CEL and NAME.COL, and the two files written
// into the folder Runica runs in, converted as `runica-convert picture` converts it.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "convert/pictures/picture_fit.h"

namespace Convert {

// The NAME of NAME.CEL and NAME.COL for a picture file: its base name without the
// extension, upper-cased, reduced to DOS characters and cut to 8 ("my letters.png" gives
// "MYLETTER"); "PICTURE" when no character is left.
std::string StartPictureStem(std::string_view pictureFileName);

// `stem` itself, or where `holdsSomethingElse(name)` says that NAME.CEL, NAME.COL or
// NAME.gpl already holds something else, the stem with its last character a digit ("LETTER2" ... "LETTER9",
// then "LETTE10" ...). Empty when every name up to 9999 is taken.
std::string FreeStartPictureStem(const std::string& stem, const std::function<bool(const std::string&)>& holdsSomethingElse);

struct StartPicture {
  std::string celName, paletteName;   // "LETTERS.CEL", "LETTERS.COL": names within the folder
  std::string gimpPaletteName;        // "LETTERS.gpl" beside them; empty for a CEL, which has none
  std::string how;                    // what the conversion did, for the user
};

// Converts `picturePath` (any picture `picture` takes, fitted and dithered as it says; a
// .CEL taken as it is, with the palette of its header) and writes NAME.CEL and NAME.COL
// into `folder`, and beside them (but for a CEL) NAME.gpl, the palette in the picture's own
// 8-bit colours for other programs: all or none; a NAME whose files already hold exactly these bytes is
// used again without writing. Throws Convert::Error when the picture is refused or the
// files cannot be written.
StartPicture WriteStartPicture(const std::string& picturePath, Fit fit, bool dither, const std::string& folder);

}  // namespace Convert

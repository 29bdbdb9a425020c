// SPDX-License-Identifier: MIT
// convert/fonts/ttf_face.h — a Runica font file as the TrueType writer's face: every glyph as
// wide as the box, its indices' colours from a palette, the baseline at the bottom.
#pragma once
#include <cstdint>
#include <string>

#include "convert/convert_files.h"
#include "convert/fonts/font_file.h"
#include "convert/fonts/ttf_writer.h"

namespace Convert {

struct TrueTypeOptions {
  std::string family, copyright;  // the name table's family (UTF-8) and copyright notice
  Palette palette{};              // the colours the font's indices stand for
  TrueTypeFace::Layers layers = TrueTypeFace::Layers::Auto;
  std::int64_t created = 0;  // seconds since 1970, for the head table's dates
};

// Glyph k of `font` as the face's glyph of code font.Code(k): its pixels not of the
// background as ink (one ink colour an index), advance the box width, ascent the box height.
TrueTypeFace FaceOfFontFile(const FontFile& font, const TrueTypeOptions& options);

}  // namespace Convert

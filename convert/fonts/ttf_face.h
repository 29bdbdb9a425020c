// SPDX-License-Identifier: MIT
// convert/fonts/ttf_face.h — a font as the TrueType writer's face: its glyphs' drawn columns as
// ink, numbered by the ink colours they use, their advances, and the font's ascent.
#pragma once
#include <cstdint>
#include <string>

#include "convert/fonts/font_model.h"
#include "convert/fonts/ttf_writer.h"

namespace Convert {

struct TrueTypeOptions {
  std::string family, copyright;  // the name table's family (UTF-8) and copyright notice
  TrueTypeFace::Layers layers = TrueTypeFace::Layers::Auto;
  std::int64_t created = 0;  // seconds since 1970, for the head table's dates
};

TrueTypeFace FaceOfFont(const FontModel& font, const TrueTypeOptions& options);

}  // namespace Convert

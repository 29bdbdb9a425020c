// SPDX-License-Identifier: MIT
// convert/fonts/bdf_writer.cpp — BDF 2.1 text: the header and properties, then one STARTCHAR a glyph.
#include "convert/fonts/bdf_writer.h"

#include <algorithm>
#include <cstdio>

namespace Convert {

namespace {

// X font names are dash-separated fields; these characters would break them or the quoting.
std::string XlfdField(const std::string& name) {
  std::string field;
  for (const char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
                       c == '_' || c == '.' || c == '+';
    // Replacement goes byte by byte, so a dash gives one "_" and a two-byte UTF-8 letter gives
    // two. Only an empty name falls back to the default below.
    field += plain ? c : '_';
  }
  return field.empty() ? "Runica" : field;
}

// Upper-case hex padded with zeros to at least `digits`: 0x41 with 4 gives 0041, and a larger code
// such as 0x1F600 keeps its five digits.
std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

}  // namespace

std::string BdfFont(const FontModel& font, const std::string& family) {
  const std::string name = XlfdField(family);
  const int h = font.height, descent = font.height - font.ascent;
  const std::string pixels = std::to_string(h), decipoints = std::to_string(h * 10);
  long advances = 0;
  for (const FontGlyph& glyph : font.glyphs) advances += glyph.advance;
  const long count = static_cast<long>(font.glyphs.size());
  // The mean advance in tenths of a pixel, rounded to nearest by adding half the count: advances
  // 8, 8 and 9 give (250 + 1) / 3 = 83. A count of 0 must not reach the division.
  const std::string average = std::to_string(count == 0 ? 0 : (advances * 10 + count / 2) / count);
  const std::string spacing = font.proportional ? "P" : "C";
  // The space stands in for characters the font lacks; without one, the first glyph does.
  const std::string defaultChar = std::to_string(font.Find(kSpace) != nullptr ? kSpace : font.glyphs.front().code);
  // Starting at 1 keeps the bounding box from having no width when every glyph is empty.
  int widest = 1;
  for (const FontGlyph& glyph : font.glyphs) widest = std::max(widest, glyph.width);

  std::string bdf = "STARTFONT 2.1\n";
  bdf += "FONT -Runica-" + name + "-Medium-R-Normal--" + pixels + "-" + decipoints + "-72-72-" + spacing + "-" +
         average + "-ISO10646-1\n";
  bdf += "SIZE " + pixels + " 72 72\n";
  // The box starts `descent` rows below the baseline, hence the minus sign: 16 rows with an ascent
  // of 12 give a y offset of -4.
  bdf += "FONTBOUNDINGBOX " + std::to_string(widest) + " " + pixels + " 0 " + std::to_string(-descent) + "\n";
  const std::string properties[] = {
      "FOUNDRY \"Runica\"",
      "FAMILY_NAME \"" + name + "\"",
      "WEIGHT_NAME \"Medium\"",
      "SLANT \"R\"",
      "SETWIDTH_NAME \"Normal\"",
      "ADD_STYLE_NAME \"\"",
      "PIXEL_SIZE " + pixels,
      "POINT_SIZE " + decipoints,
      "RESOLUTION_X 72",
      "RESOLUTION_Y 72",
      "SPACING \"" + spacing + "\"",
      "AVERAGE_WIDTH " + average,
      "CHARSET_REGISTRY \"ISO10646\"",
      "CHARSET_ENCODING \"1\"",
      "FONT_ASCENT " + std::to_string(font.ascent),
      "FONT_DESCENT " + std::to_string(descent),
      "DEFAULT_CHAR " + defaultChar,
  };
  // Counted from the array, so the number stays right when a property is added or removed.
  bdf += "STARTPROPERTIES " + std::to_string(std::size(properties)) + "\n";
  for (const auto& property : properties) bdf += property + "\n";
  bdf += "ENDPROPERTIES\n";

  bdf += "CHARS " + std::to_string(font.glyphs.size()) + "\n";
  for (const FontGlyph& glyph : font.glyphs) {
    const auto code = static_cast<unsigned>(glyph.code);
    bdf += "STARTCHAR U+" + Hex(code, 4) + "\n";
    bdf += "ENCODING " + std::to_string(code) + "\n";
    // At 72 dpi a point is a pixel: the scalable width is the advance in thousandths of the size.
    bdf += "SWIDTH " + std::to_string((glyph.advance * 1000 + h / 2) / h) + " 0\n";
    bdf += "DWIDTH " + std::to_string(glyph.advance) + " 0\n";
    // A glyph with no columns to draw (a proportional space) is an empty box at the origin.
    const int rows = glyph.width == 0 ? 0 : h;
    bdf += "BBX " + std::to_string(glyph.width) + " " + std::to_string(rows) + " 0 " +
           std::to_string(rows == 0 ? 0 : -descent) + "\n";
    bdf += "BITMAP\n";
    // An empty glyph has 0 rows, so its BITMAP line is followed directly by ENDCHAR.
    for (int row = 0; row < rows; ++row) {
      // Two digits a byte keep leading zeros, so the rows of a glyph all have the same length.
      for (int b = 0; b < font.RowBytes(glyph); ++b) bdf += Hex(font.RowByte(glyph, row, b), 2);
      bdf += "\n";
    }
    bdf += "ENDCHAR\n";
  }
  bdf += "ENDFONT\n";
  return bdf;
}

}  // namespace Convert

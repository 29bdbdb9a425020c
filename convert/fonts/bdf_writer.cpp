// SPDX-License-Identifier: MIT
// convert/fonts/bdf_writer.cpp — BDF 2.1 text: the header and properties, then one STARTCHAR a glyph.
#include "convert/fonts/bdf_writer.h"

#include <cstdio>

namespace Convert {

namespace {

// X font names are dash-separated fields; these characters would break them or the quoting.
std::string XlfdField(const std::string& name) {
  std::string field;
  for (const char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
                       c == '_' || c == '.' || c == '+';
    field += plain ? c : '_';
  }
  return field.empty() ? "Runica" : field;
}

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

}  // namespace

std::string BdfFont(const FontFile& font, const std::string& family) {
  const std::string name = XlfdField(family);
  const int w = font.width, h = font.height;
  const std::string pixels = std::to_string(h), decipoints = std::to_string(h * 10);
  const std::string average = std::to_string(w * 10);
  const int last = font.Code(kGlyphCount - 1);
  const int defaultChar = font.first <= 32 && 32 <= last ? 32 : font.first;

  std::string bdf = "STARTFONT 2.1\n";
  bdf += "FONT -Runica-" + name + "-Medium-R-Normal--" + pixels + "-" + decipoints + "-72-72-C-" + average +
         "-ISO10646-1\n";
  bdf += "SIZE " + pixels + " 72 72\n";
  bdf += "FONTBOUNDINGBOX " + std::to_string(w) + " " + pixels + " 0 0\n";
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
      "SPACING \"C\"",
      "AVERAGE_WIDTH " + average,
      "CHARSET_REGISTRY \"ISO10646\"",
      "CHARSET_ENCODING \"1\"",
      "FONT_ASCENT " + pixels,
      "FONT_DESCENT 0",
      "DEFAULT_CHAR " + std::to_string(defaultChar),
  };
  bdf += "STARTPROPERTIES " + std::to_string(std::size(properties)) + "\n";
  for (const auto& property : properties) bdf += property + "\n";
  bdf += "ENDPROPERTIES\n";

  bdf += "CHARS " + std::to_string(kGlyphCount) + "\n";
  // At 72 dpi a point is a pixel: the scalable width is the advance in thousandths of the size.
  const std::string swidth = std::to_string((w * 1000 + h / 2) / h);
  for (int k = 0; k < kGlyphCount; ++k) {
    const unsigned code = static_cast<unsigned>(font.Code(k));
    bdf += "STARTCHAR U+" + Hex(code, 4) + "\n";
    bdf += "ENCODING " + std::to_string(code) + "\n";
    bdf += "SWIDTH " + swidth + " 0\n";
    bdf += "DWIDTH " + std::to_string(w) + " 0\n";
    bdf += "BBX " + std::to_string(w) + " " + pixels + " 0 0\n";
    bdf += "BITMAP\n";
    for (int row = 0; row < h; ++row) {
      for (int b = 0; b < font.RowBytes(); ++b) bdf += Hex(font.RowByte(k, row, b), 2);
      bdf += "\n";
    }
    bdf += "ENDCHAR\n";
  }
  bdf += "ENDFONT\n";
  return bdf;
}

}  // namespace Convert

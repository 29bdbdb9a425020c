// SPDX-License-Identifier: MIT
// convert/fonts/bmfont_writer.cpp — packing the atlas and writing the descriptor.
#include "convert/fonts/bmfont_writer.h"

#include <algorithm>
#include <filesystem>

namespace Convert {

namespace {

// The smallest power of two not below n, found by doubling: 64 stays 64, 65 gives 128, and 1 or
// less gives 1.
int PowerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

// XML's five special characters as entities; the text flavour's quoted values cannot hold
// a double quote at all, which the caller refuses.
std::string XmlEscaped(const std::string& text) {
  // Each character is looked at once and the result goes to a new string, so the & of an entity is
  // not escaped again.
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// One record: its tag and its fields, as a text line or an XML element.
class Record {
 public:
  Record(std::string tag, BmFontFlavour flavour) : tag_(std::move(tag)), flavour_(flavour) {}
  Record& Number(const std::string& key, long value) { return Field(key, std::to_string(value), false); }
  Record& Numbers(const std::string& key, const std::string& values) { return Field(key, values, false); }
  Record& Quoted(const std::string& key, const std::string& value) { return Field(key, value, true); }
  std::string Line(const std::string& indent = "") const {
    if (flavour_ == BmFontFlavour::Text) return tag_ + fields_ + "\n";
    return indent + "<" + tag_ + fields_ + "/>\n";
  }

 private:
  // Fields appear in the order of the calls. In text only quoted values get quotes, as in size=16
  // against face="Name", and nothing is escaped; in XML each value is quoted and escaped, whatever
  // `quoted` says.
  Record& Field(const std::string& key, const std::string& value, bool quoted) {
    if (flavour_ == BmFontFlavour::Text) {
      fields_ += " " + key + "=" + (quoted ? "\"" + value + "\"" : value);
    } else {
      fields_ += " " + key + "=\"" + XmlEscaped(value) + "\"";
    }
    return *this;
  }
  std::string tag_, fields_;
  BmFontFlavour flavour_;
};

}  // namespace

BmFontAtlas PackBmFontAtlas(const FontModel& font) {
  BmFontAtlas atlas;
  atlas.cellWidth = 1;
  // At least 1, so a font of empty glyphs still has cells with a width.
  for (const FontGlyph& glyph : font.glyphs) atlas.cellWidth = std::max(atlas.cellWidth, glyph.width);
  const int cells = static_cast<int>(font.glyphs.size());
  // The grid whose power-of-two atlas is smallest, then squarest; a font with no glyph at
  // all still gets a one-pixel atlas, which every reader takes.
  int bestWidth = 1, bestHeight = 1;
  atlas.columns = 1;
  for (int columns = 1; columns <= cells; ++columns) {
    // Rounded up so that a part-filled last row counts: 62 cells in 9 columns need 7 rows.
    const int rows = (cells + columns - 1) / columns;
    // The gap lies between cells only, so the one after the last is taken off: a single column of
    // width 8 needs 8 pixels, not 9, and fits a side of 8 rather than 16.
    const int width = PowerOfTwoAtLeast(columns * (atlas.cellWidth + 1) - 1);
    const int height = PowerOfTwoAtLeast(rows * (font.height + 1) - 1);
    const long area = static_cast<long>(width) * height, bestArea = static_cast<long>(bestWidth) * bestHeight;
    const int side = width > height ? width : height, bestSide = bestWidth > bestHeight ? bestWidth : bestHeight;
    // The first grid is taken whatever its size, since the 1 x 1 start would otherwise win. On
    // equal area the shorter longest side wins, and on a full tie the fewer columns stay. For 62
    // glyphs of 8 x 16, one column gives 8 x 2048, five give 64 x 256 and nine give 128 x 128, all
    // 16384 pixels, so nine is kept.
    if (columns == 1 || area < bestArea || (area == bestArea && side < bestSide)) {
      bestWidth = width, bestHeight = height, atlas.columns = columns;
    }
  }
  atlas.image.width = bestWidth;
  atlas.image.height = bestHeight;
  // Zero is fully transparent, so the gaps, unused cells and the space beside narrow glyphs need
  // no drawing.
  atlas.image.pixels.assign(static_cast<std::size_t>(bestWidth) * static_cast<std::size_t>(bestHeight), 0);
  for (std::size_t n = 0; n < font.glyphs.size(); ++n) {
    const FontGlyph& glyph = font.glyphs[n];
    const int x = atlas.CellX(n), y = atlas.CellY(n, font.height);
    for (int column = 0; column < glyph.width; ++column) {
      for (int row = 0; row < font.height; ++row) {
        // Reading starts at the glyph's left column, so the columns before it are not stored; that
        // is why the descriptor gives an xoffset of 0.
        const std::uint16_t pixel = font.At(glyph, glyph.left + column, row);
        const Rgb& rgb = font.colours[pixel];
        const std::size_t at = static_cast<std::size_t>(y + row) * static_cast<std::size_t>(bestWidth) +
                               static_cast<std::size_t>(x + column);
        // Packed as alpha, red, green, blue from the top byte down: pure red is 0xFFFF0000. The
        // test is on the colour number, not the colour, so ink that looks the same as the
        // background stays opaque.
        atlas.image.pixels[at] = pixel == font.background ? 0
                                                          : 0xFF000000u | static_cast<std::uint32_t>(rgb[0]) << 16 |
                                                                static_cast<std::uint32_t>(rgb[1]) << 8 | rgb[2];
      }
    }
  }
  return atlas;
}

std::string BmFontDescriptor(const FontModel& font, const BmFontAtlas& atlas, const std::string& face,
                             const std::string& pageFile, BmFontFlavour flavour) {
  const bool xml = flavour == BmFontFlavour::Xml;
  const std::string info = Record("info", flavour)
                               .Quoted("face", face)
                               .Number("size", font.height)
                               .Number("bold", 0)
                               .Number("italic", 0)
                               .Quoted("charset", "")
                               .Number("unicode", 1)
                               .Number("stretchH", 100)
                               .Number("smooth", 0)
                               .Number("aa", 1)
                               .Numbers("padding", "0,0,0,0")
                               .Numbers("spacing", "1,1")
                               .Number("outline", 0)
                               .Line(xml ? "  " : "");
  // Colours are in the red, green and blue channels, the glyph's shape in alpha.
  const std::string common = Record("common", flavour)
                                 .Number("lineHeight", font.height)
                                 .Number("base", font.ascent)
                                 .Number("scaleW", atlas.image.width)
                                 .Number("scaleH", atlas.image.height)
                                 .Number("pages", 1)
                                 .Number("packed", 0)
                                 .Number("alphaChnl", 0)
                                 .Number("redChnl", 0)
                                 .Number("greenChnl", 0)
                                 .Number("blueChnl", 0)
                                 .Line(xml ? "  " : "");
  const std::string page = Record("page", flavour).Number("id", 0).Quoted("file", pageFile).Line(xml ? "    " : "");
  const std::string count = std::to_string(font.glyphs.size());
  std::string chars;
  for (std::size_t n = 0; n < font.glyphs.size(); ++n) {
    const FontGlyph& glyph = font.glyphs[n];
    // The positions come from the same CellX and CellY that placed the pixels, so `atlas` must be
    // the one packed from this font. With 9 columns of width 8 and 16 rows, glyph 10 is at x 9, y
    // 17.
    chars += Record("char", flavour)
                 .Number("id", static_cast<long>(glyph.code))
                 .Number("x", atlas.CellX(n))
                 .Number("y", atlas.CellY(n, font.height))
                 .Number("width", glyph.width)
                 .Number("height", font.height)
                 .Number("xoffset", 0)
                 .Number("yoffset", 0)
                 .Number("xadvance", glyph.advance)
                 .Number("page", 0)
                 .Number("chnl", 15)
                 .Line(xml ? "    " : "");
  }
  // The text flavour is just the records in order; XML also needs a root element, with the page
  // and char records nested in their own elements.
  if (!xml) return info + common + page + "chars count=" + count + "\n" + chars + "kernings count=0\n";
  return "<?xml version=\"1.0\"?>\n<font>\n" + info + common + "  <pages>\n" + page + "  </pages>\n" +
         "  <chars count=\"" + count + "\">\n" + chars + "  </chars>\n  <kernings count=\"0\"/>\n</font>\n";
}

std::string BmFontAtlasPath(const std::string& output) {
  std::filesystem::path path(output);
  // Only the last extension goes: out/my.font.fnt gives out/my.font_0.png, in the same folder.
  const std::string base = path.stem().string();
  return path.replace_filename(base + "_0.png").string();
}

}  // namespace Convert

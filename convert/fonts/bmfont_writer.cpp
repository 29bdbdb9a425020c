// SPDX-License-Identifier: MIT
// convert/fonts/bmfont_writer.cpp — packing the atlas and writing the descriptor.
#include "convert/fonts/bmfont_writer.h"

#include <filesystem>

#include "convert/fonts/glyph_colours.h"

namespace Convert {

namespace {

constexpr int kSpaceCode = 32;

int PowerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

bool AllBackground(const FontFile& font, int glyph) {
  for (int column = 0; column < font.width; ++column) {
    for (int row = 0; row < font.height; ++row) {
      if (font.Lit(glyph, column, row)) return false;
    }
  }
  return true;
}

// XML's five special characters as entities; the text flavour's quoted values cannot hold
// a double quote at all, which the caller refuses.
std::string XmlEscaped(const std::string& text) {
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

BmFontAtlas PackBmFontAtlas(const FontFile& font, const Palette& palette) {
  BmFontAtlas atlas;
  for (int glyph = 0; glyph < kGlyphCount; ++glyph) {
    if (font.Code(glyph) == kSpaceCode || !AllBackground(font, glyph)) atlas.glyphs.push_back(glyph);
  }
  const int cells = static_cast<int>(atlas.glyphs.size());
  // The grid whose power-of-two atlas is smallest, then squarest; a font with no glyph at
  // all still gets a one-pixel atlas, which every reader takes.
  int bestWidth = 1, bestHeight = 1;
  atlas.columns = 1;
  for (int columns = 1; columns <= cells; ++columns) {
    const int rows = (cells + columns - 1) / columns;
    const int width = PowerOfTwoAtLeast(columns * (font.width + 1) - 1);
    const int height = PowerOfTwoAtLeast(rows * (font.height + 1) - 1);
    const long area = static_cast<long>(width) * height, bestArea = static_cast<long>(bestWidth) * bestHeight;
    const int side = width > height ? width : height, bestSide = bestWidth > bestHeight ? bestWidth : bestHeight;
    if (columns == 1 || area < bestArea || (area == bestArea && side < bestSide)) {
      bestWidth = width, bestHeight = height, atlas.columns = columns;
    }
  }
  atlas.image.width = bestWidth;
  atlas.image.height = bestHeight;
  atlas.image.pixels.assign(static_cast<std::size_t>(bestWidth) * static_cast<std::size_t>(bestHeight), 0);
  for (std::size_t n = 0; n < atlas.glyphs.size(); ++n) {
    const int x = atlas.CellX(n, font.width), y = atlas.CellY(n, font.height);
    for (int column = 0; column < font.width; ++column) {
      for (int row = 0; row < font.height; ++row) {
        const int glyph = atlas.glyphs[n];
        const std::size_t at = static_cast<std::size_t>(y + row) * static_cast<std::size_t>(bestWidth) +
                               static_cast<std::size_t>(x + column);
        atlas.image.pixels[at] = font.Lit(glyph, column, row) ? OpaqueColour(palette, font.At(glyph, column, row)) : 0;
      }
    }
  }
  return atlas;
}

std::string BmFontDescriptor(const FontFile& font, const BmFontAtlas& atlas, const std::string& face,
                             const std::string& pageFile, int spacing, BmFontFlavour flavour) {
  const bool xml = flavour == BmFontFlavour::Xml;
  // Codes up to 255 are Latin-1, which is Unicode's first 256 characters.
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
                                 .Number("base", font.height)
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
  const std::string count = std::to_string(atlas.glyphs.size());
  std::string chars;
  for (std::size_t n = 0; n < atlas.glyphs.size(); ++n) {
    chars += Record("char", flavour)
                 .Number("id", font.Code(atlas.glyphs[n]))
                 .Number("x", atlas.CellX(n, font.width))
                 .Number("y", atlas.CellY(n, font.height))
                 .Number("width", font.width)
                 .Number("height", font.height)
                 .Number("xoffset", 0)
                 .Number("yoffset", 0)
                 .Number("xadvance", font.width + spacing)
                 .Number("page", 0)
                 .Number("chnl", 15)
                 .Line(xml ? "    " : "");
  }
  if (!xml) return info + common + page + "chars count=" + count + "\n" + chars + "kernings count=0\n";
  return "<?xml version=\"1.0\"?>\n<font>\n" + info + common + "  <pages>\n" + page + "  </pages>\n" +
         "  <chars count=\"" + count + "\">\n" + chars + "  </chars>\n  <kernings count=\"0\"/>\n</font>\n";
}

std::string BmFontAtlasPath(const std::string& output) {
  std::filesystem::path path(output);
  const std::string base = path.stem().string();
  return path.replace_filename(base + "_0.png").string();
}

namespace {

bool SamePath(const std::string& a, const std::string& b) {
  std::error_code error;
  const auto canonical = [&](const std::string& p) {
    return std::filesystem::weakly_canonical(std::filesystem::absolute(p, error), error);
  };
  const auto pa = canonical(a), pb = canonical(b);
  return error ? a == b : pa == pb;
}

}  // namespace

std::vector<std::string> WriteBmFont(const FontFile& font, const FontExportOptions& options,
                                     const std::string& backgroundNote) {
  const std::string atlasPath = BmFontAtlasPath(options.output);
  const std::string pageFile = std::filesystem::path(atlasPath).filename().string();
  const BmFontFlavour flavour = options.xml ? BmFontFlavour::Xml : BmFontFlavour::Text;
  if (flavour == BmFontFlavour::Text && pageFile.find('"') != std::string::npos) {
    throw Error(options.output, "the text flavour cannot name a file with a double quote in its name (" + pageFile +
                                    "); choose another name or --format xml");
  }
  for (const std::optional<std::string>& input : {std::optional<std::string>(options.input), options.palette}) {
    if (input && SamePath(*input, atlasPath)) throw Error(atlasPath, "the atlas would overwrite an input file");
  }
  // The face is the base name too, so the check above keeps quotes out of it as well.
  const std::string face = std::filesystem::path(options.output).stem().string();
  const BmFontAtlas atlas = PackBmFontAtlas(font, PaletteOrPowerOn(options.palette));
  const std::string descriptor = BmFontDescriptor(font, atlas, face, pageFile, options.spacing, flavour);
  WriteFilesAtomically({{options.output, std::vector<std::uint8_t>(descriptor.begin(), descriptor.end())},
                        {atlasPath, PngBytes(atlas.image, atlasPath)}});
  return {"wrote " + options.output + ": a BMFont (" + (options.xml ? "XML" : "text") + "), " +
              std::to_string(atlas.glyphs.size()) + " chars" + backgroundNote,
          "wrote " + atlasPath + ": its atlas, " + std::to_string(atlas.image.width) + "x" +
              std::to_string(atlas.image.height) + ", the background transparent"};
}

}  // namespace Convert

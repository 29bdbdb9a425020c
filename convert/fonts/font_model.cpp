// SPDX-License-Identifier: MIT
// convert/fonts/font_model.cpp — the glyphs of Runica font files, and setting any font's glyphs:
// ink, advances, space and the baseline.
#include "convert/fonts/font_model.h"

#include <algorithm>
#include <map>

#include "convert/fonts/font_file.h"

namespace Convert {

// Builds a FontModel and settles its layout. FontOfFontFiles reads the files, picks a background
// and leaves the glyphs sorted by code, their pixels row by row; SetGlyphs then adds a missing
// space, measures the ink and sets drawn columns, advances and baseline. The background has to be
// final before SetGlyphs runs, because Lit compares with it and ink, widths and the automatic
// ascent all follow from Lit. Find, CodeRanges and the inserting of the space rely on the glyphs
// staying in rising order of code.
std::uint8_t FontModel::RowByte(const FontGlyph& glyph, int row, int index) const {
  unsigned bits = 0;
  for (int bit = 0; bit < 8; ++bit) {
    // Columns count from the drawn left edge. In a glyph 12 wide, column 10 is index 1, bit 2,
    // mask 0x20, and the bits for columns 12 to 15 stay 0.
    const int column = index * 8 + bit;
    if (column < glyph.width && Lit(glyph, glyph.left + column, row)) bits |= 0x80u >> bit;
  }
  return static_cast<std::uint8_t>(bits);
}

const FontGlyph* FontModel::Find(char32_t code) const {
  const auto it =
      std::lower_bound(glyphs.begin(), glyphs.end(), code, [](const FontGlyph& g, char32_t c) { return g.code < c; });
  // The search stops at the first code not below the one sought, which may be a larger one or the
  // end. The pointer is into `glyphs`, so adding a glyph can invalidate it.
  return it != glyphs.end() && it->code == code ? &*it : nullptr;
}

std::vector<std::uint16_t> FontModel::InkColours() const {
  std::vector<bool> used(colours.size(), false);
  for (const FontGlyph& glyph : glyphs) {
    for (const std::uint16_t pixel : glyph.pixels) {
      // A number past the colour table is passed over. Marking by number makes the result rising
      // and free of duplicates without a sort.
      if (pixel != background && pixel < used.size()) used[pixel] = true;
    }
  }
  std::vector<std::uint16_t> numbers;
  for (std::size_t n = 0; n < used.size(); ++n) {
    if (used[n]) numbers.push_back(static_cast<std::uint16_t>(n));
  }
  return numbers;
}

// Taking a long lets negative and too large codes be seen before they are cast to char32_t.
bool IsCharacter(long code) { return code >= 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF); }

namespace {

bool IsDigitOrCapital(char32_t code) { return (code >= U'0' && code <= U'9') || (code >= U'A' && code <= U'Z'); }

// The lowest row with ink, or -1.
int LowestInkRow(const FontModel& font, const FontGlyph& glyph) {
  // Scans from the bottom up across the whole cell, so the first lit pixel found decides.
  for (int row = font.height - 1; row >= 0; --row) {
    for (int column = 0; column < font.width; ++column) {
      if (font.Lit(glyph, column, row)) return row;
    }
  }
  return -1;
}

// The first lit row settles a column, and blank columns between inked ones count towards the
// width: ink in columns 2, 3 and 6 gives inkLeft 2 and inkWidth 5.
void FindInk(const FontModel& font, FontGlyph& glyph) {
  int first = -1, last = -1;
  for (int column = 0; column < font.width; ++column) {
    for (int row = 0; row < font.height; ++row) {
      if (!font.Lit(glyph, column, row)) continue;
      if (first < 0) first = column;
      last = column;
      break;
    }
  }
  glyph.inkLeft = first < 0 ? 0 : first;
  glyph.inkWidth = first < 0 ? 0 : last - first + 1;
}

}  // namespace

std::string SetGlyphs(FontModel& font, const FontSetting& setting) {
  font.proportional = setting.proportional;
  // Added before the loop so that the space is measured and given an advance too, and at its
  // sorted place because Find searches by halves.
  if (font.Find(kSpace) == nullptr) {
    FontGlyph space;
    space.code = kSpace;
    space.pixels.assign(static_cast<std::size_t>(font.width) * static_cast<std::size_t>(font.height), font.background);
    font.glyphs.insert(std::lower_bound(font.glyphs.begin(), font.glyphs.end(), kSpace,
                                        [](const FontGlyph& g, char32_t c) { return g.code < c; }),
                       std::move(space));
  }
  const int spacing = setting.spacing.value_or(setting.proportional ? 1 : 0);
  for (FontGlyph& glyph : font.glyphs) {
    FindInk(font, glyph);
    // Ink 5 wide with spacing 1 advances 6; ink 2 wide with spacing -3 would come to -1 and is
    // held at 1.
    if (setting.proportional) {
      glyph.left = glyph.inkLeft;
      glyph.width = glyph.inkWidth;
      // A glyph narrower than a negative spacing still moves the pen on.
      glyph.advance = std::max(1, glyph.inkWidth + spacing);
      // Replaces the advance worked out from the ink, and the spacing is not added: a cell 9 wide
      // gives 5.
      if (glyph.code == kSpace) glyph.advance = setting.spaceWidth.value_or((font.width + 1) / 2);
    } else {
      // The space is treated like the rest here, and spaceWidth has no effect.
      glyph.left = 0;
      glyph.width = font.width;
      glyph.advance = font.width + spacing;
    }
  }

  // A given ascent is used as it stands, so it must already lie in 1 to height.
  if (setting.ascent) {
    font.ascent = *setting.ascent;
    return "ascent " + std::to_string(font.ascent) + " of " + std::to_string(font.height);
  }
  std::map<int, int> lowestRows;  // row -> how many digits and capitals end there
  for (const FontGlyph& glyph : font.glyphs) {
    if (!IsDigitOrCapital(glyph.code)) continue;
    // A digit or capital without ink has no lowest row and does not count.
    if (const int row = LowestInkRow(font, glyph); row >= 0) ++lowestRows[row];
  }
  if (lowestRows.empty()) {
    font.ascent = font.height;
    return "ascent " + std::to_string(font.ascent) + " of " + std::to_string(font.height) +
           ", the whole cell (no digits or capitals to stand on the baseline)";
  }
  // The commonest row; on a tie the lower one, so that no capital hangs below the baseline.
  int best = lowestRows.begin()->first;
  // The map runs from upper rows to lower ones, so >= lets the later row win a tie: 15 glyphs
  // ending in row 11 and 15 in row 13 give row 13, ascent 14.
  for (const auto& [row, count] : lowestRows) {
    if (count >= lowestRows[best]) best = row;
  }
  font.ascent = best + 1;
  return "ascent " + std::to_string(font.ascent) + " of " + std::to_string(font.height) +
         ", from the digits and capitals";
}

std::uint32_t BorderColours::Commonest() const {
  std::uint32_t commonest = 0;
  std::size_t most = 0;
  for (const auto& [colour, count] : counts_) {
    // An unordered map has no set order, so the tie rule is what makes the answer repeatable.
    if (count > most || (count == most && colour < commonest)) commonest = colour, most = count;
  }
  return commonest;
}

std::string CodeRanges(const FontModel& font) {
  std::string text;
  // Each pass takes one run and jumps past it: codes 32, 33, 34 and 65 give "32 to 34, 65".
  for (std::size_t n = 0; n < font.glyphs.size();) {
    std::size_t end = n;
    while (end + 1 < font.glyphs.size() && font.glyphs[end + 1].code == font.glyphs[end].code + 1) ++end;
    if (!text.empty()) text += ", ";
    text += std::to_string(font.glyphs[n].code);
    if (end > n) text += " to " + std::to_string(font.glyphs[end].code);
    n = end + 1;
  }
  return text;
}

FontModel FontOfFontFiles(const std::vector<FontSource>& sources, int width, int height, const Colours& palette,
                          std::optional<int> background) {
  FontModel font;
  font.width = width;
  font.height = height;
  for (std::size_t n = 0; n < 256; ++n) {
    font.colours.push_back({palette[3 * n], palette[3 * n + 1], palette[3 * n + 2]});
  }
  std::vector<FontFile> files;
  for (const FontSource& source : sources) {
    const long last = source.first + kGlyphCount - 1;
    // Tested before the file is read. A first code of 55280 would end at 55341, a surrogate, and
    // is refused.
    if (!IsCharacter(source.first) || !IsCharacter(last) || (source.first < 0xD800 && last > 0xDFFF)) {
      throw Error(source.path, "its glyphs from code " + std::to_string(source.first) + " would run to " +
                                   std::to_string(last) + ", which are not all Unicode characters");
    }
    files.push_back(ReadFontFile(source.path, width, height));
  }
  // A glyph's pixels are one unbroken run of width x height bytes, so the test needs no regard for
  // columns and rows.
  const auto stored = [&](const FontFile& file, int k) {
    const auto from = file.bytes.begin() + static_cast<std::ptrdiff_t>(k) * width * height;
    return std::any_of(from, from + width * height, [](std::uint8_t b) { return b != 0; });
  };

  if (background) {
    font.background = static_cast<std::uint16_t>(*background);
  } else {
    BorderColours borders;
    for (const FontFile& file : files) {
      for (int k = 0; k < kGlyphCount; ++k) {
        // Blank cells are kept out of the count, or their zeros could outvote the real glyphs'
        // borders.
        if (stored(file, k)) borders.Count(width, height, [&](int column, int row) { return file.At(k, column, row); });
      }
    }
    font.background = static_cast<std::uint16_t>(borders.Commonest());
  }

  // A glyph all of the background is no glyph either, as a blank cell of a sheet is not;
  // but a stored space keeps its pixels.
  const auto inked = [&](const FontFile& file, int k) {
    const auto from = file.bytes.begin() + static_cast<std::ptrdiff_t>(k) * width * height;
    return std::any_of(from, from + width * height, [&](std::uint8_t b) { return b != font.background; });
  };
  std::map<char32_t, std::size_t> sourceOf;
  for (std::size_t f = 0; f < files.size(); ++f) {
    for (int k = 0; k < kGlyphCount; ++k) {
      const auto code = static_cast<char32_t>(sources[f].first + k);
      if (!stored(files[f], k) || (code != kSpace && !inked(files[f], k))) continue;
      // Only glyphs that are kept get this far, so two files may cover the same code as long as
      // one of them is blank there.
      if (const auto [it, added] = sourceOf.emplace(code, f); !added) {
        throw Error(sources[f].path,
                    "code " + std::to_string(code) + " is given by " + sources[it->second].path + " too");
      }
      FontGlyph glyph;
      glyph.code = code;
      glyph.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
      // Turns the file's column order into the model's row order: in an 8x16 cell, column 3 of row
      // 2 comes from offset 50 of the glyph and goes to 19.
      for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
          glyph.pixels[static_cast<std::size_t>(row * width + column)] = files[f].At(k, column, row);
        }
      }
      font.glyphs.push_back(std::move(glyph));
    }
  }
  // The sources may come in any order of codes; duplicates were refused above, so no two glyphs
  // compare equal.
  std::sort(font.glyphs.begin(), font.glyphs.end(),
            [](const FontGlyph& a, const FontGlyph& b) { return a.code < b.code; });
  return font;
}

}  // namespace Convert

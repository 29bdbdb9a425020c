// SPDX-License-Identifier: MIT
// convert/grab_command.cpp — reading the sheet, cutting the cells, writing the font.
#include "convert/grab_command.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "convert/pictures/cel_file.h"
#include "convert/pictures/colour_mapping.h"
#include "convert/base/convert_files.h"
#include "convert/base/gimp_palette.h"
#include "convert/font_export.h"
#include "convert/fonts/export_formats.h"
#include "convert/fonts/font_file.h"
#include "platform/screen/cp437.h"
#include "convert/pictures/picture_import.h"

namespace Convert {

namespace {

// Cuts a picture of a font sheet into a grid of equal cells and writes them as one font. RunGrab
// passes an output with an export extension to GrabDirect and handles any other itself: it keeps
// colour indices, one byte a pixel, stores the cells under a fixed range of codes, and can write
// palettes beside the font. GrabDirect works on 24-bit colours instead, gives each cell that is
// not blank a character, numbers the colours as it meets them and hands a FontModel to the export
// code. Both take cell positions from Grid, ask Inside before reading a cell's pixels, and collect
// what they drop in LeftOut.
constexpr int kFirstCode = 32, kLastCode = kFirstCode + kGlyphCount - 1;

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// The sheet as colour indices at its own size, row by row, and their palette: a CEL as it
// is, any other picture in the colours `picture` would give it.
struct Sheet {
  // For a picture that is not a CEL, the pixels fill width x height of that picture, not the fixed
  // CEL size.
  Cel cel;
  Colours exact{};    // cel.palette in 8 bits, a picture's own colours where its pixels use them
  bool fromCel = false;  // read from a CEL, whose colours are its palette's and no more
  int width = kCelWidth, height = kCelHeight;
  // The stride is the sheet's own width. x and y must lie inside the sheet, so callers test the
  // whole cell with Grid::Inside first.
  std::uint8_t At(int x, int y) const {
    return cel.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

// The CEL branch leaves width and height at their defaults, the fixed size of a CEL; the other
// branch must set both, or At would step by the wrong stride.
Sheet ReadSheet(const std::string& path) {
  Sheet sheet;
  if (IsCelName(path)) {
    sheet.cel = ReadCelFile(path);
    sheet.exact = Widened(sheet.cel.palette);
    sheet.fromCel = true;
    return sheet;
  }
  ImportedPicture picture = ImportWholePicture(path);
  // A paletted picture's indices stay as they are; the entries its pixels leave unused get
  // the default colours, as `picture` gives them.
  if (picture.indexed) CompletePalette(picture.cel, WholePicture(picture.width, picture.height), false, &picture.exact);
  // The move comes after CompletePalette, which still works on picture.cel and picture.exact.
  sheet.cel = std::move(picture.cel);
  sheet.exact = picture.exact;
  sheet.width = picture.width;
  sheet.height = picture.height;
  return sheet;
}

// The palettes --palette asks for, added to `files`, and their lines: OUT.COL, and beside it
// OUT.gpl in the sheet's own colours (none for a CEL sheet); a name ending in .gpl is that
// GIMP palette alone.
std::vector<std::string> AddPalettes(const GrabCommand& c, const Sheet& sheet, std::vector<OutputFile>& files) {
  if (!c.palette) return {};
  if (IsGimpPaletteName(*c.palette)) {
    files.push_back({*c.palette, GimpPaletteBytes(sheet.exact, GimpPaletteTitle(*c.palette))});
    return {"wrote " + *c.palette + ": the colours of its colour indices, in 8 bits, for other programs"};
  }
  files.push_back({*c.palette, std::vector<std::uint8_t>(sheet.cel.palette.begin(), sheet.cel.palette.end())});
  std::vector<std::string> lines = {"wrote " + *c.palette + ": the palette of its colour indices"};
  // A CEL's 8-bit colours are only its own palette widened, so a second file would tell nothing
  // new.
  if (!sheet.fromCel) {
    const std::string gimp = GimpPaletteNameBeside(*c.palette);
    files.push_back({gimp, GimpPaletteBytes(sheet.exact, GimpPaletteTitle(gimp))});
    lines.push_back("wrote " + gimp + ": that palette in the picture's own 8-bit colours, for other programs");
  }
  return lines;
}

// The top-left pixel of a cell in sheet coordinates. The size is the same for every cell and stays
// in GrabCommand.
struct Cell {
  int x = 0, y = 0;
};

// Turns a cell number into a pixel position. Being numbered does not mean a cell lies in the
// picture: with --columns a row may run past the right edge, so each cell needs Inside before its
// pixels are read.
class Grid {
 public:
  Grid(const GrabCommand& c, int sheetWidth, int sheetHeight)
      : c_(c), sheetWidth_(sheetWidth), sheetHeight_(sheetHeight) {
    // The first cell takes origin + cell pixels, each further one gap + cell. Span 100, origin 2,
    // cell 8, gap 1: (100 - 2 - 8) / 9 + 1 = 11 cells, the last on pixels 92 to 99. The test in
    // front is needed because division rounds towards zero: with span 9 the formula alone would
    // give -1 / 9 + 1 = 1 cell instead of none.
    const auto fitting = [](int span, int origin, int cell, int gap) {
      return span < origin + cell ? 0 : (span - origin - cell) / (cell + gap) + 1;
    };
    // A given --columns is used even if fewer or more cells fit, since it decides where the
    // numbering goes on to the next row.
    columns_ = c.columns ? *c.columns : fitting(sheetWidth, c.originX, c.width, c.gapX);
    rows_ = fitting(sheetHeight, c.originY, c.height, c.gapY);
  }
  int columns() const { return columns_; }
  // Cell k counts row by row from the top left.
  Cell At(long k) const {
    // Needs at least one column, or it divides by zero: RunGrab refuses such a grid, and
    // GrabDirect's loops then have no cells to visit. With 16 columns, cell 35 is column 3 of row
    // 2.
    return {c_.originX + static_cast<int>(k % columns_) * (c_.width + c_.gapX),
            c_.originY + static_cast<int>(k / columns_) * (c_.height + c_.gapY)};
  }
  // Tests only the right and bottom edges, so the origin must not be negative. A cell that ends
  // exactly on the edge is inside.
  bool Inside(const Cell& cell) const {
    return cell.x + c_.width <= sheetWidth_ && cell.y + c_.height <= sheetHeight_;
  }
  // All one colour.
  template <typename Picture>
  bool Blank(const Picture& sheet, const Cell& cell) const {
    // The top-left pixel is the measure, whatever its colour, so a cell filled evenly with ink is
    // blank here too. GrabDirect uses a different test, against the background colour.
    const auto colour = sheet.At(cell.x, cell.y);
    for (int column = 0; column < c_.width; ++column) {
      for (int row = 0; row < c_.height; ++row) {
        if (sheet.At(cell.x + column, cell.y + row) != colour) return false;
      }
    }
    return true;
  }
  // The rows of whole cells that fit down the picture.
  int Rows() const { return rows_; }

 private:
  // A reference, not a copy: the command must outlive the grid.
  const GrabCommand& c_;
  int sheetWidth_ = 0, sheetHeight_ = 0;
  int columns_ = 0, rows_ = 0;
};

// The codes of the cells left out, in rising order, as runs of codes: the first few runs
// named, the cells after them counted (a large sheet of small cells has millions).
class LeftOut {
 public:
  // Relies on rising order, as only the last run is compared: 94, 96, 97 become the runs 94 to 94
  // and 96 to 97. Once twelve runs are named, the first code that does not extend the last run
  // goes to the count, and so do all codes after it.
  void Add(long code) {
    if (more_ == 0 && !runs_.empty() && runs_.back().second + 1 == code) {
      runs_.back().second = code;
    } else if (more_ == 0 && runs_.size() < kNamedRuns) {
      runs_.emplace_back(code, code);
    } else {
      ++more_;
    }
  }
  // The count starts only when the runs are full, so no runs means that nothing was added.
  bool empty() const { return runs_.empty(); }
  // "0 to 31, 94, 96 to 127", "... and 5 cells more"
  std::string Text() const {
    std::string text;
    for (const auto& [from, to] : runs_) {
      if (!text.empty()) text += ", ";
      text += std::to_string(from);
      if (to > from) text += " to " + std::to_string(to);
    }
    if (more_ > 0) text += " and " + std::to_string(more_) + (more_ == 1 ? " cell more" : " cells more");
    return text;
  }

 private:
  static constexpr std::size_t kNamedRuns = 12;
  // First and last code of each run, both included; a single code has the two equal.
  std::vector<std::pair<long, long>> runs_;
  long more_ = 0;
};

// Serves two cases: a grid without a single column, and one where no cell with a code the font
// holds is inside the picture.
Error NoCellInside(const GrabCommand& c, const Sheet& sheet) {
  return Error(c.input, "no cell of " + Size(c.width, c.height) + " for the codes " + std::to_string(kFirstCode) +
                            " to " + std::to_string(kLastCode) + " lies wholly inside the picture, " +
                            Size(sheet.width, sheet.height) + ", from " + std::to_string(c.originX) + "," +
                            std::to_string(c.originY));
}

}  // namespace

// Both sheet readers choose their branch by this test, so the name decides, not the contents. Only
// a to z are folded, which does not depend on the locale.
bool IsCelName(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return extension == ".CEL";
}

namespace {

// Codes 33 to 126 appear as themselves, the rest as decimal numbers, so that a space stays
// visible: the codes 65, 32, 66 give "A 32 B".
std::string Characters(const std::u32string& codes) {
  std::string text;
  for (const char32_t code : codes) {
    if (!text.empty()) text += ' ';
    if (code > 32 && code < 127) {
      text += static_cast<char>(code);
    } else {
      text += std::to_string(code);
    }
  }
  return text;
}

// grab --only: the font file it replaces glyphs of, read before anything else and then no
// longer an input, so that it may be written.
std::vector<std::uint8_t> ReadFontToMend(const GrabCommand& c) {
  // RunGrab later turns these codes into byte offsets by subtracting the first code, so this range
  // check is what keeps its copies within the font.
  for (const char32_t code : *c.only) {
    if (code < kFirstCode || code > kLastCode) {
      throw Error(c.output, "--only names code " + std::to_string(code) +
                                ", which a font file does not hold (it holds " + std::to_string(kFirstCode) + " to " +
                                std::to_string(kLastCode) + ")");
    }
  }
  // The font file is bare pixels without a header, so its length is what can be checked against
  // --cell: 62 glyphs of 8x16 make 7936 bytes.
  const std::size_t size = static_cast<std::size_t>(kGlyphCount) * static_cast<std::size_t>(c.width) *
                           static_cast<std::size_t>(c.height);
  std::vector<std::uint8_t> bytes = ReadFileOfSize(c.output, size, [&](std::uint64_t actual) {
    return std::to_string(actual) + " bytes, which is not a font file of --cell " + Size(c.width, c.height) + " (" +
           std::to_string(size) + " bytes)";
  });
  ForgetInput(c.output);
  return bytes;
}

// Declared here because RunGrab calls it, while its body comes after the helpers for direct
// exports.
std::vector<std::string> GrabDirect(const GrabCommand& c);

}  // namespace

// Builds the complete font in memory, then writes it or, with --only, copies the chosen glyphs
// from it into the bytes of the old file. The old font is read before the sheet, and files are
// written only after the checks on the grid and the codes have passed.
std::vector<std::string> RunGrab(const GrabCommand& c) {
  if (IsDirectExport(c.output)) return GrabDirect(c);
  const std::vector<std::uint8_t> mended = c.only ? ReadFontToMend(c) : std::vector<std::uint8_t>();
  const Sheet sheet = ReadSheet(c.input);
  if (c.width > sheet.width || c.height > sheet.height) {
    throw Error(c.input, "a cell of " + Size(c.width, c.height) + " is larger than the picture, " +
                             Size(sheet.width, sheet.height));
  }
  const Grid grid(c, sheet.width, sheet.height);
  // Must come before the first call of Grid::At, which divides by the number of columns.
  if (grid.columns() == 0) throw NoCellInside(c, sheet);
  // Codes rise from --first, so beyond the last code no cell could be stored. A --first below the
  // first code is accepted: its leading cells are passed over until the codes reach the font's
  // range.
  if (c.first > kLastCode) {
    throw Error(c.input, "--first " + std::to_string(c.first) + " puts every cell past code " +
                             std::to_string(kLastCode) + ", the font's last");
  }

  // Filled with 0, so a code whose cell is not inside the picture becomes a glyph of colour index
  // 0.
  std::vector<std::uint8_t> font(static_cast<std::size_t>(kGlyphCount) * static_cast<std::size_t>(c.width) *
                                     static_cast<std::size_t>(c.height),
                                 0);
  int stored = 0, inside = 0;
  LeftOut skipped;
  // Every cell up to the font's last code, and past it the cells inside the picture, to
  // tell which ones are left out.
  const long lastCell = std::max<long>(kLastCode - c.first, static_cast<long>(grid.columns()) * grid.Rows() - 1);
  for (long k = 0; k <= lastCell; ++k) {
    const Cell cell = grid.At(k);
    // Goes on rather than stopping: where --columns is wider than the picture, a cell past the
    // right edge is followed by cells of the next row that are inside.
    if (!grid.Inside(cell)) continue;
    const long code = c.first + k;
    if (code < kFirstCode || code > kLastCode) {
      // k rises, so the codes reach LeftOut in the rising order it needs. Blank surplus cells are
      // dropped without a note.
      if (!grid.Blank(sheet, cell)) skipped.Add(code);
      continue;
    }
    // Counts blank cells too, unlike `stored`: a sheet with nothing drawn still gives a font, but
    // a grid with no usable cell is refused below.
    ++inside;
    const auto glyph = static_cast<std::size_t>(code - kFirstCode);
    for (int column = 0; column < c.width; ++column) {
      for (int row = 0; row < c.height; ++row) {
        // Glyph by glyph, and column by column within a glyph. In 8x16 cells, code 65 is glyph 33,
        // and its column 2, row 5 lies at (33 * 8 + 2) * 16 + 5 = 4261.
        const std::size_t at = (glyph * static_cast<std::size_t>(c.width) + static_cast<std::size_t>(column)) *
                                   static_cast<std::size_t>(c.height) +
                               static_cast<std::size_t>(row);
        font[at] = sheet.At(cell.x + column, cell.y + row);
      }
    }
    if (!grid.Blank(sheet, cell)) ++stored;
  }

  if (inside == 0) throw NoCellInside(c, sheet);
  if (c.only) {
    const std::size_t glyphBytes = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
    // Starts from the old file's bytes, so whatever is not copied below stays as it was.
    std::vector<std::uint8_t> kept = mended;
    for (const char32_t code : *c.only) {
      const long k = static_cast<long>(code) - c.first;
      // A code before --first has no cell: with --first 65, code 60 gives k = -5, and this is
      // tested before At sees it. Without the check, a code with no cell would have its old glyph
      // overwritten by the zero fill.
      if (k < 0 || !grid.Inside(grid.At(k))) {
        throw Error(c.input, "--only names code " + std::to_string(code) + ", whose cell is not inside the picture");
      }
      // A glyph's bytes lie together, so one copy moves it whole. For code 65 in 8x16 cells it
      // starts at 33 * 128 = 4224.
      const auto from = static_cast<std::ptrdiff_t>((code - kFirstCode) * glyphBytes);
      std::copy_n(font.begin() + from, glyphBytes, kept.begin() + from);
    }
    // The palettes join the font in one list, so that a single call writes them together.
    std::vector<OutputFile> files = {{c.output, kept}};
    std::vector<std::string> paletteLines = AddPalettes(c, sheet, files);
    WriteFilesAtomically(files);
    std::vector<std::string> lines = {"wrote " + c.output + ": replaced the glyphs of " + Characters(*c.only) +
                                      ", every other byte kept"};
    lines.insert(lines.end(), paletteLines.begin(), paletteLines.end());
    return lines;
  }

  std::vector<OutputFile> files = {{c.output, font}};
  const std::vector<std::string> paletteLines = AddPalettes(c, sheet, files);
  WriteFilesAtomically(files);

  std::vector<std::string> lines = {"wrote " + c.output + ": codes " + std::to_string(kFirstCode) + " to " +
                                    std::to_string(kLastCode) + " in cells of " + Size(c.width, c.height) + ", " +
                                    std::to_string(grid.columns()) + " to a row, " + std::to_string(stored) +
                                    " of them not blank (read it with --size " + Size(c.width, c.height) + ")"};
  lines.insert(lines.end(), paletteLines.begin(), paletteLines.end());
  if (!skipped.empty()) {
    lines.push_back("note: the cells of codes " + skipped.Text() + " are not blank but left out: a font holds codes " +
                    std::to_string(kFirstCode) + " to " + std::to_string(kLastCode));
  }
  return lines;
}

bool IsDirectExport(const std::string& output) { return ExportFormatOf(ExtensionOf(output)) != nullptr; }

namespace {

// A sheet as 8-bit colours, 0xRRGGBB a pixel: a CEL's 6-bit entries widened as `view` widens
// them, any other picture's own colours.
struct RgbSheet {
  // Both dimensions come from the file; `pixels` runs row by row from the top, and At uses the
  // width as its stride.
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

// Each byte is widened before its shift, and the top 8 bits stay 0. 255, 128, 0 gives 0xFF8000,
// the same layout as --background, so the two compare directly.
std::uint32_t Packed(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(green) << 8 | blue;
}

RgbSheet ReadRgbSheet(const std::string& path) {
  RgbSheet sheet;
  if (IsCelName(path)) {
    const Cel cel = ReadCelFile(path);
    sheet.width = kCelWidth;
    sheet.height = kCelHeight;
    for (const std::uint8_t index : cel.pixels) {
      // Three palette bytes an index: index 5 has its red, green and blue at 15, 16 and 17.
      const std::size_t at = 3 * std::size_t{index};
      sheet.pixels.push_back(
          Packed(DacTo8(cel.palette[at]), DacTo8(cel.palette[at + 1]), DacTo8(cel.palette[at + 2])));
    }
    return sheet;
  }
  const RgbPicture picture = ImportRgbPicture(path);
  sheet.width = picture.width;
  sheet.height = picture.height;
  sheet.pixels.reserve(picture.rgb.size() / 3);
  // The bound p + 2 stops before a last group of fewer than three bytes.
  for (std::size_t p = 0; p + 2 < picture.rgb.size(); p += 3) {
    sheet.pixels.push_back(Packed(picture.rgb[p], picture.rgb[p + 1], picture.rgb[p + 2]));
  }
  return sheet;
}

// Six digits from the highest down, so leading zeros stay: 0x00FF80 gives "#00FF80".
std::string Hex(std::uint32_t colour) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "#";
  for (int shift = 20; shift >= 0; shift -= 4) text += kDigits[(colour >> shift) & 0xF];
  return text;
}

// The cell's character, or none: from --chars, code page 437 (its character 0 is none) or
// --first on.
std::optional<char32_t> CodeOfCell(const GrabCommand& c, const std::u32string& chars, long k) {
  // A given text wins over the code page and --first, even for cells past its end: those have no
  // character and do not fall back to a code.
  if (c.chars || c.charsFile) {
    if (k >= static_cast<long>(chars.size())) return std::nullopt;
    return chars[static_cast<std::size_t>(k)];
  }
  if (c.codePage437) {
    if (k <= 0 || k > 255) return std::nullopt;
    return Platform::Cp437::ShownCharacter(static_cast<std::uint8_t>(k));
  }
  if (!IsCharacter(c.first + k)) return std::nullopt;
  return static_cast<char32_t>(c.first + k);
}

// The characters of --chars come first and those of the file are appended, so a cell's number is
// its character's position in the joined text, line breaks not counted.
std::u32string CellCharacters(const GrabCommand& c) {
  std::u32string chars;
  if (c.chars) chars = *c.chars;
  if (c.charsFile) {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(*c.charsFile, 16u << 20);
    for (const char32_t code : Platform::Cp437::DecodeUtf8(std::string_view(
             reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
      // The file's line breaks only end its lines.
      if (code != U'\n' && code != U'\r') chars += code;
    }
  }
  // find gives the first place of a character, so any other result than n means an earlier cell
  // has it. For "ABA", n = 2 finds 0, and the message names cells 0 and 2.
  for (std::size_t n = 0; n < chars.size(); ++n) {
    if (chars.find(chars[n]) != n) {
      throw Error(c.charsFile ? *c.charsFile : c.input,
                  "character " + std::to_string(chars[n]) + " is given twice, for cells " +
                      std::to_string(chars.find(chars[n])) + " and " + std::to_string(n));
    }
  }
  return chars;
}

// Goes over the grid up to twice: once to find the background if none is given, then to collect
// the glyphs, whose pixels can only be numbered once the background is known.
std::vector<std::string> GrabDirect(const GrabCommand& c) {
  const ExportFormat& format = *ExportFormatOf(ExtensionOf(c.output));
  const std::u32string chars = CellCharacters(c);
  const RgbSheet sheet = ReadRgbSheet(c.input);
  if (c.width > sheet.width || c.height > sheet.height) {
    throw Error(c.input, "a cell of " + Size(c.width, c.height) + " is larger than the picture, " +
                             Size(sheet.width, sheet.height));
  }
  CheckSetting(c.setting, c.width, c.height, c.input);
  const Grid grid(c, sheet.width, sheet.height);
  // Is 0 when no whole cell fits; the loops then do nothing and the empty glyph list is refused
  // below.
  const long cells = static_cast<long>(grid.columns()) * grid.Rows();

  // The background: given, or the commonest colour of the borders of the cells with a code.
  std::uint32_t background = 0;
  if (c.background) {
    background = *c.background;
  } else {
    BorderColours borders;
    for (long k = 0; k < cells; ++k) {
      const Cell cell = grid.At(k);
      if (!grid.Inside(cell) || !CodeOfCell(c, chars, k)) continue;
      borders.Count(c.width, c.height, [&](int column, int row) { return sheet.At(cell.x + column, cell.y + row); });
    }
    background = borders.Commonest();
  }

  FontModel font;
  font.width = c.width;
  font.height = c.height;
  // Number 0 is the background and the inks follow from 1 in the order they are met. A number is
  // also the index into font.colours, so the map and that list must grow together.
  std::unordered_map<std::uint32_t, std::uint16_t> numberOf = {{background, 0}};
  font.colours.push_back({static_cast<std::uint8_t>(background >> 16), static_cast<std::uint8_t>(background >> 8),
                          static_cast<std::uint8_t>(background)});
  LeftOut uncoded;
  for (long k = 0; k < cells; ++k) {
    const Cell cell = grid.At(k);
    if (!grid.Inside(cell)) continue;
    // Blank means all background here, so a cell evenly filled with another colour is a glyph.
    bool blank = true;
    for (int row = 0; row < c.height && blank; ++row) {
      for (int column = 0; column < c.width && blank; ++column) {
        blank = sheet.At(cell.x + column, cell.y + row) == background;
      }
    }
    // Tested before the character, so an empty cell without one is not reported as left out. An
    // empty cell that has a character adds no glyph either.
    if (blank) continue;
    const std::optional<char32_t> code = CodeOfCell(c, chars, k);
    if (!code) {
      uncoded.Add(k);
      continue;
    }
    FontGlyph glyph;
    glyph.code = *code;
    if (c.codePage437) glyph.position = static_cast<int>(k);
    glyph.pixels.reserve(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height));
    // Row by row, unlike the column order of the font file in RunGrab.
    for (int row = 0; row < c.height; ++row) {
      for (int column = 0; column < c.width; ++column) {
        const std::uint32_t colour = sheet.At(cell.x + column, cell.y + row);
        auto it = numberOf.find(colour);
        if (it == numberOf.end()) {
          // The list's size is the next number, and it must fit 16 bits: 65535 is the last one
          // given, which makes 65536 colours with the background among them.
          if (font.colours.size() > 0xFFFF) throw Error(c.input, "the cells hold more than 65536 colours");
          it = numberOf.emplace(colour, static_cast<std::uint16_t>(font.colours.size())).first;
          font.colours.push_back({static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                  static_cast<std::uint8_t>(colour)});
        }
        glyph.pixels.push_back(it->second);
      }
    }
    font.glyphs.push_back(std::move(glyph));
  }
  if (font.glyphs.empty()) {
    throw Error(c.input, "no cell of " + Size(c.width, c.height) +
                             " inside the picture holds a glyph on the background " + Hex(background));
  }
  // Cells need not come in code order: --chars "BA" puts B first.
  std::sort(font.glyphs.begin(), font.glyphs.end(),
            [](const FontGlyph& a, const FontGlyph& b) { return a.code < b.code; });
  const std::string baseline = SetGlyphs(font, c.setting);

  const ExportSettings settings = ExportSettingsOf(c.output, {c.input}, c.choices);
  const ExportedFont made = MakeExport(format, font, settings);
  // The list's first entry is the background, which is not an ink.
  const std::size_t inks = font.colours.size() - 1;
  std::vector<std::string> notes = {
      "background " + Hex(background) + (c.background ? "" : " (the commonest colour of the cells' borders)"),
      std::to_string(inks) + (inks == 1 ? " ink colour" : " ink colours"), baseline};
  std::vector<std::string> lines = WriteExport(made, font, c.output, notes);
  // These are cell numbers, not codes as in RunGrab's note, since the cells have no code to name.
  if (!uncoded.empty()) {
    lines.push_back("note: the cells " + uncoded.Text() +
                    " (counted from 0) are not blank but have no character: left out");
  }
  return lines;
}

}  // namespace

}  // namespace Convert

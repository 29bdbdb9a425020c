// SPDX-License-Identifier: MIT
// convert/grab_command.cpp — reading the sheet, cutting the cells, writing the font.
#include "convert/grab_command.h"

#include <algorithm>
#include <filesystem>

#include "convert/pictures/cel_file.h"
#include "convert/pictures/colour_mapping.h"
#include "convert/convert_files.h"
#include "convert/fonts/font_file.h"
#include "convert/pictures/picture_import.h"

namespace Convert {

namespace {

constexpr int kFirstCode = 32, kLastCode = kFirstCode + kGlyphCount - 1;

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// The sheet as colour indices at its own size, row by row, and their palette: a CEL as it
// is, any other picture in the colours `picture` would give it.
struct Sheet {
  Cel cel;
  int width = kCelWidth, height = kCelHeight;
  std::uint8_t At(int x, int y) const {
    return cel.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

Sheet ReadSheet(const std::string& path) {
  Sheet sheet;
  if (IsCelName(path)) {
    sheet.cel = ReadCelFile(path);
    return sheet;
  }
  ImportedPicture picture = ImportWholePicture(path);
  // A paletted picture's indices stay as they are; the entries its pixels leave unused get
  // the default colours, as `picture` gives them.
  if (picture.indexed) CompletePalette(picture.cel, WholePicture(picture.width, picture.height), false);
  sheet.cel = std::move(picture.cel);
  sheet.width = picture.width;
  sheet.height = picture.height;
  return sheet;
}

struct Cell {
  int x = 0, y = 0;
};

class Grid {
 public:
  Grid(const GrabCommand& c, const Sheet& sheet) : c_(c), sheet_(sheet) {
    const auto fitting = [](int span, int origin, int cell, int gap) {
      return span < origin + cell ? 0 : (span - origin - cell) / (cell + gap) + 1;
    };
    columns_ = c.columns ? *c.columns : fitting(sheet.width, c.originX, c.width, c.gapX);
    rows_ = fitting(sheet.height, c.originY, c.height, c.gapY);
  }
  int columns() const { return columns_; }
  // Cell k counts row by row from the top left.
  Cell At(long k) const {
    return {c_.originX + static_cast<int>(k % columns_) * (c_.width + c_.gapX),
            c_.originY + static_cast<int>(k / columns_) * (c_.height + c_.gapY)};
  }
  bool Inside(const Cell& cell) const {
    return cell.x + c_.width <= sheet_.width && cell.y + c_.height <= sheet_.height;
  }
  // All one colour.
  bool Blank(const Cell& cell) const {
    const std::uint8_t colour = sheet_.At(cell.x, cell.y);
    for (int column = 0; column < c_.width; ++column) {
      for (int row = 0; row < c_.height; ++row) {
        if (sheet_.At(cell.x + column, cell.y + row) != colour) return false;
      }
    }
    return true;
  }
  // The rows of whole cells that fit down the picture.
  int Rows() const { return rows_; }

 private:
  const GrabCommand& c_;
  const Sheet& sheet_;
  int columns_ = 0, rows_ = 0;
};

// The codes of the cells left out, in rising order, as runs of codes: the first few runs
// named, the cells after them counted (a large sheet of small cells has millions).
class LeftOut {
 public:
  void Add(long code) {
    if (more_ == 0 && !runs_.empty() && runs_.back().second + 1 == code) {
      runs_.back().second = code;
    } else if (more_ == 0 && runs_.size() < kNamedRuns) {
      runs_.emplace_back(code, code);
    } else {
      ++more_;
    }
  }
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
  std::vector<std::pair<long, long>> runs_;
  long more_ = 0;
};

Error NoCellInside(const GrabCommand& c, const Sheet& sheet) {
  return Error(c.input, "no cell of " + Size(c.width, c.height) + " for the codes " + std::to_string(kFirstCode) +
                            " to " + std::to_string(kLastCode) + " lies wholly inside the picture, " +
                            Size(sheet.width, sheet.height) + ", from " + std::to_string(c.originX) + "," +
                            std::to_string(c.originY));
}

}  // namespace

bool IsCelName(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return extension == ".CEL";
}

std::vector<std::string> RunGrab(const GrabCommand& c) {
  const Sheet sheet = ReadSheet(c.input);
  if (c.width > sheet.width || c.height > sheet.height) {
    throw Error(c.input, "a cell of " + Size(c.width, c.height) + " is larger than the picture, " +
                             Size(sheet.width, sheet.height));
  }
  const Grid grid(c, sheet);
  if (grid.columns() == 0) throw NoCellInside(c, sheet);
  if (c.first > kLastCode) {
    throw Error(c.input, "--first " + std::to_string(c.first) + " puts every cell past code " +
                             std::to_string(kLastCode) + ", the font's last");
  }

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
    if (!grid.Inside(cell)) continue;
    const long code = c.first + k;
    if (code < kFirstCode || code > kLastCode) {
      if (!grid.Blank(cell)) skipped.Add(code);
      continue;
    }
    ++inside;
    const auto glyph = static_cast<std::size_t>(code - kFirstCode);
    for (int column = 0; column < c.width; ++column) {
      for (int row = 0; row < c.height; ++row) {
        const std::size_t at = (glyph * static_cast<std::size_t>(c.width) + static_cast<std::size_t>(column)) *
                                   static_cast<std::size_t>(c.height) +
                               static_cast<std::size_t>(row);
        font[at] = sheet.At(cell.x + column, cell.y + row);
      }
    }
    if (!grid.Blank(cell)) ++stored;
  }

  if (inside == 0) throw NoCellInside(c, sheet);

  std::vector<OutputFile> files = {{c.output, font}};
  if (c.palette) files.push_back({*c.palette, std::vector<std::uint8_t>(sheet.cel.palette.begin(), sheet.cel.palette.end())});
  WriteFilesAtomically(files);

  std::vector<std::string> lines = {"wrote " + c.output + ": codes " + std::to_string(kFirstCode) + " to " +
                                    std::to_string(kLastCode) + " in cells of " + Size(c.width, c.height) + ", " +
                                    std::to_string(grid.columns()) + " to a row, " + std::to_string(stored) +
                                    " of them not blank (read it with --size " + Size(c.width, c.height) + ")"};
  if (c.palette) lines.push_back("wrote " + *c.palette + ": the palette of its colour indices");
  if (!skipped.empty()) {
    lines.push_back("note: the cells of codes " + skipped.Text() + " are not blank but left out: a font holds codes " +
                    std::to_string(kFirstCode) + " to " + std::to_string(kLastCode));
  }
  return lines;
}

}  // namespace Convert

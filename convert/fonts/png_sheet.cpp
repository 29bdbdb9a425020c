// SPDX-License-Identifier: MIT
// convert/fonts/png_sheet.cpp — drawing the sheet, and the PNG bytes of a drawn picture.
#include "convert/fonts/png_sheet.h"

#include <algorithm>

#include "platform/screen/png_file.h"

namespace Convert {

namespace {

// The labels' font: printable ASCII, 3x5 pixels; each glyph is its five rows from the top,
// one octal digit a row (4 = left column, 2 = middle, 1 = right).
constexpr int kLabelFirst = 32, kLabelLast = 126;
constexpr const char* kLabelFont[kLabelLast - kLabelFirst + 1] = {
    "00000", "22202", "55000", "57575", "36236", "51245", "25253", "22000",  //   ! " # $ % & '
    "12221", "42224", "05250", "02720", "00024", "00700", "00002", "11244",  // ( ) * + , - . /
    "75557", "26227", "71747", "71317", "55711", "74717", "74757", "71222",  // 0 1 2 3 4 5 6 7
    "75757", "75717", "02020", "02024", "12421", "07070", "42124", "71202",  // 8 9 : ; < = > ?
    "25743", "25755", "65656", "34443", "65556", "74647", "74644", "34553",  // @ A B C D E F G
    "55755", "72227", "11152", "55655", "44447", "57755", "65555", "25552",  // H I J K L M N O
    "65644", "25563", "65655", "34216", "72222", "55557", "55552", "55775",  // P Q R S T U V W
    "55255", "55222", "71247", "64446", "44211", "31113", "25000", "00007",  // X Y Z [ \ ] ^ _
    "42000", "03553", "44656", "03443", "11353", "03743", "32722", "35316",  // ` a b c d e f g
    "44655", "20222", "10152", "44565", "62223", "00775", "00655", "00252",  // h i j k l m n o
    "06564", "03531", "00344", "00326", "27223", "00557", "00552", "00577",  // p q r s t u v w
    "00525", "05316", "07247", "32623", "22222", "62326", "00360",           // x y z { | } ~
};

constexpr std::uint32_t kPaper = 0xFFFFFFFF;
constexpr std::uint32_t kInk = 0xFF000000;
// Frame colours to choose from: the one farthest from every colour the glyphs use.
constexpr std::uint32_t kFrameChoices[] = {0xFF808080, 0xFFFF00FF, 0xFF00FF00, 0xFFFF8000, 0xFF0080FF};

std::uint32_t Opaque(const Rgb& colour) {
  return 0xFF000000u | static_cast<std::uint32_t>(colour[0]) << 16 | static_cast<std::uint32_t>(colour[1]) << 8 |
         colour[2];
}

// How far apart two colours look: green counts most, red least, as the eye sees them.
long Distance(std::uint32_t a, std::uint32_t b) {
  const auto component = [](std::uint32_t colour, int shift) { return static_cast<long>((colour >> shift) & 0xFF); };
  const long red = component(a, 16) - component(b, 16);
  const long green = component(a, 8) - component(b, 8);
  const long blue = component(a, 0) - component(b, 0);
  return 2 * red * red + 4 * green * green + 3 * blue * blue;
}

std::uint32_t FrameColour(const FontModel& font) {
  std::vector<bool> used(font.colours.size(), false);
  for (const FontGlyph& glyph : font.glyphs) {
    for (const std::uint16_t pixel : glyph.pixels) used[pixel] = true;
  }
  std::uint32_t best = kFrameChoices[0];
  long bestDistance = -1;
  for (const std::uint32_t choice : kFrameChoices) {
    long nearest = 9 * 255 * 255 + 1;
    for (std::size_t n = 0; n < used.size(); ++n) {
      if (used[n]) nearest = std::min(nearest, Distance(choice, Opaque(font.colours[n])));
    }
    if (nearest > bestDistance) best = choice, bestDistance = nearest;
  }
  return best;
}

class Canvas {
 public:
  explicit Canvas(RgbaImage& image) : image_(image) {}
  void Fill(int x, int y, int w, int h, std::uint32_t colour) {
    for (int row = y; row < y + h; ++row) {
      for (int column = x; column < x + w; ++column) Set(column, row, colour);
    }
  }
  void Frame(int x, int y, int w, int h, std::uint32_t colour) {
    Fill(x, y, w, 1, colour);
    Fill(x, y + h - 1, w, 1, colour);
    Fill(x, y, 1, h, colour);
    Fill(x + w - 1, y, 1, h, colour);
  }
  void Text(int x, int y, const std::string& text) {
    for (const char c : text) {
      const int code = static_cast<unsigned char>(c);
      if (code >= kLabelFirst && code <= kLabelLast) {
        const char* rows = kLabelFont[code - kLabelFirst];
        for (int row = 0; row < 5; ++row) {
          const int bits = rows[row] - '0';
          for (int column = 0; column < 3; ++column) {
            if (bits & (4 >> column)) {
              Fill(x + column * SheetLayout::kLabelScale, y + row * SheetLayout::kLabelScale, SheetLayout::kLabelScale,
                   SheetLayout::kLabelScale, kInk);
            }
          }
        }
      }
      x += SheetLayout::kLabelAdvance;
    }
  }

 private:
  void Set(int x, int y, std::uint32_t colour) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    image_.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width) + static_cast<std::size_t>(x)] =
        colour;
  }
  RgbaImage& image_;
};

std::string Label(long code) {
  const char character = code >= kLabelFirst && code <= kLabelLast ? static_cast<char>(code) : ' ';
  return std::string(1, character) + " " + std::to_string(code);
}

}  // namespace

RgbaImage DrawFontSheet(const FontModel& font) {
  // The glyph of each cell, or none for a code the font does not hold.
  std::vector<const FontGlyph*> cells;
  const long lowest = font.glyphs.empty() ? 0 : font.glyphs.front().code;
  const long highest = font.glyphs.empty() ? 0 : font.glyphs.back().code;
  if (highest - lowest < SheetLayout::kMostCells) {
    for (long code = lowest; code <= highest && !font.glyphs.empty(); ++code) {
      cells.push_back(font.Find(static_cast<char32_t>(code)));
    }
  } else {
    for (const FontGlyph& glyph : font.glyphs) cells.push_back(&glyph);
  }
  const SheetLayout layout = SheetLayout::For(font.width, font.height, highest, static_cast<int>(cells.size()));
  RgbaImage image;
  image.width = layout.width;
  image.height = layout.height;
  image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), kPaper);
  Canvas canvas(image);
  const std::uint32_t frame = FrameColour(font);
  const int s = layout.scale;
  for (std::size_t n = 0; n < cells.size(); ++n) {
    const int k = static_cast<int>(n);
    const int x = layout.FrameX(k), y = layout.FrameY(k);
    const long code = cells[n] != nullptr ? static_cast<long>(cells[n]->code) : lowest + k;
    canvas.Text(x, layout.LabelY(k), Label(code));
    if (cells[n] == nullptr) {
      canvas.Frame(x, y, layout.frameWidth, layout.frameHeight, frame);
      continue;
    }
    const FontGlyph& glyph = *cells[n];
    canvas.Frame(x, y, glyph.width * s + 2, layout.frameHeight, frame);
    for (int column = 0; column < glyph.width; ++column) {
      for (int row = 0; row < font.height; ++row) {
        canvas.Fill(x + 1 + column * s, y + 1 + row * s, s, s,
                    Opaque(font.colours[font.At(glyph, glyph.left + column, row)]));
      }
    }
  }
  return image;
}

std::vector<std::uint8_t> PngBytes(const RgbaImage& image, const std::string& shownPath) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!Platform::Png::EncodePng(Platform::Png::RgbaImage(image.width, image.height, image.pixels), bytes, error)) {
    throw Error(shownPath, "cannot make the PNG: " + error);
  }
  return bytes;
}

}  // namespace Convert

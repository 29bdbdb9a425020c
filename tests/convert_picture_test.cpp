// SPDX-License-Identifier: MIT
// runica-convert's picture side, driven as a user drives it: pictures made by ImageMagick
// (or written here) go in, CEL files, palettes and PNGs come out, and Runica itself shows
// the result in its own colours.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "convert/pictures/cel_file.h"
#include "convert/pictures/colour_mapping.h"
#include "scripts/app_fixtures.h"
#include "support/convert_run.h"
#include "support/gimp_palette_text.h"
#include "support/script_run.h"

namespace {

using AppFixtures::Bytes;
using TestSupport::ScratchDir;
namespace fs = std::filesystem;

constexpr int kW = 320, kH = 200;

// The DAC's 6 bits as an 8-bit component and back, as palette files and pictures meet.
std::uint8_t DacTo8(int dac) { return static_cast<std::uint8_t>((dac << 2) | (dac >> 4)); }
std::uint8_t EightToDac(int c) { return static_cast<std::uint8_t>((c * 63 + 127) / 255); }

// ---- running programs -------------------------------------------------------------------

struct Ran {
  int exitCode = -1;
  std::string out, err;
};

using TestSupport::ReadText;

Ran Exec(const ScratchDir& dir, std::vector<std::string> args) {
  const TestSupport::ProgramResult r = TestSupport::RunProgram(dir.path(), dir.out(), std::move(args));
  return {r.exitCode, r.stdoutText, r.stderrText};
}

Ran Convert(const ScratchDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), RUNICA_CONVERT_EXE);
  return Exec(dir, std::move(args));
}

// Runs runica-convert and expects it to succeed.
void MustConvert(const ScratchDir& dir, const std::vector<std::string>& args) {
  const Ran r = Convert(dir, args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.err, "");
}

// ImageMagick, for making pictures and reading their pixels back independently.
void Magick(const ScratchDir& dir, std::vector<std::string> args) {
  const TestSupport::ProgramResult r = TestSupport::RunImageMagick(dir, std::move(args));
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
}

// The picture's pixels as red, green, blue bytes, as ImageMagick reads them. It keeps the
// rows of a TGA as they are stored and only notes that they go from the bottom up, hence
// -auto-orient.
Bytes RgbOf(const ScratchDir& dir, const std::string& picture) {
  Magick(dir, {picture, "-auto-orient", "-depth", "8", "rgb:" + picture + ".rgb"});
  return dir.Read(picture + ".rgb");
}

// ---- pictures -------------------------------------------------------------------------

struct Indexed {
  int w = 0, h = 0;
  Bytes pixels;  // w * h indices
  Bytes rgb;     // 256 entries of 8-bit red, green, blue
  std::size_t entries = 0;
};

// An uncompressed 8-bit BMP, written byte by byte.
Bytes Bmp(const Indexed& p) {
  const std::size_t stride = (static_cast<std::size_t>(p.w) + 3) & ~std::size_t{3};
  const std::size_t offset = 14 + 40 + 1024, size = offset + stride * static_cast<std::size_t>(p.h);
  Bytes b(size, 0);
  auto put = [&](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put(2, static_cast<std::uint32_t>(size), 4);
  put(10, static_cast<std::uint32_t>(offset), 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(p.w), 4);
  put(22, static_cast<std::uint32_t>(p.h), 4);
  put(26, 1, 2);
  put(28, 8, 2);
  put(46, 256, 4);
  for (std::size_t i = 0; i < 256; ++i) {
    b[54 + 4 * i] = p.rgb[3 * i + 2], b[55 + 4 * i] = p.rgb[3 * i + 1], b[56 + 4 * i] = p.rgb[3 * i];
  }
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) {
      b[offset + stride * static_cast<std::size_t>(p.h - 1 - y) + static_cast<std::size_t>(x)] =
          p.pixels[static_cast<std::size_t>(y * p.w + x)];
    }
  }
  return b;
}

// Index (x, y) of a w x h picture that tells roughly where it came from, never 0; palette
// entries of 8-bit colours a DAC shows exactly, all distinct.
std::uint8_t Where(int x, int y) { return static_cast<std::uint8_t>(1 + (x * 7 + y * 13) % 255); }
Indexed PositionPicture(int w, int h) {
  Indexed p{w, h, Bytes(static_cast<std::size_t>(w * h)), Bytes(768), 256};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.pixels[static_cast<std::size_t>(y * w + x)] = Where(x, y);
  for (int i = 0; i < 256; ++i) {
    p.rgb[3 * i] = DacTo8(i % 64), p.rgb[3 * i + 1] = DacTo8(i / 4), p.rgb[3 * i + 2] = DacTo8((i * 5) % 64);
  }
  return p;
}

// A w x h picture (full-screen unless told) of n colours in bands and blocks; the rest of
// its 256 palette entries are black, as many BMP writers leave them.
Indexed Bands(int n, int w = kW, int h = kH) {
  Indexed p{w, h, Bytes(static_cast<std::size_t>(w * h)), Bytes(768, 0), static_cast<std::size_t>(n)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.pixels[static_cast<std::size_t>(y * w + x)] = (x / 8 + (y / 5) * 3) % n;
  for (int i = 0; i < n; ++i) {
    p.rgb[3 * i] = DacTo8((i * 5) % 64), p.rgb[3 * i + 1] = DacTo8((i * 11 + 3) % 64),
    p.rgb[3 * i + 2] = DacTo8((i * 23 + 7) % 64);
  }
  return p;
}

// A w x h true-colour PNG of colour(x, y), by way of ImageMagick from raw bytes.
void TrueColourPng(const ScratchDir& dir, const std::string& name, int w, int h,
                   const std::function<std::array<std::uint8_t, 3>(int, int)>& colour) {
  Bytes raw;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (std::uint8_t c : colour(x, y)) raw.push_back(c);
  dir.Write(name + ".rgb", raw);
  Magick(dir, {"-size", std::to_string(w) + "x" + std::to_string(h), "-depth", "8", "rgb:" + name + ".rgb",
               "png24:" + name});
}

// 200 colours in blocks, in pairs one apart in red: each pair is one DAC colour. No black.
std::array<std::uint8_t, 3> TwoHundred(int x, int y) {
  const int k = (x / 16 + (y / 10) * 20) % 200, base = k / 2 + 1;
  return {static_cast<std::uint8_t>(DacTo8(base % 63) + k % 2), DacTo8((base * 7) % 64), DacTo8((base * 13) % 64)};
}

// TwoHundred with three blocks at the top left in Runica's menu face and lettering colours,
// the first two one apart in red: on the DAC both are the face, yet only the first is the
// face's colour widened to 8 bits.
std::array<std::uint8_t, 3> TwoHundredAndRunicas(int x, int y) {
  if (y >= 10 || x >= 48) return TwoHundred(x, y);
  const std::array<std::uint8_t, 3> blocks[] = {{170, 170, 170}, {171, 170, 170}, {0, 255, 125}};
  return blocks[x / 16];
}

// Thousands of colours: smooth gradients, each colour on a 2 x 2 block.
std::array<std::uint8_t, 3> Gradients(int x, int y) {
  x /= 2, y /= 2;
  return {static_cast<std::uint8_t>(x * 255 / 159), static_cast<std::uint8_t>(y * 255 / 99),
          static_cast<std::uint8_t>((x + 2 * y) * 255 / 357)};
}

// ---- reading results ------------------------------------------------------------------

// Runica's PALLETTE.COL, as the build makes it.
Bytes PalletteCol() {
  static const Bytes palette = [] {
    ScratchDir dir;
    dir.AddDemoFiles();
    return dir.Read("PALLETTE.COL");
  }();
  return palette;
}

std::array<std::uint8_t, 3> EntryColour(const Bytes& palette, int entry) {
  return {palette[3u * entry], palette[3u * entry + 1], palette[3u * entry + 2]};
}
std::array<std::uint8_t, 3> Dac(const std::array<std::uint8_t, 3>& rgb) {
  return {EightToDac(rgb[0]), EightToDac(rgb[1]), EightToDac(rgb[2])};
}

struct CelParts {
  Bytes palette, pixels;
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * kW + x)]; }
};

CelParts ReadCel(const ScratchDir& dir, const std::string& name) {
  const Bytes b = dir.Read(name);
  EXPECT_EQ(b.size(), Convert::kCelBytes) << name;
  if (b.size() != Convert::kCelBytes) return {Bytes(768), Bytes(64000)};
  return {Bytes(b.begin() + 32, b.begin() + Convert::kCelHeaderBytes), Bytes(b.begin() + Convert::kCelHeaderBytes, b.end())};
}

// A paletted picture as SDL2_image decodes it: its indices and its palette's 8-bit colours.
struct Decoded {
  bool indexed = false;
  int w = 0, h = 0;
  Bytes pixels, rgb;
};

Decoded Decode(const fs::path& path) {
  Decoded d;
  SDL_Surface* s = IMG_Load(path.c_str());
  if (s == nullptr) {
    ADD_FAILURE() << path << ": " << IMG_GetError();
    return d;
  }
  d.w = s->w, d.h = s->h;
  d.indexed = s->format->palette != nullptr && s->format->BitsPerPixel == 8;
  if (d.indexed) {
    for (int y = 0; y < s->h; ++y) {
      const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
      d.pixels.insert(d.pixels.end(), row, row + s->w);
    }
    for (int i = 0; i < s->format->palette->ncolors; ++i) {
      const SDL_Color c = s->format->palette->colors[i];
      d.rgb.insert(d.rgb.end(), {c.r, c.g, c.b});
    }
  }
  SDL_FreeSurface(s);
  return d;
}

// ---- round trips ----------------------------------------------------------------------

TEST(ConvertPicture, PalettePicturesKeepIndicesAndPaletteThroughCelAndView) {
  struct Case {
    std::string name;
    int colours;
    std::vector<std::string> make;  // ImageMagick's arguments after the BMP written here; empty: the BMP itself
  } const cases[] = {
      {"pic.bmp", 40, {}},
      {"pic.png", 40, {"png8:pic.png"}},
      {"pic.gif", 40, {"pic.gif"}},
      {"pic.pcx", 40, {"-type", "Palette", "pic.pcx"}},
      {"pic.tga", 40, {"-type", "Palette", "pic.tga"}},  // no signature: known by its name
      {"pic4.bmp", 16, {"-type", "Palette", "bmp3:pic4.bmp"}},  // 4 bits a pixel
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write("pic.bmp", Bmp(Bands(c.colours)));
    if (!c.make.empty()) {
      std::vector<std::string> args = {"pic.bmp"};
      args.insert(args.end(), c.make.begin(), c.make.end());
      Magick(dir, args);
    }
    MustConvert(dir, {"picture", c.name, "OUT.CEL", "--palette", "OUT.COL"});
    MustConvert(dir, {"view", "OUT.CEL", "out.png"});

    // The CEL holds the picture's own indices and the colours of its palette that they use;
    // the entries no pixel uses are PALLETTE.COL's.
    const Decoded source = Decode(dir.path() / c.name);
    ASSERT_TRUE(source.indexed);
    const CelParts cel = ReadCel(dir, "OUT.CEL");
    EXPECT_EQ(cel.pixels, source.pixels);
    Bytes palette = PalletteCol();
    for (std::uint8_t i : std::set<std::uint8_t>(source.pixels.begin(), source.pixels.end())) {
      for (int k = 0; k < 3; ++k) palette[3u * i + k] = EightToDac(source.rgb[3u * i + k]);
    }
    EXPECT_EQ(cel.palette, palette);
    EXPECT_EQ(dir.Read("OUT.COL"), palette);
    // OUT.gpl: the picture's palette in its own 8 bits where the pixels use it, the rest
    // widened from OUT.COL.
    const auto gimp = TestSupport::GimpPaletteEntries(ReadText(dir.path() / "OUT.gpl"));
    ASSERT_EQ(gimp.size(), 256u);
    const std::set<std::uint8_t> used(source.pixels.begin(), source.pixels.end());
    for (int i = 0; i < 256; ++i) {
      for (int k = 0; k < 3; ++k) {
        const std::uint8_t want = used.count(static_cast<std::uint8_t>(i)) ? source.rgb[3u * i + k] : DacTo8(palette[3u * i + k]);
        ASSERT_EQ(gimp[i][k], want) << "entry " << i;
      }
    }

    // The PNG gives back those indices and the palette's 256 entries in order...
    const Decoded view = Decode(dir.path() / "out.png");
    ASSERT_TRUE(view.indexed);
    EXPECT_EQ(view.pixels, cel.pixels);
    Bytes colours;
    for (std::uint8_t v : palette) colours.push_back(DacTo8(v));
    EXPECT_EQ(view.rgb, colours);
    // ...and shows the same picture, as ImageMagick sees both.
    EXPECT_EQ(RgbOf(dir, "out.png"), RgbOf(dir, c.name));
  }
}

TEST(ConvertPicture, TrueColourPictureOfFewColoursIsMappedExactly) {
  // At full size; then smaller, where the padding adds black as colour 0; then with three
  // blocks in Runica's menu face and lettering colours (two of them one apart in red).
  struct Case {
    std::string name;
    int w, h;
    std::function<std::array<std::uint8_t, 3>(int, int)> colour;
  } const cases[] = {{"320x200", 320, 200, TwoHundred},
                     {"300x190", 300, 190, TwoHundred},
                     {"300x190 with Runica's colours", 300, 190, TwoHundredAndRunicas}};
  const Bytes standard = PalletteCol();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    TrueColourPng(dir, "few.png", c.w, c.h, c.colour);
    MustConvert(dir, {"picture", "few.png", "FEW.CEL", "--palette", "FEW.COL"});
    const CelParts cel = ReadCel(dir, "FEW.CEL");
    EXPECT_EQ(dir.Read("FEW.COL"), cel.palette);
    // Beside the palette, the same entries in the picture's own 8 bits.
    const auto gimp = TestSupport::GimpPaletteEntries(ReadText(dir.path() / "FEW.gpl"));
    ASSERT_EQ(gimp.size(), 256u);

    std::map<std::array<std::uint8_t, 3>, std::uint8_t> indexOf;
    std::vector<std::uint8_t> ownEntries;  // of the colours not Runica's, as they first appear
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const bool inside = x < c.w && y < c.h;
        const std::array<std::uint8_t, 3> colour = inside ? c.colour(x, y) : std::array<std::uint8_t, 3>{0, 0, 0};
        const std::uint8_t index = cel.at(x, y);
        if (!inside) {
          ASSERT_EQ(index, 0) << x << "," << y;
        }
        ASSERT_EQ(EntryColour(cel.palette, index), Dac(colour)) << x << "," << y;
        ASSERT_EQ(gimp[index], colour) << x << "," << y;
        // One index a colour, wherever it is.
        const auto [it, added] = indexOf.emplace(colour, index);
        ASSERT_EQ(it->second, index) << x << "," << y;
        // A colour that is one of Runica's own widened to 8 bits takes its entry; no other
        // does, not even one that rounds to it on the DAC.
        const bool runicas = std::any_of(Convert::kInterfaceColours.begin(), Convert::kInterfaceColours.end(), [&](int k) {
          const auto dac = EntryColour(standard, k);
          return std::array<std::uint8_t, 3>{DacTo8(dac[0]), DacTo8(dac[1]), DacTo8(dac[2])} == colour;
        });
        ASSERT_EQ(Convert::IsInterfaceColour(index), runicas) << x << "," << y << " has " << int(index);
        if (added && !runicas) ownEntries.push_back(index);
      }
    }
    // The other colours take the other entries from 1 on, in the order they first appear.
    std::vector<std::uint8_t> free;
    for (int i = 0; i < 256 && free.size() < ownEntries.size(); ++i)
      if (!Convert::IsInterfaceColour(i)) free.push_back(static_cast<std::uint8_t>(i));
    EXPECT_EQ(ownEntries, free);
    // Entries no pixel uses, and Runica's own, are PALLETTE.COL's.
    std::set<std::uint8_t> used(cel.pixels.begin(), cel.pixels.end());
    for (int i = 0; i < 256; ++i) {
      if (used.count(static_cast<std::uint8_t>(i)) == 0 || Convert::IsInterfaceColour(i)) {
        ASSERT_EQ(EntryColour(cel.palette, i), EntryColour(standard, i)) << "entry " << i;
      }
      if (used.count(static_cast<std::uint8_t>(i)) == 0) {
        const auto dac = EntryColour(cel.palette, i);
        ASSERT_EQ(gimp[i], (std::array<std::uint8_t, 3>{DacTo8(dac[0]), DacTo8(dac[1]), DacTo8(dac[2])})) << "entry " << i;
      }
    }
  }
}

TEST(ConvertPicture, ManyColoursAreReducedTo256CloseToThePicture) {
  // Mean absolute error per component (0..255) of what the CEL shows, pixel by pixel and
  // over 4 x 4 areas. On these gradients: 3.7 and 2.9 plain, 4.5 and 0.8 dithered (dither
  // spends a little at each pixel to get areas right).
  struct Case {
    int w, h;
    bool dither;
    double pixelMost, areaMost;
  } const cases[] = {{320, 200, false, 4.5, 3.5}, {320, 200, true, 5.5, 1.5}, {300, 180, false, 4.5, 3.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.dither ? " dithered" : ""));
    ScratchDir dir;
    TrueColourPng(dir, "many.png", c.w, c.h, Gradients);
    std::vector<std::string> args = {"picture", "many.png", "MANY.CEL", "--palette", "MANY.COL"};
    if (c.dither) args.push_back("--dither");
    MustConvert(dir, args);
    const CelParts cel = ReadCel(dir, "MANY.CEL");
    // MANY.gpl holds the reduced colours, each rounding to its entry of MANY.COL, so that the
    // font commands may take it in its place.
    const auto gimp = TestSupport::GimpPaletteEntries(ReadText(dir.path() / "MANY.gpl"));
    ASSERT_EQ(gimp.size(), 256u);
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(Dac(gimp[i]), EntryColour(cel.palette, i)) << "entry " << i;
    }
    auto shown = [&](int x, int y, int k) { return DacTo8(cel.palette[3u * cel.at(x, y) + static_cast<unsigned>(k)]); };

    double pixelError = 0, areaError = 0;
    std::map<std::array<std::uint8_t, 3>, std::set<std::uint8_t>> indicesOf;
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        for (int k = 0; k < 3; ++k) pixelError += std::abs(shown(x, y, k) - Gradients(x, y)[k]);
        indicesOf[Gradients(x, y)].insert(cel.at(x, y));
      }
    }
    for (int y = 0; y + 4 <= c.h; y += 4) {
      for (int x = 0; x + 4 <= c.w; x += 4) {
        for (int k = 0; k < 3; ++k) {
          int difference = 0;
          for (int j = y; j < y + 4; ++j)
            for (int i = x; i < x + 4; ++i) difference += shown(i, j, k) - Gradients(i, j)[k];
          areaError += std::abs(difference) / 16.0;
        }
      }
    }
    const double pixelMean = pixelError / (3.0 * c.w * c.h), areaMean = areaError / (3.0 * (c.w / 4) * (c.h / 4));
    EXPECT_LT(pixelMean, c.pixelMost);
    EXPECT_LT(areaMean, c.areaMost);
    RecordProperty("mean_error", std::to_string(pixelMean) + " a pixel, " + std::to_string(areaMean) + " an area");
    // Only dithering gives one colour different indices.
    const bool spread = std::any_of(indicesOf.begin(), indicesOf.end(), [](const auto& e) { return e.second.size() > 1; });
    EXPECT_EQ(spread, c.dither);
    // The padding is colour 0, and colour 0 is black.
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        if (x >= c.w || y >= c.h) {
          ASSERT_EQ(cel.at(x, y), 0) << x << "," << y;
        }
      }
    }
    if (c.w < kW) {
      EXPECT_EQ(Bytes(cel.palette.begin(), cel.palette.begin() + 3), Bytes(3, 0));
    }
    // Runica's own entries, and those no pixel uses, are PALLETTE.COL's.
    const std::set<std::uint8_t> used(cel.pixels.begin(), cel.pixels.end());
    for (int i = 0; i < 256; ++i) {
      if (Convert::IsInterfaceColour(i) || used.count(static_cast<std::uint8_t>(i)) == 0) {
        EXPECT_EQ(EntryColour(cel.palette, i), EntryColour(PalletteCol(), i)) << "entry " << i;
      }
    }
  }
}

// n distinct colours, none of them one of Runica's on the DAC (their blue is 5, theirs
// never); with `red`, colour 0 is Runica's red band colour instead.
std::array<std::uint8_t, 3> Distinct(int i, bool red) {
  if (red && i == 0) return {170, 0, 0};
  return {DacTo8(i % 64), DacTo8(1 + (i / 64) * 10), DacTo8(5)};
}

TEST(ConvertPicture, TrueColourPictureOf250To256ColoursStaysExactAndNamesTheEntriesItTakes) {
  // Runica's entries go in the order 4, 128, 64, 0, 32, 7, 50, skipping those the picture
  // itself has a colour of (here the padding's black and the red band's colour).
  struct Case {
    int colours, w, h;
    bool red;
    std::string taken;
  } const cases[] = {{250, 320, 200, false, "4"},
                     {256, 320, 200, false, "4, 128, 64, 0, 32, 7 and 50"},
                     {253, 300, 190, true, "128 and 64"}};  // 252 and the padding's black
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colours);
    ScratchDir dir;
    const int n = c.colours - (c.w < kW ? 1 : 0);
    auto colour = [&](int x, int y) { return Distinct((x / 4 + (y / 4) * (c.w / 4)) % n, c.red); };
    TrueColourPng(dir, "many.png", c.w, c.h, colour);
    const Ran r = Convert(dir, {"picture", "many.png", "MANY.CEL"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("MANY.CEL: " + std::to_string(c.colours) + " colours, each kept; too many to leave "
                         "Runica's interface colours free: picture colours at " + c.taken),
              std::string::npos)
        << r.out;
    const CelParts cel = ReadCel(dir, "MANY.CEL");
    std::map<std::uint8_t, std::array<std::uint8_t, 3>> colourOf;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const bool inside = x < c.w && y < c.h;
        const auto want = inside ? colour(x, y) : std::array<std::uint8_t, 3>{0, 0, 0};
        ASSERT_EQ(EntryColour(cel.palette, cel.at(x, y)), Dac(want)) << x << "," << y;
        // One colour an index: every colour is kept apart.
        ASSERT_EQ(colourOf.emplace(cel.at(x, y), want).first->second, want) << x << "," << y;
      }
    }
    EXPECT_EQ(colourOf.size(), static_cast<std::size_t>(c.colours));
  }
}

// Paletted pictures for the interface tests: one that uses none of Runica's entries, and
// one whose pixels use entries 0, 4, 7 and 32 in colours of their own.
Indexed AvoidingRunicas() {
  Indexed p = Bands(60, 300, 190);
  for (auto& index : p.pixels) {
    int own = 0;
    for (int i = 0;; ++i) {
      if (Convert::IsInterfaceColour(i)) continue;
      if (own++ == index) {
        index = static_cast<std::uint8_t>(i);
        break;
      }
    }
  }
  for (int i = 0; i < 256; ++i) {
    for (int k = 0; k < 3; ++k) p.rgb[3u * i + k] = Convert::IsInterfaceColour(i) ? 0 : DacTo8((i * (7 + 4 * k) + 3 * k) % 64);
  }
  return p;
}

TEST(ConvertPicture, PalettedPictureUsingRunicasEntriesIsNamedAndMovedOffThemOnRequest) {
  struct Case {
    std::string name;
    Indexed picture;
    bool move;
    std::string says;
  } const cases[] = {
      {"in use", Bands(40, 300, 190), false,
       "it uses 0, 4, 7 and 32 of Runica's interface colours (0 4 7 32 50 64 128) for colours of its own: "
       "--free-ui-colours moves them"},
      {"moved", Bands(40, 300, 190), true,
       "its colours at 0, 4, 7 and 32 moved to 42, 43, 40 and 41, clear of Runica's interface colours"},
      {"no room", PositionPicture(320, 200), true,
       "it uses 4, 7, 32, 50, 64 and 128 of Runica's interface colours (0 4 7 32 50 64 128) for colours of its "
       "own, with no free entry left to move them to"},
      {"none used", AvoidingRunicas(), true, "indices kept; 300x190 at the top left\n"},
  };
  const Bytes standard = PalletteCol();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write("in.bmp", Bmp(c.picture));
    std::vector<std::string> args = {"picture", "in.bmp", "OUT.CEL", "--palette", "OUT.COL"};
    if (c.move) args.push_back("--free-ui-colours");
    const Ran r = Convert(dir, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    const CelParts cel = ReadCel(dir, "OUT.CEL");
    EXPECT_EQ(dir.Read("OUT.COL"), cel.palette);
    const auto gimp = TestSupport::GimpPaletteEntries(ReadText(dir.path() / "OUT.gpl"));
    ASSERT_EQ(gimp.size(), 256u);

    // Every pixel shows its colour, and OUT.gpl its 8-bit colour, moved or not; the padding is black. Unless moved, an index stays; a
    // moved one goes, all its pixels together, to an entry the picture does not use.
    std::set<std::uint8_t> sourceUses(c.picture.pixels.begin(), c.picture.pixels.end()), used;
    std::map<std::uint8_t, std::uint8_t> movedTo;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const std::uint8_t index = cel.at(x, y);
        if (x >= c.picture.w || y >= c.picture.h) {
          ASSERT_EQ(index, 0) << x << "," << y;
          continue;
        }
        used.insert(index);
        const std::uint8_t from = c.picture.pixels[static_cast<std::size_t>(y * c.picture.w + x)];
        ASSERT_EQ(EntryColour(cel.palette, index), Dac(EntryColour(c.picture.rgb, from))) << x << "," << y;
        ASSERT_EQ(gimp[index], EntryColour(c.picture.rgb, from)) << x << "," << y;
        if (index != from) {
          ASSERT_TRUE(c.move && Convert::IsInterfaceColour(from) && !Convert::IsInterfaceColour(index) && sourceUses.count(index) == 0)
              << x << "," << y << ": " << int(from) << " became " << int(index);
          ASSERT_EQ(movedTo.emplace(from, index).first->second, index);
        }
      }
    }
    // Entries the picture's pixels do not use are PALLETTE.COL's, 0 under the padding too.
    for (int i = 0; i < 256; ++i) {
      if (used.count(static_cast<std::uint8_t>(i)) == 0) {
        ASSERT_EQ(EntryColour(cel.palette, i), EntryColour(standard, i)) << "entry " << i;
      }
    }
  }
}

// ---- other sizes ------------------------------------------------------------------------

using Source = std::optional<std::pair<int, int>>;  // the picture's pixel shown, or padding
Source At(int x, int y) { return std::pair(x, y); }

TEST(ConvertPicture, FitPadsCropsOrScalesOtherSizesIntoTheFrame) {
  struct Case {
    std::string fit;
    int w, h;
    std::function<Source(int, int)> shows;
  } const cases[] = {
      {"pad", 400, 250, [](int x, int y) { return At(x, y); }},
      {"pad", 100, 50, [](int x, int y) { return x < 100 && y < 50 ? At(x, y) : Source(); }},
      // The odd column and row left over go on the right and at the bottom.
      {"crop", 401, 251, [](int x, int y) { return At(x + 40, y + 25); }},
      {"crop", 100, 50,
       [](int x, int y) { return x >= 110 && x < 210 && y >= 75 && y < 125 ? At(x - 110, y - 75) : Source(); }},
      {"scale", 640, 400, [](int x, int y) { return At(2 * x + 1, 2 * y + 1); }},
      {"scale", 32, 20, [](int x, int y) { return At(x / 10, y / 10); }},
      {"scale", 100, 100,
       [](int x, int y) { return x >= 60 && x < 260 ? At((x - 60) / 2, y / 2) : Source(); }},
      {"scale", 640, 100,
       [](int x, int y) { return y >= 75 && y < 125 ? At(2 * x + 1, 2 * (y - 75) + 1) : Source(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fit + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
    ScratchDir dir;
    dir.Write("in.bmp", Bmp(PositionPicture(c.w, c.h)));
    MustConvert(dir, {"picture", "in.bmp", "FIT.CEL", "--fit", c.fit});
    const CelParts cel = ReadCel(dir, "FIT.CEL");
    int wrong = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const Source s = c.shows(x, y);
        const std::uint8_t want = s ? Where(s->first, s->second) : 0;
        if (cel.at(x, y) != want && wrong++ < 5) {
          ADD_FAILURE() << "(" << x << ", " << y << ") is " << int(cel.at(x, y)) << ", expected " << int(want);
        }
      }
    }
  }
}

// ---- palette and view -------------------------------------------------------------------

TEST(ConvertPicture, PaletteAndViewTakeTheHeaderPaletteOrAPaletteFile) {
  ScratchDir dir;
  Bytes cel = AppFixtures::GradientCel();
  for (std::size_t i = 0; i < 768; ++i) cel[32 + i] = static_cast<std::uint8_t>((i * 29 + 11) % 64);
  dir.Write("IN.CEL", cel);
  const Bytes header(cel.begin() + 32, cel.begin() + 800), pixels(cel.begin() + 800, cel.end());
  const Bytes other = AppFixtures::OddPalette();
  dir.Write("OTHER.COL", other);

  MustConvert(dir, {"palette", "IN.CEL", "OUT.COL"});
  EXPECT_EQ(dir.Read("OUT.COL"), header);

  struct Case {
    std::vector<std::string> args;
    Bytes palette;
  } const views[] = {{{"view", "IN.CEL", "own.png"}, header},
                     {{"view", "IN.CEL", "other.png", "--palette", "OTHER.COL"}, other}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.args[2]);
    MustConvert(dir, v.args);
    const Decoded png = Decode(dir.path() / v.args[2]);
    ASSERT_TRUE(png.indexed);
    EXPECT_EQ(png.pixels, pixels);
    Bytes colours;
    for (std::uint8_t c : v.palette) colours.push_back(DacTo8(c));
    EXPECT_EQ(png.rgb, colours);
  }
}

// ---- failures ---------------------------------------------------------------------------

// Every file under the folder, hidden ones and temporary files included, with its size and
// a hash of its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string bytes = e.is_directory() ? "" : ReadText(e.path());
    files[fs::relative(e.path(), root).string()] =
        e.is_directory() ? "folder"
                         : std::to_string(bytes.size()) + " bytes #" + std::to_string(std::hash<std::string>()(bytes));
  }
  return files;
}

TEST(ConvertPicture, FailuresSayOneLineExitWith2AndLeaveNoFileBehind) {
  struct Case {
    std::vector<std::string> args;
    std::string says;  // a part of the message
    bool usage;        // a command-line mistake, with the hint to --help
  } const cases[] = {
      {{"picture", "missing.png", "OUT.CEL"}, "missing.png: No such file or directory", false},
      {{"picture", "notes.txt", "OUT.CEL"}, "notes.txt: not a picture", false},
      {{"picture", "empty.png", "OUT.CEL"}, "empty.png: ", false},
      {{"picture", "folder", "OUT.CEL"}, "folder: Is a directory", false},
      {{"palette", "short.cel", "OUT.COL"}, "short.cel: not a full-screen CEL (64799 bytes", false},
      {{"view", "short.cel", "out.png"}, "short.cel: not a full-screen CEL", false},
      {{"view", "GOOD.CEL", "out.png", "--palette", "short.cel"}, "short.cel: not a palette file", false},
      {{"picture", "pic.bmp", "nowhere/OUT.CEL"}, "nowhere/OUT.CEL: No such file or directory", false},
      {{"picture", "pic.bmp", "folder"}, "folder: Is a directory", false},
      {{"picture", "pic.bmp", "OLD.CEL", "--palette", "nowhere/OUT.COL"}, "nowhere/OUT.COL: ", false},
      {{"picture", "pic.bmp", "nowhere/OUT.CEL", "--palette", "OLD.COL"}, "nowhere/OUT.CEL: ", false},
      {{"palette", "GOOD.CEL", "folder"}, "folder: Is a directory", false},
      {{"view", "GOOD.CEL", "nowhere/out.png"}, "nowhere/out.png: ", false},
      {{"view", "GOOD.CEL", "folder"}, "folder: Is a directory", false},
      {{}, "no subcommand", true},
      {{"trace", "pic.bmp"}, "unknown subcommand 'trace'", true},
      {{"picture", "pic.bmp"}, "missing OUT.CEL", true},
      {{"picture", "pic.bmp", "OUT.CEL", "more"}, "unexpected argument more", true},
      {{"picture", "pic.bmp", "OUT.CEL", "--colours", "16"}, "unknown option --colours", true},
      {{"picture", "pic.bmp", "OUT.CEL", "-x"}, "unknown option -x", true},
      {{"picture", "pic.bmp", "OUT.CEL", "--fit", "stretch"}, "--fit must be pad, crop or scale", true},
      {{"picture", "pic.bmp", "OUT.CEL", "--fit"}, "--fit needs a value", true},
      {{"picture", "pic.bmp", "OUT.CEL", "--dither=yes"}, "--dither takes no value", true},
      {{"picture", "pic.bmp", "OUT.CEL", "--dither", "--dither"}, "--dither given twice", true},
      {{"picture", "pic.bmp", "OUT.CEL", "--free-ui-colours=yes"}, "--free-ui-colours takes no value", true},
      {{"picture", "pic.bmp", "OUT.CEL", "--palette", "./OUT.CEL"}, "same file", true},
      {{"palette", "GOOD.CEL", "OUT.COL", "--palette", "P.COL"}, "unknown option --palette", true},
      {{"view", "GOOD.CEL"}, "missing OUT.png", true},
      {{"font", "FONT", "out.bdf"}, "--size WxH is missing", true},
      {{"font", "FONT", "--size", "10", "out.bdf"}, "--size must be WxH", true},
      {{"font", "FONT", "--size", "1x10", "out.bdf"}, "--size must be WxH", true},
      {{"font", "FONT", "--size", "10x32", "out.bdf"}, "--size must be WxH", true},
      {{"font", "FONT", "--size", "10x10x", "out.bdf"}, "--size must be WxH", true},
      {{"font", "FONT", "--size=+8x8", "out.bdf"}, "--size must be WxH", true},
      {{"font", "FONT", "--size", "8x8", "out.bdf", "--first", "1114051"}, "--first must be", true},
      {{"font", "FONT", "--size", "8x8", "out.bdf", "--first", "-1"}, "--first must be", true},
      {{"font", "FONT", "--size", "8x8", "out.bdf", "--first", "3e1"}, "--first must be", true},
      {{"font", "FONT", "--size", "8x8", "out.bdf", "--first", "55290"}, "not all Unicode characters", false},
      {{"font", "FONT", "--size", "8x8"}, "missing OUT", true},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += " " + a;
    SCOPED_TRACE("runica-convert" + line);
    ScratchDir dir;
    dir.Write("pic.bmp", Bmp(PositionPicture(8, 8)));
    dir.Write("notes.txt", std::string("not a picture\n"));
    dir.Write("empty.png", Bytes());
    dir.Write("short.cel", AppFixtures::GradientCel(0, 64799));
    dir.Write("GOOD.CEL", AppFixtures::GradientCel());
    dir.Write("OLD.CEL", std::string("an older picture"));
    dir.Write("OLD.COL", std::string("an older palette"));
    dir.Write("FONT", Bytes(62 * 8 * 8, 1));
    fs::create_directory(dir.path() / "folder");
    const auto before = Snapshot(dir.path());

    const Ran r = Convert(dir, c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("runica-convert: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line: " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("--help") != std::string::npos, c.usage) << r.err;
    EXPECT_EQ(Snapshot(dir.path()), before);
  }
}

// ---- help ------------------------------------------------------------------------------

TEST(ConvertPicture, HelpTeachesEachSubcommandWithExamplesThatParse) {
  for (const char* ask : {"--help", "-h", "help"}) {
    SCOPED_TRACE(ask);
    ScratchDir dir;
    const Ran r = Convert(dir, {ask});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    std::set<std::string> taught;
    std::istringstream text(r.out);
    for (std::string line; std::getline(text, line);) {
      std::istringstream words(line);
      std::vector<std::string> args;
      for (std::string w; words >> std::quoted(w);) args.push_back(w);
      if (args.size() < 2 || args[0] != "runica-convert" || line.find('[') != std::string::npos) continue;
      // An example: runs as far as its missing files, never a mistake of the command line.
      args.erase(args.begin());
      taught.insert(args[0]);
      const Ran example = Convert(dir, args);
      EXPECT_EQ(example.exitCode, 2) << line;
      EXPECT_EQ(example.err.find("--help"), std::string::npos) << line << ": " << example.err;
    }
    EXPECT_EQ(taught, (std::set<std::string>{"picture", "palette", "view", "font", "grab", "import", "sample"}));
  }
}

// ---- in Runica --------------------------------------------------------------------------

TEST(ConvertPicture, RunicaShowsEachConvertedPictureInItsOwnColoursAndItsMenusInTheirs) {
  using namespace AppFixtures;
  struct Case {
    std::string name;
    std::function<void(const ScratchDir&)> make;  // writes "in.png" or "in.bmp"
    std::vector<std::string> args;                // after "picture"
  } const cases[] = {
      {"200 true colours and Runica's own, padded",
       [](const ScratchDir& d) { TrueColourPng(d, "in.png", 300, 190, TwoHundredAndRunicas); },
       {"in.png"}},
      {"thousands of colours", [](const ScratchDir& d) { TrueColourPng(d, "in.png", kW, kH, Gradients); }, {"in.png"}},
      {"thousands of colours, dithered and padded",
       [](const ScratchDir& d) { TrueColourPng(d, "in.png", 300, 180, Gradients); },
       {"in.png", "--dither"}},
      {"paletted, none of Runica's entries used", [](const ScratchDir& d) { d.Write("in.bmp", Bmp(AvoidingRunicas())); },
       {"in.bmp"}},
      {"paletted, Runica's entries moved", [](const ScratchDir& d) { d.Write("in.bmp", Bmp(Bands(40, 300, 190))); },
       {"in.bmp", "--free-ui-colours"}},
  };
  const Bytes standard = PalletteCol();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir work;
    c.make(work);
    std::vector<std::string> args = {"picture"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"0.CEL", "--palette", "0.COL"});
    MustConvert(work, args);
    const CelParts cel = ReadCel(work, "0.CEL");
    EXPECT_EQ(work.Read("0.COL"), cel.palette);
    for (const int k : Convert::kInterfaceColours) EXPECT_EQ(EntryColour(cel.palette, k), EntryColour(standard, k)) << "entry " << k;

    ScratchDir dir;
    dir.AddDemoFiles();
    fs::remove(dir.path() / "SAMPLE.CEL");
    dir.Write("0.CEL", work.Read("0.CEL"));
    dir.Write("0.COL", work.Read("0.COL"));
    // "*.*": ".", "..", 0.CEL, 0.COL, PALLETTE.COL, SMALL.FON; "*.cel": ".", "..", 0.CEL.
    const auto r = TestSupport::RunScript(dir, LoadPal(3) + Choose(kScreenTitle, kBand1) + PickFile(2) + "shot back\n",
                                          {.demoFiles = false});
    EXPECT_EQ(r.exitCode, 255) << r.stderrText;
    const auto shot = TestSupport::ReadVgaShot(dir, "back");
    EXPECT_EQ(shot.palette, cel.palette);
    // The picture's own indices under the bar that LOAD CEL leaves open, and the bar's
    // face, separators and lettering in PALLETTE.COL's colours.
    Canvas want(dir.Read("SMALL.FON"));
    want.px = cel.pixels;
    want.Bar(true);
    ExpectRows(shot, want);
    for (const int k : {7, 128, 50}) EXPECT_EQ(EntryColour(shot.palette, k), EntryColour(standard, k)) << "entry " << k;
  }
}

}  // namespace

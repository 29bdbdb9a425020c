// SPDX-License-Identifier: MIT
// convert/colour_mapping.cpp — exact palettes for few colours, libimagequant for many.
#include "convert/colour_mapping.h"

#include <libimagequant.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace Convert {

namespace {

// Turns a frame of RGB bytes into 8-bit indices and a palette at the DAC's precision. MapColours
// first numbers the distinct colours, and their count picks the path: up to 256 are copied one to
// one by MapExactly, more go through Quantize. Both paths must leave padding at index 0 with black
// in entry 0; NumberColours does it by numbering black first, Quantize by exchanging two entries
// at the end. The frame must hold three bytes for each of kCelPixels pixels.
constexpr std::size_t kMostColours = 256;

// Packs a pixel as 0xRRGGBB, so bytes 255, 128, 0 give 0xFF8000; MapExactly takes it apart in the
// same layout.
std::uint32_t ColourAt(const std::vector<std::uint8_t>& rgb, std::size_t pixel) {
  return static_cast<std::uint32_t>(rgb[3 * pixel]) << 16 | static_cast<std::uint32_t>(rgb[3 * pixel + 1]) << 8 |
         rgb[3 * pixel + 2];
}

void SetEntry(Palette& palette, std::size_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  palette[3 * index] = EightToDac(r);
  palette[3 * index + 1] = EightToDac(g);
  palette[3 * index + 2] = EightToDac(b);
}

// Numbers the frame's colours in the order they first appear, black first when there is
// padding.
std::unordered_map<std::uint32_t, std::size_t> NumberColours(const std::vector<std::uint8_t>& rgb, bool padded,
                                                             std::vector<std::uint32_t>& order) {
  std::unordered_map<std::uint32_t, std::size_t> index;
  if (padded) {
    index.emplace(0, 0);
    order.push_back(0);
  }
  for (std::size_t p = 0; p < kCelPixels; ++p) {
    const std::uint32_t colour = ColourAt(rgb, p);
    // A colour already known is not inserted again, which keeps `index` and `order` in step. With
    // padding, the pixels red, red, blue give red 1 and blue 2, and a black pixel shares the
    // padding's 0.
    if (index.emplace(colour, order.size()).second) order.push_back(colour);
  }
  return index;
}

void MapExactly(const std::vector<std::uint8_t>& rgb, const std::unordered_map<std::uint32_t, std::size_t>& index,
                const std::vector<std::uint32_t>& order, Cel& cel) {
  for (std::size_t i = 0; i < order.size(); ++i) {
    SetEntry(cel.palette, i, static_cast<std::uint8_t>(order[i] >> 16), static_cast<std::uint8_t>(order[i] >> 8),
             static_cast<std::uint8_t>(order[i]));
  }
  for (std::size_t p = 0; p < kCelPixels; ++p) cel.pixels[p] = static_cast<std::uint8_t>(index.at(ColourAt(rgb, p)));
}

// Lets the smart pointers free libimagequant's objects when Check throws halfway through Quantize.
struct Destroy {
  void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
  void operator()(liq_image* image) const { liq_image_destroy(image); }
  void operator()(liq_result* result) const { liq_result_destroy(result); }
};
using Attr = std::unique_ptr<liq_attr, Destroy>;
using Image = std::unique_ptr<liq_image, Destroy>;
using Result = std::unique_ptr<liq_result, Destroy>;

void Check(liq_error status, const std::string& input) {
  if (status != LIQ_OK) {
    throw Error(input, "its colours could not be reduced to 256 (libimagequant error " +
                           std::to_string(static_cast<int>(status)) + ")");
  }
}

// Returns the number of palette entries made.
std::size_t Quantize(const std::vector<std::uint8_t>& rgb, const FrameMap& map, bool dither, const std::string& input,
                     Cel& cel) {
  std::vector<liq_color> rgba(kCelPixels);
  for (std::size_t p = 0; p < kCelPixels; ++p) rgba[p] = {rgb[3 * p], rgb[3 * p + 1], rgb[3 * p + 2], 255};

  Attr attr(liq_attr_create());
  if (!attr) throw Error(input, "out of memory");
  Check(liq_set_max_colors(attr.get(), static_cast<int>(kMostColours)), input);
  // The DAC keeps 6 bits of each component: the palette need not be finer than that.
  Check(liq_set_min_posterization(attr.get(), 2), input);
  // The image refers to `rgba` instead of copying it, so that vector is declared earlier and
  // outlives it.
  Image image(liq_image_create_rgba(attr.get(), rgba.data(), kCelWidth, kCelHeight, 0));
  if (!image) throw Error(input, "out of memory");
  if (map.padded) Check(liq_image_add_fixed_color(image.get(), liq_color{0, 0, 0, 255}), input);

  liq_result* quantized = nullptr;
  Check(liq_image_quantize(image.get(), attr.get(), &quantized), input);
  Result result(quantized);
  // The dithering level has to be set before remapping, which is the step that uses it.
  Check(liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f), input);
  Check(liq_write_remapped_image(result.get(), image.get(), cel.pixels.data(), cel.pixels.size()), input);

  const liq_palette* palette = liq_get_palette(result.get());
  const std::size_t count = std::min<std::size_t>(palette->count, kMostColours);
  for (std::size_t i = 0; i < count; ++i) {
    SetEntry(cel.palette, i, palette->entries[i].r, palette->entries[i].g, palette->entries[i].b);
  }

  // The padding's colour (black, held in the palette) becomes index 0.
  if (!map.padded) return count;
  const auto padding = std::find(map.source.begin(), map.source.end(), FrameMap::kPadding) - map.source.begin();
  const std::uint8_t black = cel.pixels[static_cast<std::size_t>(padding)];
  // If black landed at 37, entries 0 and 37 trade places and so do the pixels' indices, which
  // leaves the picture looking the same. The else keeps a pixel just changed from being changed
  // back.
  if (black == 0) return count;
  for (int c = 0; c < 3; ++c) std::swap(cel.palette[3u * black + c], cel.palette[c]);
  for (auto& pixel : cel.pixels) {
    if (pixel == black) {
      pixel = 0;
    } else if (pixel == 0) {
      pixel = black;
    }
  }
  return count;
}

}  // namespace

MappedColours MapColours(const std::vector<std::uint8_t>& rgb, const FrameMap& map, bool dither,
                         const std::string& input) {
  MappedColours mapped;
  std::vector<std::uint32_t> order;
  const auto index = NumberColours(rgb, map.padded, order);
  mapped.colours = order.size();
  // The padding's black counts too: a padded picture with 256 colours, none of them black, makes
  // 257 and is quantized.
  if (mapped.colours <= kMostColours) {
    MapExactly(rgb, index, order, mapped.cel);
    mapped.entries = mapped.colours;
  } else {
    mapped.quantized = true;
    mapped.entries = Quantize(rgb, map, dither, input, mapped.cel);
  }
  return mapped;
}

}  // namespace Convert

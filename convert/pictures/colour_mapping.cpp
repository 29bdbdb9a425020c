// SPDX-License-Identifier: MIT
// convert/pictures/colour_mapping.cpp — exact palettes for few colours, libimagequant for many, and
// Runica's interface colours kept clear of both.
#include "convert/pictures/colour_mapping.h"

#include <libimagequant.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "platform/core/colour_table.h"

namespace Convert {

namespace {

constexpr std::size_t kMostColours = 256;

std::uint32_t ColourAt(std::span<const std::uint8_t> rgb, std::size_t pixel) {
  return static_cast<std::uint32_t>(rgb[3 * pixel]) << 16 | static_cast<std::uint32_t>(rgb[3 * pixel + 1]) << 8 |
         rgb[3 * pixel + 2];
}

// A colour as the DAC shows it: its three 6-bit values in one number.
std::uint32_t DacOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint32_t>(EightToDac(r)) << 16 | static_cast<std::uint32_t>(EightToDac(g)) << 8 |
         EightToDac(b);
}
std::uint32_t EntryOf(const Palette& palette, std::size_t entry) {
  return static_cast<std::uint32_t>(palette[3 * entry] & 63) << 16 |
         static_cast<std::uint32_t>(palette[3 * entry + 1] & 63) << 8 | (palette[3 * entry + 2] & 63);
}

void SetEntry(Palette& palette, std::size_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  palette[3 * index] = EightToDac(r);
  palette[3 * index + 1] = EightToDac(g);
  palette[3 * index + 2] = EightToDac(b);
}

// The entries for a picture's colours: a colour equal to an interface colour's default (as
// `interfaceColour` gives it, in the colours' own terms) takes that entry; the others take the free entries in order, and once
// those are gone the interface entries no colour has taken, in kInterfaceColours' order
// (InterfaceColoursTaken names them afterwards). With `keepBlack`, entry 0 stays black
// whatever the colours are. The caller gives no more colours than fit.
template <typename InterfaceColour>
std::vector<std::uint8_t> AssignEntries(const std::vector<std::uint32_t>& colours, bool keepBlack,
                                        InterfaceColour interfaceColour) {
  std::vector<int> entry(colours.size(), -1);
  std::array<bool, 256> taken{};
  taken[0] = keepBlack;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    for (const std::uint8_t k : kInterfaceColours) {
      if (colours[i] == interfaceColour(k)) {
        entry[i] = k;
        taken[k] = true;
        break;
      }
    }
  }
  std::size_t nextFree = 0, nextSpare = 0;
  std::vector<std::uint8_t> out(colours.size());
  for (std::size_t i = 0; i < colours.size(); ++i) {
    if (entry[i] < 0) {
      while (nextFree < 256 && IsInterfaceColour(nextFree)) ++nextFree;
      if (nextFree < 256) {
        entry[i] = static_cast<int>(nextFree++);
      } else {
        while (nextSpare < kInterfaceColours.size() && taken[kInterfaceColours[nextSpare]]) ++nextSpare;
        if (nextSpare == kInterfaceColours.size()) throw std::logic_error("more picture colours than palette entries");
        entry[i] = kInterfaceColours[nextSpare++];
      }
    }
    out[i] = static_cast<std::uint8_t>(entry[i]);
  }
  return out;
}

std::size_t EntriesUsed(const std::vector<std::uint8_t>& pixels) {
  std::array<bool, 256> used{};
  for (const std::uint8_t p : pixels) used[p] = true;
  return static_cast<std::size_t>(std::count(used.begin(), used.end(), true));
}

// Numbers the frame's colours in the order they first appear, black first when there is
// padding, as long as they fit a palette; returns how many distinct colours there are. The
// count takes a bit a possible colour (2 MB), whatever the frame's size.
std::size_t NumberColours(std::span<const std::uint8_t> rgb, const FrameMap& map,
                          std::unordered_map<std::uint32_t, std::size_t>& index, std::vector<std::uint32_t>& order) {
  std::vector<bool> seen(std::size_t{1} << 24, false);
  std::size_t colours = 0;
  const auto count = [&](std::uint32_t colour) {
    if (!seen[colour]) {
      seen[colour] = true;
      ++colours;
    }
    if (order.size() <= kMostColours && index.emplace(colour, order.size()).second) order.push_back(colour);
  };
  if (map.padded) count(0);
  const std::size_t pixels = map.Pixels();
  for (std::size_t p = 0; p < pixels; ++p) count(ColourAt(rgb, p));
  return colours;
}

// An interface entry's default colour as DacOf gives it, and widened to 8 bits as ColourAt does.
std::uint32_t InterfaceDac(std::uint8_t entry) { return EntryOf(DefaultPalette(), entry); }
std::uint32_t InterfaceEightBit(std::uint8_t entry) {
  const Palette& standard = DefaultPalette();
  return static_cast<std::uint32_t>(DacTo8(standard[3u * entry])) << 16 |
         static_cast<std::uint32_t>(DacTo8(standard[3u * entry + 1])) << 8 | DacTo8(standard[3u * entry + 2]);
}

void SetExact(Colours& exact, std::size_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  exact[3 * index] = r;
  exact[3 * index + 1] = g;
  exact[3 * index + 2] = b;
}

// Each colour keeps its 8 bits in `exact`: one that only rounds to an interface colour takes
// an entry of its own, so that two colours one DAC step apart stay two.
void MapExactly(std::span<const std::uint8_t> rgb, const std::unordered_map<std::uint32_t, std::size_t>& index,
                const std::vector<std::uint32_t>& order, MappedColours& mapped) {
  const std::vector<std::uint8_t> entry = AssignEntries(order, false, InterfaceEightBit);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto r = static_cast<std::uint8_t>(order[i] >> 16), g = static_cast<std::uint8_t>(order[i] >> 8),
               b = static_cast<std::uint8_t>(order[i]);
    SetEntry(mapped.cel.palette, entry[i], r, g, b);
    SetExact(mapped.exact, entry[i], r, g, b);
  }
  for (std::size_t p = 0; p < mapped.cel.pixels.size(); ++p) mapped.cel.pixels[p] = entry[index.at(ColourAt(rgb, p))];
}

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

// libimagequant reads the frame a row at a time, made opaque as it goes: no copy of the
// whole frame in its colours of four bytes.
struct Rows {
  std::span<const std::uint8_t> rgb;
  std::size_t width;
};
void RowOf(liq_color out[], int row, int width, void* user) {
  const Rows& rows = *static_cast<const Rows*>(user);
  const std::uint8_t* in = rows.rgb.data() + 3 * static_cast<std::size_t>(row) * rows.width;
  for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
    out[x] = {in[3 * x], in[3 * x + 1], in[3 * x + 2], 255};
  }
}

// The interface colours are given to libimagequant as colours the palette must hold, so
// that it makes at most kFreeEntries of its own and a pixel may still show one of them
// where it is the nearest.
void Quantize(std::span<const std::uint8_t> rgb, const FrameMap& map, bool dither, const std::string& input,
              MappedColours& mapped) {
  Rows rows{rgb, static_cast<std::size_t>(map.width)};
  Attr attr(liq_attr_create());
  if (!attr) throw Error(input, "out of memory");
  Check(liq_set_max_colors(attr.get(), static_cast<int>(kMostColours)), input);
  // The DAC keeps 6 bits of each component: the palette need not be finer than that.
  Check(liq_set_min_posterization(attr.get(), 2), input);
  Image image(liq_image_create_custom(attr.get(), RowOf, &rows, map.width, map.height, 0));
  if (!image) throw Error(input, "out of memory");
  const Palette& standard = DefaultPalette();
  for (const std::uint8_t k : kInterfaceColours) {
    const liq_color colour{DacTo8(standard[3u * k]), DacTo8(standard[3u * k + 1]), DacTo8(standard[3u * k + 2]), 255};
    Check(liq_image_add_fixed_color(image.get(), colour), input);
  }

  liq_result* quantized = nullptr;
  Check(liq_image_quantize(image.get(), attr.get(), &quantized), input);
  Result result(quantized);
  Check(liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f), input);
  // Remapped in place: the entries libimagequant gives become the palette's afterwards.
  std::vector<std::uint8_t>& remapped = mapped.cel.pixels;
  Check(liq_write_remapped_image(result.get(), image.get(), remapped.data(), remapped.size()), input);

  const liq_palette* palette = liq_get_palette(result.get());
  const std::size_t count = std::min<std::size_t>(palette->count, kMostColours);
  std::vector<std::uint32_t> dac(count);
  for (std::size_t i = 0; i < count; ++i) {
    dac[i] = DacOf(palette->entries[i].r, palette->entries[i].g, palette->entries[i].b);
  }
  const std::vector<std::uint8_t> entry = AssignEntries(dac, map.padded, InterfaceDac);
  // The padding is black, colour 0, even where dithering spreads a neighbour's error to it.
  std::vector<bool> used(count, false);
  for (std::size_t p = 0; p < remapped.size(); ++p) {
    const bool shown = map.Shows(p) && remapped[p] < count;
    if (shown) used[remapped[p]] = true;
    remapped[p] = shown ? entry[remapped[p]] : 0;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const liq_color& c = palette->entries[i];
    if (!used[i]) continue;
    SetEntry(mapped.cel.palette, entry[i], c.r, c.g, c.b);
    SetExact(mapped.exact, entry[i], c.r, c.g, c.b);
  }
}

}  // namespace

bool IsInterfaceColour(std::size_t entry) {
  return std::find(kInterfaceColours.begin(), kInterfaceColours.end(), entry) != kInterfaceColours.end();
}

const Palette& DefaultPalette() { return Platform::ColourTable::PowerOnPalette(); }

std::string EntryList(const std::vector<std::uint8_t>& entries) {
  std::string text;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) text += i + 1 == entries.size() ? " and " : ", ";
    text += std::to_string(entries[i]);
  }
  return text;
}

MappedColours MapColours(std::span<const std::uint8_t> rgb, const FrameMap& map, bool dither,
                         const std::string& input) {
  if (rgb.size() != 3 * map.Pixels()) throw std::logic_error("a frame of another size than its map");
  MappedColours mapped;
  mapped.cel.palette = DefaultPalette();
  mapped.exact = Widened(mapped.cel.palette);
  mapped.cel.pixels.assign(map.Pixels(), 0);
  std::unordered_map<std::uint32_t, std::size_t> index;
  std::vector<std::uint32_t> order;
  mapped.colours = NumberColours(rgb, map, index, order);
  if (mapped.colours <= kMostColours) {
    MapExactly(rgb, index, order, mapped);
  } else {
    mapped.quantized = true;
    Quantize(rgb, map, dither, input, mapped);
  }
  mapped.entries = EntriesUsed(mapped.cel.pixels);
  return mapped;
}

std::vector<std::uint8_t> InterfaceColoursTaken(const Cel& cel) {
  std::vector<std::uint8_t> taken;
  for (const std::uint8_t k : kInterfaceColours) {
    if (EntryOf(cel.palette, k) != EntryOf(DefaultPalette(), k)) taken.push_back(k);
  }
  return taken;
}

PalettedColours CompletePalette(Cel& cel, const FrameMap& map, bool freeInterface, Colours* exact) {
  const Palette& standard = DefaultPalette();
  if (cel.pixels.size() != map.Pixels()) throw std::logic_error("a frame of another size than its map");
  std::array<bool, 256> used{};
  for (std::size_t p = 0; p < cel.pixels.size(); ++p) {
    if (map.Shows(p)) used[cel.pixels[p]] = true;
  }
  Palette palette = standard;
  Colours colours = Widened(standard);
  for (std::size_t i = 0; i < 256; ++i) {
    const auto at = static_cast<std::ptrdiff_t>(3 * i);
    if (used[i]) std::copy_n(cel.palette.begin() + at, 3, palette.begin() + at);
    if (used[i] && exact) std::copy_n(exact->begin() + at, 3, colours.begin() + at);
  }

  PalettedColours result;
  for (const std::uint8_t k : kInterfaceColours) {
    if (used[k] && EntryOf(palette, k) != EntryOf(standard, k)) result.inUse.push_back(k);
  }
  if (freeInterface) {
    // The most needed first: kInterfaceColours backwards.
    std::array<std::uint8_t, 256> to{};
    for (std::size_t i = 0; i < 256; ++i) to[i] = static_cast<std::uint8_t>(i);
    std::size_t free = 0;
    for (auto k = kInterfaceColours.rbegin(); k != kInterfaceColours.rend(); ++k) {
      if (std::find(result.inUse.begin(), result.inUse.end(), *k) == result.inUse.end()) continue;
      while (free < 256 && (used[free] || IsInterfaceColour(free))) ++free;
      if (free == 256) break;
      to[*k] = static_cast<std::uint8_t>(free);
      used[free] = true;
      std::copy_n(palette.begin() + 3 * *k, 3, palette.begin() + static_cast<std::ptrdiff_t>(3 * free));
      std::copy_n(standard.begin() + 3 * *k, 3, palette.begin() + 3 * *k);
      std::copy_n(colours.begin() + 3 * *k, 3, colours.begin() + static_cast<std::ptrdiff_t>(3 * free));
      for (std::size_t c = 0; c < 3; ++c) colours[3u * *k + c] = DacTo8(standard[3u * *k + c]);
      result.moved.emplace_back(*k, static_cast<std::uint8_t>(free));
    }
    for (std::size_t p = 0; p < cel.pixels.size(); ++p) {
      if (map.Shows(p)) cel.pixels[p] = to[cel.pixels[p]];
    }
    std::sort(result.moved.begin(), result.moved.end());
    std::erase_if(result.inUse, [&](std::uint8_t k) {
      return std::any_of(result.moved.begin(), result.moved.end(), [&](const auto& m) { return m.first == k; });
    });
  }
  std::sort(result.inUse.begin(), result.inUse.end());
  cel.palette = palette;
  if (exact) *exact = colours;
  return result;
}

}  // namespace Convert

// SPDX-License-Identifier: MIT
// convert/fonts/layer_colours.cpp — the used colours kept, or reduced from their histogram.
#include "convert/fonts/layer_colours.h"

#include <libimagequant.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "convert/base/convert_files.h"

namespace Convert {

namespace {

// Gives each used colour an entry in a palette of at most 256. ColoursOfLayers merges equal
// colours and adds up their pixel counts; up to 256 distinct ones are kept exactly, in order of
// first use, and more go to Reduce, where libimagequant weighs them by those counts. entryOf first
// points into the distinct colours and is redirected after a reduction; unused colours keep -1.
constexpr std::size_t kMostEntries = 256;

// One deleter for four kinds of handle: the overload picks the matching destroy call.
struct Destroy {
  void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
  void operator()(liq_histogram* histogram) const { liq_histogram_destroy(histogram); }
  void operator()(liq_image* image) const { liq_image_destroy(image); }
  void operator()(liq_result* result) const { liq_result_destroy(result); }
};

void Check(liq_error status) {
  if (status != LIQ_OK) {
    throw Error("", "the glyphs' colours could not be reduced to 256 (libimagequant error " +
                        std::to_string(static_cast<int>(status)) + ")");
  }
}

// Takes ownership of a raw handle and turns null into an Error, so callers can use get() without a
// test.
template <typename T>
std::unique_ptr<T, Destroy> Made(T* made) {
  if (made == nullptr) throw Error("", "out of memory reducing the glyphs' colours");
  return std::unique_ptr<T, Destroy>(made);
}

// The palette libimagequant makes for `distinct` (weighted by `weight`), and the entry each
// of them is drawn in: the colours themselves remapped as a picture of one row, undithered.
std::vector<Rgb> Reduce(const std::vector<Rgb>& distinct, const std::vector<std::size_t>& weight,
                        std::vector<int>& entryOfDistinct) {
  const auto attr = Made(liq_attr_create());
  Check(liq_set_max_colors(attr.get(), static_cast<int>(kMostEntries)));
  const auto histogram = Made(liq_histogram_create(attr.get()));
  std::vector<liq_histogram_entry> entries;
  for (std::size_t i = 0; i < distinct.size(); ++i) {
    // Capped before the cast, so that a huge count cannot wrap round in the narrower type.
    const unsigned count = static_cast<unsigned>(std::min<std::size_t>(weight[i], 1u << 30));
    entries.push_back({{distinct[i][0], distinct[i][1], distinct[i][2], 255}, std::max(count, 1u)});
  }
  Check(liq_histogram_add_colors(histogram.get(), attr.get(), entries.data(), static_cast<int>(entries.size()), 0));
  liq_result* quantized = nullptr;
  Check(liq_histogram_quantize(histogram.get(), attr.get(), &quantized));
  const auto result = Made(quantized);
  // With dithering an entry could depend on neighbouring pixels; without it, only on the colour
  // itself.
  Check(liq_set_dithering_level(result.get(), 0.0f));

  std::vector<liq_color> row;
  for (const Rgb& c : distinct) row.push_back({c[0], c[1], c[2], 255});
  const int width = static_cast<int>(row.size());
  // One pixel for each distinct colour, so remapped[i] belongs to distinct[i]. The image reads
  // `row` in place, so `row` must outlive it.
  const auto image = Made(liq_image_create_rgba(attr.get(), row.data(), width, 1, 0));
  std::vector<unsigned char> remapped(row.size());
  Check(liq_write_remapped_image(result.get(), image.get(), remapped.data(), remapped.size()));

  // Only the entries some colour is drawn in, in the order of their first use.
  const liq_palette* palette = liq_get_palette(result.get());
  std::vector<Rgb> kept;
  std::map<unsigned, int> keptOf;
  entryOfDistinct.assign(distinct.size(), 0);
  for (std::size_t i = 0; i < distinct.size(); ++i) {
    const unsigned at = std::min<unsigned>(remapped[i], palette->count - 1);
    // Colours remapped to 9, 4, 9 get the new numbers 0, 1, 0, and two colours are kept.
    const auto [it, added] = keptOf.emplace(at, static_cast<int>(kept.size()));
    if (added) kept.push_back({palette->entries[at].r, palette->entries[at].g, palette->entries[at].b});
    entryOfDistinct[i] = it->second;
  }
  return kept;
}

}  // namespace

LayerColours ColoursOfLayers(const std::vector<Rgb>& colours, const std::vector<std::size_t>& pixels) {
  LayerColours out;
  out.entryOf.assign(colours.size(), -1);
  std::vector<Rgb> distinct;
  std::vector<std::size_t> weight;
  std::map<Rgb, int> indexOf;
  for (std::size_t k = 0; k < colours.size(); ++k) {
    // A colour with no pixel count of its own is treated as unused.
    if (k >= pixels.size() || pixels[k] == 0) continue;
    const auto [it, added] = indexOf.emplace(colours[k], static_cast<int>(distinct.size()));
    if (added) {
      distinct.push_back(colours[k]);
      weight.push_back(0);
    }
    weight[static_cast<std::size_t>(it->second)] += pixels[k];
    out.entryOf[k] = it->second;
  }
  // Taken before the move and any reduction, so it still tells how many colours there were.
  out.distinct = distinct.size();
  if (distinct.size() <= kMostEntries) {
    out.palette = std::move(distinct);
    return out;
  }
  std::vector<int> entryOfDistinct;
  out.palette = Reduce(distinct, weight, entryOfDistinct);
  // Follows the second step, from distinct colour to reduced entry.
  for (int& entry : out.entryOf) {
    if (entry >= 0) entry = entryOfDistinct[static_cast<std::size_t>(entry)];
  }
  return out;
}

}  // namespace Convert

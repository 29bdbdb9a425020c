// SPDX-License-Identifier: MIT
// convert/fonts/ttf_writer.cpp — the face checked, its glyphs traced into outlines (and colour
// layers), then one function a table, then the table directory and the checksums.
#include "convert/fonts/ttf_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string_view>

#include "convert/base/convert_files.h"
#include "convert/fonts/layer_colours.h"
#include "convert/fonts/pixel_outlines.h"
#include "platform/screen/cp437.h"

namespace Convert {

namespace {

constexpr std::size_t kMostGlyphs = 65535;

// A table's bytes, written big-endian as every sfnt field is.
struct Bytes {
  std::vector<std::uint8_t> data;
  void U8(unsigned v) { data.push_back(static_cast<std::uint8_t>(v)); }
  void U16(unsigned v) {
    U8((v >> 8) & 0xFFu);
    U8(v & 0xFFu);
  }
  void S16(int v) { U16(static_cast<unsigned>(v) & 0xFFFFu); }
  void U32(std::uint32_t v) {
    U16(v >> 16);
    U16(v & 0xFFFFu);
  }
  void S64(std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    U32(static_cast<std::uint32_t>(u >> 32));
    U32(static_cast<std::uint32_t>(u & 0xFFFFFFFFu));
  }
  void Tag(const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) U8(static_cast<unsigned char>(tag[i]));
  }
  void Append(const std::vector<std::uint8_t>& more) { data.insert(data.end(), more.begin(), more.end()); }
  void PadTo4() {
    while (data.size() % 4 != 0) U8(0);
  }
  std::size_t Size() const { return data.size(); }
  void PutU32At(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) data[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  }
};

// One glyph of the font file: .notdef, a face glyph or a colour layer.
struct Glyph {
  std::string name;
  std::vector<Contour> contours;
  int advance = 0;                             // font units
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // 0 when there are no contours
  int points = 0;
  char32_t code = 0;   // of the face's glyph it is or is a layer of
  bool layer = false;  // a colour layer
};

Glyph MakeGlyph(std::string name, int advance, std::vector<Contour> contours) {
  Glyph g{std::move(name), std::move(contours), advance};
  bool first = true;
  for (const Contour& c : g.contours) {
    for (const OutlinePoint& p : c) {
      g.xMin = first ? p.x : std::min(g.xMin, p.x);
      g.yMin = first ? p.y : std::min(g.yMin, p.y);
      g.xMax = first ? p.x : std::max(g.xMax, p.x);
      g.yMax = first ? p.y : std::max(g.yMax, p.y);
      first = false;
    }
    g.points += static_cast<int>(c.size());
  }
  return g;
}

struct Layer {
  unsigned glyph, entry;  // the layer's glyph, its CPAL entry
};

// Everything the tables are made from.
struct Font {
  int unit = 0, em = 0, ascender = 0, descender = 0;  // descender: below the baseline, <= 0
  std::vector<Glyph> glyphs;                          // .notdef, the face's glyphs, the layers
  std::map<char32_t, unsigned> glyphOfCode;           // the character map
  std::vector<std::vector<Layer>> layersOf;           // each face glyph's layers, when layered
  LayerColours colours;
  bool layered = false, fixedPitch = true;
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0, minLeft = 0, minRight = 0, maxAdvance = 0;
  int maxPoints = 0, maxContours = 0;
};

bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

[[noreturn]] void Refuse(const std::string& reason) { throw Error("", reason); }

void CheckFace(const TrueTypeFace& face, int unit) {
  if (face.height < 2 || face.height > 255) Refuse("glyphs " + std::to_string(face.height) + " rows high (2..255)");
  if (face.ascent < 1 || face.ascent > face.height) {
    Refuse("an ascent of " + std::to_string(face.ascent) + " rows in glyphs " + std::to_string(face.height) +
           " high (1.." + std::to_string(face.height) + ")");
  }
  std::map<char32_t, bool> seen;
  for (const TrueTypeGlyph& g : face.glyphs) {
    const std::string which = "the glyph of code " + std::to_string(static_cast<unsigned long>(g.code));
    if (g.code > 0x10FFFF || (g.code >= 0xD800 && g.code <= 0xDFFF)) Refuse(which + ": not a Unicode character");
    if (!seen.emplace(g.code, true).second) Refuse(which + " is given twice");
    if (g.width < 0 || g.advance < 0 || g.ink.size() != static_cast<std::size_t>(g.width) * face.height) {
      Refuse(which + ": its ink is not width x height pixels");
    }
    for (const std::uint16_t k : g.ink) {
      if (k > face.colours.size()) Refuse(which + ": ink colour " + std::to_string(k) + " is not among the colours");
    }
    // Every coordinate and advance in its field: x in 16 bits signed, the advance unsigned.
    const long right = (static_cast<long>(g.left) + g.width) * unit, left = static_cast<long>(g.left) * unit;
    if (left < -32768 || right > 32767 || static_cast<long>(g.advance) * unit > 65535) {
      Refuse(which + ": wider than a TrueType glyph of this height can be");
    }
  }
}

std::string GlyphName(char32_t code) {
  char name[16];
  if (IsControl(code)) {
    std::snprintf(name, sizeof name, "code%03u", static_cast<unsigned>(code));
  } else {
    std::snprintf(name, sizeof name, code > 0xFFFF ? "u%05X" : "uni%04X", static_cast<unsigned>(code));
  }
  return name;
}

// The pixels of the face's glyphs inked in each colour, for the layers' palette.
std::vector<std::size_t> PixelsOfColours(const TrueTypeFace& face) {
  std::vector<std::size_t> pixels(face.colours.size(), 0);
  for (const TrueTypeGlyph& g : face.glyphs) {
    for (const std::uint16_t k : g.ink) {
      if (k > 0) ++pixels[k - 1u];
    }
  }
  return pixels;
}

std::uint16_t InkAt(const TrueTypeGlyph& g, int column, int row) {
  return g.ink[static_cast<std::size_t>(row) * static_cast<std::size_t>(g.width) + static_cast<std::size_t>(column)];
}

// The palette entries a glyph's ink uses, lowest first.
std::vector<unsigned> EntriesOf(const TrueTypeGlyph& g, const LayerColours& colours) {
  std::vector<bool> used(colours.palette.size(), false);
  for (const std::uint16_t k : g.ink) {
    if (k > 0) used[static_cast<std::size_t>(colours.entryOf[k - 1u])] = true;
  }
  std::vector<unsigned> entries;
  for (std::size_t entry = 0; entry < used.size(); ++entry) {
    if (used[entry]) entries.push_back(static_cast<unsigned>(entry));
  }
  return entries;
}

// Whether the font gets colour layers: with --colour for any ink, by default for two
// colours or more, with --no-colour never.
bool Layered(TrueTypeFace::Layers layers, std::size_t inkColours) {
  switch (layers) {
    case TrueTypeFace::Layers::Always:
      return inkColours >= 1;
    case TrueTypeFace::Layers::Never:
      return false;
    case TrueTypeFace::Layers::Auto:
      break;
  }
  return inkColours >= 2;
}

void RefuseMoreGlyphsThanFit(const TrueTypeFace& face, const Font& font) {
  std::size_t layers = 0;
  for (const TrueTypeGlyph& g : face.glyphs) layers += font.layered ? EntriesOf(g, font.colours).size() : 0;
  const std::size_t total = 1 + face.glyphs.size() + layers;
  if (total <= kMostGlyphs) return;
  Refuse("the font needs " + std::to_string(total) + " glyphs (.notdef, " + std::to_string(face.glyphs.size()) +
         " characters and " + std::to_string(layers) + " colour layers), more than the 65535 a TrueType font holds");
}

// The font's extremes, as head, hhea and OS/2 give them.
void MeasureExtremes(Font& font) {
  bool any = false;
  for (const Glyph& g : font.glyphs) {
    font.maxAdvance = std::max(font.maxAdvance, g.advance);
    font.fixedPitch = font.fixedPitch && g.advance == font.glyphs[0].advance;
    if (g.contours.empty()) continue;
    font.xMin = any ? std::min(font.xMin, g.xMin) : g.xMin;
    font.yMin = any ? std::min(font.yMin, g.yMin) : g.yMin;
    font.xMax = any ? std::max(font.xMax, g.xMax) : g.xMax;
    font.yMax = any ? std::max(font.yMax, g.yMax) : g.yMax;
    font.minLeft = any ? std::min(font.minLeft, g.xMin) : g.xMin;
    font.minRight = any ? std::min(font.minRight, g.advance - g.xMax) : g.advance - g.xMax;
    font.maxPoints = std::max(font.maxPoints, g.points);
    font.maxContours = std::max(font.maxContours, static_cast<int>(g.contours.size()));
    any = true;
  }
}

// .notdef (the frame of a box as wide as the widest advance), each face glyph, and, when the
// font is layered, each glyph's colours in the order of their palette entries. Every glyph
// stands on the baseline at y = 0 with its descent below, its ink `left` pixels right of
// the pen.
Font Trace(const TrueTypeFace& face, int unit) {
  Font font;
  font.unit = unit;
  font.em = face.height * unit;
  font.ascender = face.ascent * unit;
  font.descender = -(face.height - face.ascent) * unit;
  if (face.layers != TrueTypeFace::Layers::Never) font.colours = ColoursOfLayers(face.colours, PixelsOfColours(face));
  font.layered = Layered(face.layers, font.colours.palette.size());
  RefuseMoreGlyphsThanFit(face, font);

  const int height = face.height;
  int frame = 2;
  for (const TrueTypeGlyph& g : face.glyphs) frame = std::max(frame, g.advance);
  const auto onFrame = [&](int column, int row) {
    return column == 0 || row == 0 || column == frame - 1 || row == height - 1;
  };
  font.glyphs.push_back(
      MakeGlyph(".notdef", frame * unit, PixelOutlines(frame, height, unit, onFrame, {0, font.descender})));
  for (const TrueTypeGlyph& g : face.glyphs) {
    const auto inked = [&](int column, int row) { return InkAt(g, column, row) != 0; };
    font.glyphs.push_back(MakeGlyph(GlyphName(g.code), g.advance * unit,
                                    PixelOutlines(g.width, height, unit, inked, {g.left * unit, font.descender})));
    font.glyphs.back().code = g.code;
    if (!IsControl(g.code)) font.glyphOfCode[g.code] = static_cast<unsigned>(font.glyphs.size() - 1);
  }
  font.layersOf.resize(face.glyphs.size());
  for (std::size_t i = 0; font.layered && i < face.glyphs.size(); ++i) {
    const TrueTypeGlyph& g = face.glyphs[i];
    for (const unsigned entry : EntriesOf(g, font.colours)) {
      const auto inEntry = [&](int column, int row) {
        const std::uint16_t k = InkAt(g, column, row);
        return k != 0 && font.colours.entryOf[k - 1u] == static_cast<int>(entry);
      };
      font.layersOf[i].push_back({static_cast<unsigned>(font.glyphs.size()), entry});
      font.glyphs.push_back(MakeGlyph(font.glyphs[i + 1].name + ".c" + std::to_string(entry), g.advance * unit,
                                      PixelOutlines(g.width, height, unit, inEntry, {g.left * unit, font.descender})));
      font.glyphs.back().code = g.code;
      font.glyphs.back().layer = true;
    }
  }
  MeasureExtremes(font);
  for (const Glyph& g : font.glyphs) {
    if (g.points <= 65535 && g.contours.size() <= 32767) continue;
    Refuse("the glyph of code " + std::to_string(static_cast<unsigned long>(g.code)) +
           (g.layer ? " needs, in one of its colours, " : " needs ") + std::to_string(g.points) + " points in " +
           std::to_string(g.contours.size()) +
           " contours, more than the 65535 points and 32767 contours a TrueType glyph holds");
  }
  return font;
}

// ---- the tables ---------------------------------------------------------------------------

// glyf and loca (long offsets). A simple glyph description: all points on the curve, no
// instructions, the coordinates as deltas in one byte where they fit. An empty glyph has
// no description at all.
std::vector<std::uint8_t> GlyphDescription(const Glyph& g) {
  Bytes b;
  if (g.contours.empty()) return {};
  constexpr unsigned kOnCurve = 0x01, kXShort = 0x02, kYShort = 0x04, kXSame = 0x10, kYSame = 0x20;
  b.S16(static_cast<int>(g.contours.size()));
  b.S16(g.xMin);
  b.S16(g.yMin);
  b.S16(g.xMax);
  b.S16(g.yMax);
  int end = -1;
  for (const Contour& c : g.contours) {
    end += static_cast<int>(c.size());
    b.U16(static_cast<unsigned>(end));
  }
  b.U16(0);  // no instructions
  Bytes flags, xs, ys;
  // One coordinate's delta: its flag bits, and the bytes it takes.
  const auto delta = [](int d, unsigned shortBit, unsigned sameBit, Bytes& out) {
    if (d == 0) return sameBit;
    if (d > -256 && d < 256) {
      out.U8(static_cast<unsigned>(d < 0 ? -d : d));
      return shortBit | (d > 0 ? sameBit : 0u);
    }
    out.S16(d);
    return 0u;
  };
  OutlinePoint last{0, 0};
  for (const Contour& c : g.contours) {
    for (const OutlinePoint& p : c) {
      unsigned flag = kOnCurve;
      flag |= delta(p.x - last.x, kXShort, kXSame, xs);
      flag |= delta(p.y - last.y, kYShort, kYSame, ys);
      flags.U8(flag);
      last = p;
    }
  }
  b.Append(flags.data);
  b.Append(xs.data);
  b.Append(ys.data);
  b.PadTo4();
  return b.data;
}

std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> GlyfAndLoca(const Font& font) {
  Bytes glyf, loca;
  for (const Glyph& g : font.glyphs) {
    loca.U32(static_cast<std::uint32_t>(glyf.Size()));
    glyf.Append(GlyphDescription(g));
  }
  loca.U32(static_cast<std::uint32_t>(glyf.Size()));
  return {glyf.data, loca.data};
}

std::vector<std::uint8_t> HeadTable(const Font& font, const TrueTypeFace& face) {
  Bytes head;
  const std::int64_t date = face.created + 2082844800;  // from 1970 to 1904
  head.U16(1);
  head.U16(0);
  head.U32(0x00010000);  // fontRevision 1.0
  head.U32(0);           // checkSumAdjustment, set once the file is whole
  head.U32(0x5F0F3CF5);
  head.U16(0x000B);  // baseline at y = 0, origin at x = 0, integer scaling
  head.U16(static_cast<unsigned>(font.em));
  head.S64(date);
  head.S64(date);
  head.S16(font.xMin);
  head.S16(font.yMin);
  head.S16(font.xMax);
  head.S16(font.yMax);
  head.U16(0);                                   // macStyle
  head.U16(static_cast<unsigned>(face.height));  // lowestRecPPEM: one pixel a font pixel
  head.S16(2);                                   // fontDirectionHint
  head.S16(1);                                   // indexToLocFormat: long
  head.S16(0);                                   // glyphDataFormat
  return head.data;
}

std::vector<std::uint8_t> HheaTable(const Font& font) {
  Bytes hhea;
  hhea.U16(1);
  hhea.U16(0);
  hhea.S16(font.ascender);
  hhea.S16(font.descender);
  hhea.S16(0);  // lineGap
  hhea.U16(static_cast<unsigned>(font.maxAdvance));
  hhea.S16(font.minLeft);  // every lsb is its glyph's xMin
  hhea.S16(font.minRight);
  hhea.S16(font.xMax);  // xMaxExtent: the largest lsb + (xMax - xMin), which is xMax
  hhea.S16(1);          // caretSlopeRise: upright
  hhea.S16(0);
  hhea.S16(0);
  for (int i = 0; i < 4; ++i) hhea.S16(0);
  hhea.S16(0);  // metricDataFormat
  hhea.U16(static_cast<unsigned>(font.glyphs.size()));
  return hhea.data;
}

std::vector<std::uint8_t> HmtxTable(const Font& font) {
  Bytes hmtx;
  for (const Glyph& g : font.glyphs) {
    hmtx.U16(static_cast<unsigned>(g.advance));
    hmtx.S16(g.xMin);
  }
  return hmtx.data;
}

std::vector<std::uint8_t> MaxpTable(const Font& font) {
  Bytes maxp;
  maxp.U32(0x00010000);
  maxp.U16(static_cast<unsigned>(font.glyphs.size()));
  maxp.U16(static_cast<unsigned>(font.maxPoints));
  maxp.U16(static_cast<unsigned>(font.maxContours));
  maxp.U16(0);  // maxCompositePoints
  maxp.U16(0);  // maxCompositeContours
  maxp.U16(2);  // maxZones
  maxp.U16(0);  // maxTwilightPoints
  maxp.U16(0);  // maxStorage
  maxp.U16(0);  // maxFunctionDefs
  maxp.U16(0);  // maxInstructionDefs
  maxp.U16(1);  // maxStackElements: prep's one value
  maxp.U16(0);  // maxSizeOfInstructions: the glyphs have none
  maxp.U16(0);  // maxComponentElements
  maxp.U16(0);  // maxComponentDepth
  return maxp.data;
}

// A control value program that only says what TrueType assumes anyway: no dropout control.
// A font with no bytecode at all is handed to FreeType's auto-hinter, which moves the
// pixels' edges; with it, the squares are scaled as they are.
std::vector<std::uint8_t> PrepTable() { return {0xB0, 0x00, 0x85}; }  // PUSHB[0] 0, SCANCTRL

// The binary-search fields of a table of `count` entries (the sfnt directory, cmap format 4's
// segments): the largest power of two not above `count`, and its log 2.
struct SearchFields {
  unsigned power, log;
};
SearchFields SearchRange(unsigned count) {
  SearchFields f{1, 0};
  while (f.power * 2 <= count) {
    f.power *= 2;
    ++f.log;
  }
  return f;
}

// cmap: format 4 for the characters of the Basic Multilingual Plane (one segment a run of
// codes whose glyphs follow each other, and the closing segment for 0xFFFF), and format 12
// for all of them where a code lies past it. Format 4 is left out where it would not fit
// its 16-bit length (codes scattered over the whole plane); format 12 then maps them all.
std::vector<std::uint8_t> Format4(const std::map<char32_t, unsigned>& glyphOfCode) {
  struct Segment {
    unsigned start, end, glyph;
  };
  std::vector<Segment> segments;
  for (const auto& [code, glyph] : glyphOfCode) {
    if (code > 0xFFFE) break;
    if (!segments.empty() && segments.back().end + 1 == code &&
        segments.back().glyph + (code - segments.back().start) == glyph) {
      segments.back().end = code;
    } else {
      segments.push_back({static_cast<unsigned>(code), static_cast<unsigned>(code), glyph});
    }
  }
  segments.push_back({0xFFFF, 0xFFFF, 0});
  const auto count = static_cast<unsigned>(segments.size());
  if (16 + 8 * static_cast<std::size_t>(count) > 0xFFFF) return {};
  const auto [power, log] = SearchRange(count);
  Bytes sub;
  sub.U16(4);
  sub.U16(16 + 8 * count);
  sub.U16(0);  // language
  sub.U16(count * 2);
  sub.U16(power * 2);
  sub.U16(log);
  sub.U16(count * 2 - power * 2);
  for (const Segment& s : segments) sub.U16(s.end);
  sub.U16(0);
  for (const Segment& s : segments) sub.U16(s.start);
  for (const Segment& s : segments) sub.U16((s.glyph - s.start) & 0xFFFFu);
  for (std::size_t i = 0; i < segments.size(); ++i) sub.U16(0);
  return sub.data;
}

std::vector<std::uint8_t> Format12(const std::map<char32_t, unsigned>& glyphOfCode) {
  struct Group {
    std::uint32_t start, end, glyph;
  };
  std::vector<Group> groups;
  for (const auto& [code, glyph] : glyphOfCode) {
    if (!groups.empty() && groups.back().end + 1 == code &&
        groups.back().glyph + (code - groups.back().start) == glyph) {
      groups.back().end = code;
    } else {
      groups.push_back({code, code, glyph});
    }
  }
  Bytes sub;
  sub.U16(12);
  sub.U16(0);
  sub.U32(static_cast<std::uint32_t>(16 + 12 * groups.size()));
  sub.U32(0);  // language
  sub.U32(static_cast<std::uint32_t>(groups.size()));
  for (const Group& g : groups) {
    sub.U32(g.start);
    sub.U32(g.end);
    sub.U32(g.glyph);
  }
  return sub.data;
}

std::vector<std::uint8_t> CmapTable(const std::map<char32_t, unsigned>& glyphOfCode) {
  const std::vector<std::uint8_t> bmp = Format4(glyphOfCode);
  const bool beyond = !glyphOfCode.empty() && glyphOfCode.rbegin()->first >= 0xFFFF;
  const std::vector<std::uint8_t> full = beyond || bmp.empty() ? Format12(glyphOfCode) : std::vector<std::uint8_t>{};
  struct Record {
    unsigned platform, encoding;
    const std::vector<std::uint8_t>* table;
  };
  std::vector<Record> records;  // sorted by platform and encoding
  if (!bmp.empty()) records.push_back({0, 3, &bmp});
  if (!full.empty()) records.push_back({0, 4, &full});
  if (!bmp.empty()) records.push_back({3, 1, &bmp});
  if (!full.empty()) records.push_back({3, 10, &full});
  Bytes b;
  b.U16(0);
  b.U16(static_cast<unsigned>(records.size()));
  const std::uint32_t start = static_cast<std::uint32_t>(4 + 8 * records.size());
  for (const Record& r : records) {
    b.U16(r.platform);
    b.U16(r.encoding);
    b.U32(start + (r.table == &bmp ? 0 : static_cast<std::uint32_t>(bmp.size())));
  }
  b.Append(bmp);
  b.Append(full);
  return b.data;
}

// ---- name -----------------------------------------------------------------------------

// Mac Roman's characters 80h..FFh.
constexpr char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

// A name's characters: its UTF-8 decoded (broken sequences skipped), control characters
// left out.
std::u32string Characters(const std::string& text) {
  std::u32string out;
  for (const char32_t c : Platform::Cp437::DecodeUtf8(text)) {
    if (!IsControl(c)) out.push_back(c);
  }
  return out;
}

std::vector<std::uint8_t> Utf16Be(const std::u32string& text) {
  Bytes b;
  for (const char32_t c : text) {
    if (c >= 0x10000) {
      b.U16(0xD800 + ((c - 0x10000) >> 10));
      b.U16(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      b.U16(c);
    }
  }
  return b.data;
}

// Mac Roman holds ASCII and 128 more; the characters it cannot hold are left out.
std::vector<std::uint8_t> MacRoman(const std::u32string& text) {
  std::vector<std::uint8_t> out;
  for (const char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<std::uint8_t>(c));
      continue;
    }
    const auto* at = std::find(std::begin(kMacRoman), std::end(kMacRoman), c);
    if (at != std::end(kMacRoman)) out.push_back(static_cast<std::uint8_t>(0x80 + (at - std::begin(kMacRoman))));
  }
  return out;
}

// A PostScript name: printable ASCII but for spaces and the characters PostScript reserves,
// at most 63 of them.
std::u32string PostScriptName(const std::u32string& family) {
  std::u32string name;
  for (const char32_t c : family) {
    const bool printable = c > ' ' && c < 127;
    if (printable && std::u32string_view(U"[](){}<>/%").find(c) == std::u32string_view::npos && name.size() < 63) {
      name += c;
    }
  }
  return name.empty() ? U"Runica" : name;
}

// Each name twice: for Windows (Unicode, UTF-16BE, US English) and for the Macintosh (Mac
// Roman, English), the records sorted by platform, then name ID.
std::vector<std::uint8_t> NameTable(const TrueTypeFace& face) {
  std::u32string family = Characters(face.family);
  if (family.empty()) family = U"Runica";
  const std::u32string postScript = PostScriptName(family);
  std::vector<std::pair<unsigned, std::u32string>> names;
  if (const std::u32string copyright = Characters(face.copyright); !copyright.empty()) names.push_back({0, copyright});
  names.push_back({1, family});
  names.push_back({2, U"Regular"});
  names.push_back({3, U"runica-convert: " + postScript});
  names.push_back({4, family});
  names.push_back({5, U"Version 1.0"});
  names.push_back({6, postScript});

  struct Record {
    unsigned platform, encoding, language, id;
    std::vector<std::uint8_t> text;
  };
  std::vector<Record> records;
  for (const auto& [id, text] : names) {
    std::vector<std::uint8_t> mac = MacRoman(text);
    // A family of no character Mac Roman holds goes by its PostScript name there; a
    // copyright of none is left to the Windows record.
    if (mac.empty() && (id == 1 || id == 4)) mac = MacRoman(postScript);
    if (!mac.empty()) records.push_back({1, 0, 0, id, mac});
  }
  for (const auto& [id, text] : names) records.push_back({3, 1, 0x0409, id, Utf16Be(text)});

  Bytes b, strings;
  b.U16(0);
  b.U16(static_cast<unsigned>(records.size()));
  b.U16(static_cast<unsigned>(6 + 12 * records.size()));
  for (const Record& r : records) {
    if (strings.Size() + r.text.size() > 0xFFFF)
      Refuse("the family name and copyright are too long for the name table");
    b.U16(r.platform);
    b.U16(r.encoding);
    b.U16(r.language);
    b.U16(r.id);
    b.U16(static_cast<unsigned>(r.text.size()));
    b.U16(static_cast<unsigned>(strings.Size()));
    strings.Append(r.text);
  }
  b.Append(strings.data);
  return b.data;
}

// ---- OS/2 -----------------------------------------------------------------------------

// The Unicode blocks of OS/2's ulUnicodeRange bits: a bit is set when the font holds a
// character of one of its blocks.
struct UnicodeBlock {
  char32_t first, last;
  unsigned bit;
};
constexpr UnicodeBlock kUnicodeBlocks[] = {
    {0x0000, 0x007F, 0},     {0x0080, 0x00FF, 1},     {0x0100, 0x017F, 2},     {0x0180, 0x024F, 3},
    {0x0250, 0x02AF, 4},     {0x1D00, 0x1D7F, 4},     {0x1D80, 0x1DBF, 4},     {0x02B0, 0x02FF, 5},
    {0xA700, 0xA71F, 5},     {0x0300, 0x036F, 6},     {0x1DC0, 0x1DFF, 6},     {0x0370, 0x03FF, 7},
    {0x2C80, 0x2CFF, 8},     {0x0400, 0x04FF, 9},     {0x0500, 0x052F, 9},     {0x2DE0, 0x2DFF, 9},
    {0xA640, 0xA69F, 9},     {0x0530, 0x058F, 10},    {0x0590, 0x05FF, 11},    {0xA500, 0xA63F, 12},
    {0x0600, 0x06FF, 13},    {0x0750, 0x077F, 13},    {0x07C0, 0x07FF, 14},    {0x0900, 0x097F, 15},
    {0x0980, 0x09FF, 16},    {0x0A00, 0x0A7F, 17},    {0x0A80, 0x0AFF, 18},    {0x0B00, 0x0B7F, 19},
    {0x0B80, 0x0BFF, 20},    {0x0C00, 0x0C7F, 21},    {0x0C80, 0x0CFF, 22},    {0x0D00, 0x0D7F, 23},
    {0x0E00, 0x0E7F, 24},    {0x0E80, 0x0EFF, 25},    {0x10A0, 0x10FF, 26},    {0x2D00, 0x2D2F, 26},
    {0x1B00, 0x1B7F, 27},    {0x1100, 0x11FF, 28},    {0x1E00, 0x1EFF, 29},    {0x2C60, 0x2C7F, 29},
    {0xA720, 0xA7FF, 29},    {0x1F00, 0x1FFF, 30},    {0x2000, 0x206F, 31},    {0x2E00, 0x2E7F, 31},
    {0x2070, 0x209F, 32},    {0x20A0, 0x20CF, 33},    {0x20D0, 0x20FF, 34},    {0x2100, 0x214F, 35},
    {0x2150, 0x218F, 36},    {0x2190, 0x21FF, 37},    {0x27F0, 0x27FF, 37},    {0x2900, 0x297F, 37},
    {0x2B00, 0x2BFF, 37},    {0x2200, 0x22FF, 38},    {0x2A00, 0x2AFF, 38},    {0x27C0, 0x27EF, 38},
    {0x2980, 0x29FF, 38},    {0x2300, 0x23FF, 39},    {0x2400, 0x243F, 40},    {0x2440, 0x245F, 41},
    {0x2460, 0x24FF, 42},    {0x2500, 0x257F, 43},    {0x2580, 0x259F, 44},    {0x25A0, 0x25FF, 45},
    {0x2600, 0x26FF, 46},    {0x2700, 0x27BF, 47},    {0x3000, 0x303F, 48},    {0x3040, 0x309F, 49},
    {0x30A0, 0x30FF, 50},    {0x31F0, 0x31FF, 50},    {0x3100, 0x312F, 51},    {0x31A0, 0x31BF, 51},
    {0x3130, 0x318F, 52},    {0xA840, 0xA87F, 53},    {0x3200, 0x32FF, 54},    {0x3300, 0x33FF, 55},
    {0xAC00, 0xD7AF, 56},    {0x10900, 0x1091F, 58},  {0x4E00, 0x9FFF, 59},    {0x2E80, 0x2EFF, 59},
    {0x2F00, 0x2FDF, 59},    {0x2FF0, 0x2FFF, 59},    {0x3400, 0x4DBF, 59},    {0x20000, 0x2A6DF, 59},
    {0x3190, 0x319F, 59},    {0xE000, 0xF8FF, 60},    {0x31C0, 0x31EF, 61},    {0xF900, 0xFAFF, 61},
    {0x2F800, 0x2FA1F, 61},  {0xFB00, 0xFB4F, 62},    {0xFB50, 0xFDFF, 63},    {0xFE20, 0xFE2F, 64},
    {0xFE10, 0xFE1F, 65},    {0xFE30, 0xFE4F, 65},    {0xFE50, 0xFE6F, 66},    {0xFE70, 0xFEFF, 67},
    {0xFF00, 0xFFEF, 68},    {0xFFF0, 0xFFFF, 69},    {0x0F00, 0x0FFF, 70},    {0x0700, 0x074F, 71},
    {0x0780, 0x07BF, 72},    {0x0D80, 0x0DFF, 73},    {0x1000, 0x109F, 74},    {0x1200, 0x137F, 75},
    {0x1380, 0x139F, 75},    {0x2D80, 0x2DDF, 75},    {0x13A0, 0x13FF, 76},    {0x1400, 0x167F, 77},
    {0x1680, 0x169F, 78},    {0x16A0, 0x16FF, 79},    {0x1780, 0x17FF, 80},    {0x19E0, 0x19FF, 80},
    {0x1800, 0x18AF, 81},    {0x2800, 0x28FF, 82},    {0xA000, 0xA48F, 83},    {0xA490, 0xA4CF, 83},
    {0x1700, 0x177F, 84},    {0x10300, 0x1032F, 85},  {0x10330, 0x1034F, 86},  {0x10400, 0x1044F, 87},
    {0x1D000, 0x1D24F, 88},  {0x1D400, 0x1D7FF, 89},  {0xF0000, 0x10FFFD, 90}, {0xFE00, 0xFE0F, 91},
    {0xE0100, 0xE01EF, 91},  {0xE0000, 0xE007F, 92},  {0x1900, 0x194F, 93},    {0x1950, 0x197F, 94},
    {0x1980, 0x19DF, 95},    {0x1A00, 0x1A1F, 96},    {0x2C00, 0x2C5F, 97},    {0x2D30, 0x2D7F, 98},
    {0x4DC0, 0x4DFF, 99},    {0xA800, 0xA82F, 100},   {0x10000, 0x1013F, 101}, {0x10140, 0x1018F, 102},
    {0x10380, 0x1039F, 103}, {0x103A0, 0x103DF, 104}, {0x10450, 0x1047F, 105}, {0x10480, 0x104AF, 106},
    {0x10800, 0x1083F, 107}, {0x10A00, 0x10A5F, 108}, {0x1D300, 0x1D35F, 109}, {0x12000, 0x1247F, 110},
    {0x1D360, 0x1D37F, 111}, {0x1B80, 0x1BBF, 112},   {0x1C00, 0x1C4F, 113},   {0x1C50, 0x1C7F, 114},
    {0xA880, 0xA8DF, 115},   {0xA900, 0xA92F, 116},   {0xA930, 0xA95F, 117},   {0xAA00, 0xAA5F, 118},
    {0x10190, 0x101CF, 119}, {0x101D0, 0x101FF, 120}, {0x102A0, 0x102DF, 121}, {0x10280, 0x1029F, 121},
    {0x10920, 0x1093F, 121}, {0x1F000, 0x1F09F, 122},
};

std::array<std::uint32_t, 4> UnicodeRanges(const std::map<char32_t, unsigned>& glyphOfCode) {
  std::array<std::uint32_t, 4> bits{};
  const auto set = [&](unsigned bit) { bits[bit / 32] |= 1u << (bit % 32); };
  for (const auto& entry : glyphOfCode) {
    const char32_t code = entry.first;
    if (code > 0xFFFF) set(57);  // a character past the Basic Multilingual Plane
    for (const UnicodeBlock& block : kUnicodeBlocks) {
      if (code >= block.first && code <= block.last) set(block.bit);
    }
  }
  return bits;
}

// The code pages of OS/2's ulCodePageRange bits the font can stand for: those whose script's
// letters it holds, each in at least one case (or, for code page 437, all of its upper half).
struct CodePage {
  unsigned bit;
  std::vector<std::pair<char32_t, char32_t>> capitals, small;  // runs of letters, each case
};

bool HoldsAll(const std::map<char32_t, unsigned>& glyphOfCode, const std::vector<std::pair<char32_t, char32_t>>& runs) {
  if (runs.empty()) return false;
  for (const auto& [first, last] : runs) {
    for (char32_t c = first; c <= last; ++c) {
      if (glyphOfCode.count(c) == 0) return false;
    }
  }
  return true;
}

std::array<std::uint32_t, 2> CodePageRanges(const std::map<char32_t, unsigned>& glyphOfCode) {
  const std::vector<std::pair<char32_t, char32_t>> latin = {{'A', 'Z'}}, latinSmall = {{'a', 'z'}};
  const std::vector<std::pair<char32_t, char32_t>> cyrillic = {{0x0410, 0x042F}}, cyrillicSmall = {{0x0430, 0x044F}};
  const std::vector<std::pair<char32_t, char32_t>> greek = {{0x0391, 0x03A1}, {0x03A3, 0x03A9}},
                                                   greekSmall = {{0x03B1, 0x03C9}};
  const std::vector<std::pair<char32_t, char32_t>> hebrew = {{0x05D0, 0x05EA}};
  const std::vector<std::pair<char32_t, char32_t>> arabic = {{0x0621, 0x063A}, {0x0641, 0x064A}};
  const std::vector<std::pair<char32_t, char32_t>> thai = {{0x0E01, 0x0E2E}};
  const std::vector<std::pair<char32_t, char32_t>> kana = {{0x3041, 0x3093}, {0x30A1, 0x30F6}};
  const CodePage pages[] = {
      {0, latin, latinSmall},              // 1252 Latin 1
      {2, cyrillic, cyrillicSmall},        // 1251 Cyrillic
      {3, greek, greekSmall},              // 1253 Greek
      {5, hebrew, {}},                     // 1255 Hebrew
      {6, arabic, {}},                     // 1256 Arabic
      {16, thai, {}},                      // 874 Thai
      {17, kana, {}},                      // 932 Japanese
      {32 + 17, cyrillic, cyrillicSmall},  // 866 MS-DOS Russian
      {32 + 21, hebrew, {}},               // 862 Hebrew
      {32 + 28, greek, greekSmall},        // 737 Greek
  };
  std::array<std::uint32_t, 2> bits{};
  for (const CodePage& page : pages) {
    if (HoldsAll(glyphOfCode, page.capitals) || HoldsAll(glyphOfCode, page.small)) {
      bits[page.bit / 32] |= 1u << (page.bit % 32);
    }
  }
  bool all437 = true;
  for (unsigned byte = 0x80; byte <= 0xFF && all437; ++byte) {
    const std::string character = Platform::Cp437::ToUtf8(std::string(1, static_cast<char>(byte)));
    const std::vector<char32_t> code = Platform::Cp437::DecodeUtf8(character);
    all437 = code.size() == 1 && glyphOfCode.count(code[0]) != 0;
  }
  if (all437) bits[1] |= 1u << 31;  // 437 US
  return bits;
}

std::vector<std::uint8_t> Os2Table(const Font& font) {
  const auto topOf = [&](char32_t code, int otherwise) {
    const auto it = font.glyphOfCode.find(code);
    if (it == font.glyphOfCode.end() || font.glyphs[it->second].contours.empty()) return otherwise;
    return font.glyphs[it->second].yMax;
  };
  // xAvgCharWidth: the mean advance of the glyphs that have one.
  long advances = 0, counted = 0;
  for (const Glyph& g : font.glyphs) {
    if (g.advance == 0) continue;
    advances += g.advance;
    ++counted;
  }
  const int em = font.em;
  Bytes os2;
  os2.U16(4);
  os2.S16(counted == 0 ? 0 : static_cast<int>((advances + counted / 2) / counted));
  os2.U16(400);            // Regular
  os2.U16(5);              // Medium (normal) width
  os2.U16(0);              // installable embedding
  os2.S16(em * 65 / 100);  // subscript x and y size, x and y offset
  os2.S16(em * 60 / 100);
  os2.S16(0);
  os2.S16(em * 7 / 100);
  os2.S16(em * 65 / 100);  // superscript likewise
  os2.S16(em * 60 / 100);
  os2.S16(0);
  os2.S16(em * 48 / 100);
  os2.S16(font.unit);  // strikeout: one pixel thick, at half the ascent
  os2.S16(font.ascender / font.unit / 2 * font.unit);
  os2.S16(0);  // sFamilyClass
  // Latin text, book weight, monospaced where every advance is the same.
  const unsigned panose[10] = {2, 0, 5, font.fixedPitch ? 9u : 0u, 0, 0, 0, 0, 0, 0};
  for (const unsigned p : panose) os2.U8(p);
  for (const std::uint32_t bits : UnicodeRanges(font.glyphOfCode)) os2.U32(bits);
  os2.Tag("NONE");
  os2.U16(0x00C0);  // REGULAR, USE_TYPO_METRICS
  const auto& codes = font.glyphOfCode;
  os2.U16(codes.empty() ? 0u : static_cast<unsigned>(std::min<char32_t>(codes.begin()->first, 0xFFFF)));
  os2.U16(codes.empty() ? 0u : static_cast<unsigned>(std::min<char32_t>(codes.rbegin()->first, 0xFFFF)));
  os2.S16(font.ascender);
  os2.S16(font.descender);
  os2.S16(0);
  os2.U16(static_cast<unsigned>(std::max(font.ascender, font.yMax)));     // usWinAscent
  os2.U16(static_cast<unsigned>(std::max(-font.descender, -font.yMin)));  // usWinDescent
  for (const std::uint32_t bits : CodePageRanges(font.glyphOfCode)) os2.U32(bits);
  os2.S16(topOf('x', 0));
  os2.S16(topOf('H', font.ascender));
  os2.U16(0);                                 // usDefaultChar: .notdef
  os2.U16(codes.count(' ') != 0 ? 32u : 0u);  // usBreakChar
  os2.U16(1);                                 // usMaxContext: no ligatures or kerning
  return os2.data;
}

// post format 2, with each glyph's name (format 3, none, past the 32767 names it indexes).
// The underline is a pixel thick, its top (which underlinePosition gives) a pixel below the
// baseline where the descent has two rows or more, else on the baseline: inside the descent
// wherever there is one.
std::vector<std::uint8_t> PostTable(const Font& font) {
  const bool named = font.glyphs.size() <= 32767;
  Bytes post;
  post.U32(named ? 0x00020000 : 0x00030000);
  post.U32(0);                                                  // italicAngle
  post.S16(font.descender <= -2 * font.unit ? -font.unit : 0);  // underlinePosition
  post.S16(font.unit);                                          // underlineThickness
  post.U32(font.fixedPitch ? 1 : 0);                            // isFixedPitch
  for (int i = 0; i < 4; ++i) post.U32(0);
  if (!named) return post.data;
  const auto count = static_cast<unsigned>(font.glyphs.size());
  post.U16(count);
  for (unsigned i = 0; i < count; ++i) post.U16(i == 0 ? 0 : 258 + i - 1);  // .notdef: the standard name
  for (unsigned i = 1; i < count; ++i) {
    const std::string& name = font.glyphs[i].name;
    post.U8(static_cast<unsigned>(name.size()));
    for (const char c : name) post.U8(static_cast<unsigned char>(c));
  }
  return post.data;
}

// COLR version 0: a base record for each glyph with ink, its layers in the order of their
// palette entries.
std::vector<std::uint8_t> ColrTable(const Font& font) {
  Bytes colr, records, layers;
  unsigned layerCount = 0, baseCount = 0;
  for (std::size_t i = 0; i < font.layersOf.size(); ++i) {
    const auto& mine = font.layersOf[i];
    if (mine.empty()) continue;
    records.U16(static_cast<unsigned>(i + 1));
    records.U16(layerCount);
    records.U16(static_cast<unsigned>(mine.size()));
    for (const Layer& layer : mine) {
      layers.U16(layer.glyph);
      layers.U16(layer.entry);
    }
    layerCount += static_cast<unsigned>(mine.size());
    ++baseCount;
  }
  colr.U16(0);
  colr.U16(baseCount);
  colr.U32(14);
  colr.U32(static_cast<std::uint32_t>(14 + records.Size()));
  colr.U16(layerCount);
  colr.Append(records.data);
  colr.Append(layers.data);
  return colr.data;
}

// CPAL version 0: one palette of the layers' colours, each blue, green, red, alpha.
std::vector<std::uint8_t> CpalTable(const Font& font) {
  const auto count = static_cast<unsigned>(font.colours.palette.size());
  Bytes cpal;
  cpal.U16(0);
  cpal.U16(count);  // numPaletteEntries
  cpal.U16(1);      // numPalettes
  cpal.U16(count);  // numColorRecords
  cpal.U32(14);     // offsetFirstColorRecord
  cpal.U16(0);      // the palette's first colour record
  for (const Rgb& c : font.colours.palette) {
    cpal.U8(c[2]);
    cpal.U8(c[1]);
    cpal.U8(c[0]);
    cpal.U8(255);
  }
  return cpal.data;
}

// ---- the file ---------------------------------------------------------------------------

std::uint32_t Checksum(const std::vector<std::uint8_t>& data) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < data.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < data.size() ? data[i + k] : 0u);
    sum += word;
  }
  return sum;
}

struct Table {
  char tag[5];
  std::vector<std::uint8_t> data;
};

// The sfnt wrapper: the table directory sorted by tag, each table on a 4-byte boundary, and
// head's checkSumAdjustment set so that the whole file sums to 0xB1B0AFBA.
std::vector<std::uint8_t> Sfnt(std::vector<Table> tables) {
  std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return std::string(a.tag) < b.tag; });
  const auto count = static_cast<unsigned>(tables.size());
  const auto [power, log] = SearchRange(count);
  Bytes file;
  file.U32(0x00010000);
  file.U16(count);
  file.U16(power * 16);
  file.U16(log);
  file.U16(count * 16 - power * 16);
  std::size_t offset = 12 + 16 * tables.size();
  std::size_t headAt = 0;
  for (const Table& t : tables) {
    for (int i = 0; i < 4; ++i) file.U8(static_cast<unsigned char>(t.tag[i]));
    file.U32(Checksum(t.data));
    file.U32(static_cast<std::uint32_t>(offset));
    file.U32(static_cast<std::uint32_t>(t.data.size()));
    if (std::string(t.tag) == "head") headAt = offset;
    offset += (t.data.size() + 3) / 4 * 4;
  }
  for (const Table& t : tables) {
    file.Append(t.data);
    file.PadTo4();
  }
  file.PutU32At(headAt + 8, 0xB1B0AFBAu - Checksum(file.data));
  return file.data;
}

}  // namespace

std::int64_t FontCreationTime() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch != nullptr && *epoch != '\0') {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (*end == '\0') return seconds;
  }
  return static_cast<std::int64_t>(std::time(nullptr));
}

int UnitsPerPixel(int height) { return std::min(128, 16384 / std::max(height, 1)); }

TrueTypeResult TrueTypeFont(const TrueTypeFace& face) {
  const int unit = UnitsPerPixel(face.height);
  CheckFace(face, unit);
  const Font font = Trace(face, unit);
  auto [glyf, loca] = GlyfAndLoca(font);
  std::vector<Table> tables = {
      {"head", HeadTable(font, face)}, {"hhea", HheaTable(font)}, {"maxp", MaxpTable(font)},
      {"OS/2", Os2Table(font)},        {"hmtx", HmtxTable(font)}, {"cmap", CmapTable(font.glyphOfCode)},
      {"loca", std::move(loca)},       {"glyf", std::move(glyf)}, {"name", NameTable(face)},
      {"post", PostTable(font)},       {"prep", PrepTable()},
  };
  TrueTypeResult result;
  if (font.layered) {
    tables.push_back({"COLR", ColrTable(font)});
    tables.push_back({"CPAL", CpalTable(font)});
    const std::size_t colours = font.colours.palette.size();
    result.notes.push_back("colour layers in " + std::to_string(colours) + (colours == 1 ? " colour" : " colours"));
    if (font.colours.Reduced()) {
      result.notes.push_back("colours reduced from " + std::to_string(font.colours.distinct) + " to " +
                             std::to_string(colours));
    }
  } else {
    result.notes.push_back("plain outlines, drawn in the text colour");
  }
  result.bytes = Sfnt(std::move(tables));
  return result;
}

std::string CharacterMapNote(const TrueTypeFace& face) {
  std::string left;
  const auto& glyphs = face.glyphs;
  for (std::size_t k = 0; k < glyphs.size(); ++k) {
    if (!IsControl(glyphs[k].code)) continue;
    const char32_t from = glyphs[k].code;
    while (k + 1 < glyphs.size() && IsControl(glyphs[k + 1].code) && glyphs[k + 1].code == glyphs[k].code + 1) ++k;
    left += (left.empty() ? "" : " and ") + std::to_string(static_cast<unsigned long>(from));
    if (glyphs[k].code != from) left += " to " + std::to_string(static_cast<unsigned long>(glyphs[k].code));
  }
  if (left.empty()) return left;
  return "note: codes " + left + " are control characters: their glyphs are in the font, but not in its character map";
}

}  // namespace Convert

// SPDX-License-Identifier: MIT
// convert/fonts/ttf_writer.cpp — the glyphs traced into outlines, then each table in its layout,
// then the table directory and the checksums.
#include "convert/fonts/ttf_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>

#include "convert/fonts/pixel_outlines.h"

namespace Convert {

namespace {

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

struct Glyph {
  std::string name;
  std::vector<Contour> contours;
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // 0 when there are no contours
  int points = 0;
};

Glyph MakeGlyph(std::string name, std::vector<Contour> contours) {
  Glyph g{std::move(name), std::move(contours)};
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

// A simple glyph description: all points on the curve, no instructions, the coordinates as
// deltas in one byte where they fit. An empty glyph has no description at all.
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

std::string GlyphName(int code) {
  char name[16];
  if (InCharacterMap(code)) {
    std::snprintf(name, sizeof name, "uni%04X", static_cast<unsigned>(code));
  } else {
    std::snprintf(name, sizeof name, "code%03d", code);
  }
  return name;
}

// UTF-8 to UTF-16 code units; a byte that does not start a valid sequence becomes U+FFFD,
// control characters are left out.
std::vector<std::uint16_t> Utf16(const std::string& text) {
  std::vector<std::uint16_t> units;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = [&](std::size_t at) { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u; };
    const unsigned lead = byte(i);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    std::uint32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (int k = 1; k < length; ++k) {
      const unsigned next = byte(i + static_cast<std::size_t>(k));
      if ((next & 0xC0) != 0x80) {
        length = 0;
        break;
      }
      code = (code << 6) | (next & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (length == 0 || code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      code = 0xFFFD;
      length = 1;
    }
    i += static_cast<std::size_t>(length);
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) continue;
    if (code >= 0x10000) {
      units.push_back(static_cast<std::uint16_t>(0xD800 + ((code - 0x10000) >> 10)));
      units.push_back(static_cast<std::uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<std::uint16_t>(code));
    }
  }
  return units;
}

// A PostScript name: printable ASCII but for spaces and the characters PostScript reserves,
// at most 63 of them.
std::string PostScriptName(const std::string& family) {
  std::string name;
  for (const char c : family) {
    const bool printable = c > ' ' && c < 127;
    if (printable && std::string("[](){}<>/%").find(c) == std::string::npos && name.size() < 63) name += c;
  }
  return name.empty() ? "Runica" : name;
}

std::vector<std::uint8_t> NameTable(const std::string& family) {
  std::vector<std::uint16_t> familyName = Utf16(family);
  if (familyName.empty()) familyName = Utf16("Runica");
  std::string ascii;
  for (const std::uint16_t u : familyName) ascii += u < 0x80 ? static_cast<char>(u) : '_';
  const std::vector<std::pair<int, std::vector<std::uint16_t>>> records = {
      {1, familyName},
      {2, Utf16("Regular")},
      {3, Utf16("runica-convert: " + PostScriptName(ascii))},
      {4, familyName},
      {5, Utf16("Version 1.000")},
      {6, Utf16(PostScriptName(ascii))},
  };
  Bytes b;
  b.U16(0);
  b.U16(static_cast<unsigned>(records.size()));
  b.U16(static_cast<unsigned>(6 + 12 * records.size()));
  Bytes strings;
  for (const auto& [id, text] : records) {
    b.U16(3);       // Windows
    b.U16(1);       // Unicode BMP
    b.U16(0x0409);  // English (United States)
    b.U16(static_cast<unsigned>(id));
    b.U16(static_cast<unsigned>(text.size() * 2));
    b.U16(static_cast<unsigned>(strings.Size()));
    for (const std::uint16_t u : text) strings.U16(u);
  }
  b.Append(strings.data);
  return b.data;
}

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

// cmap format 4: one segment a run of codes whose glyphs follow each other, and the closing
// segment for 0xFFFF.
std::vector<std::uint8_t> CmapTable(const std::map<int, int>& glyphOfCode) {
  struct Segment {
    int start, end, glyph;
  };
  std::vector<Segment> segments;
  for (const auto& [code, glyph] : glyphOfCode) {
    if (!segments.empty() && segments.back().end + 1 == code &&
        segments.back().glyph + (code - segments.back().start) == glyph) {
      segments.back().end = code;
    } else {
      segments.push_back({code, code, glyph});
    }
  }
  segments.push_back({0xFFFF, 0xFFFF, 0});
  const auto count = static_cast<unsigned>(segments.size());
  const auto [power, log] = SearchRange(count);
  Bytes sub;
  sub.U16(4);
  sub.U16(static_cast<unsigned>(16 + 8 * count));
  sub.U16(0);  // language
  sub.U16(count * 2);
  sub.U16(power * 2);
  sub.U16(log);
  sub.U16(count * 2 - power * 2);
  for (const Segment& s : segments) sub.U16(static_cast<unsigned>(s.end));
  sub.U16(0);
  for (const Segment& s : segments) sub.U16(static_cast<unsigned>(s.start));
  for (const Segment& s : segments) sub.U16(static_cast<unsigned>(s.glyph - s.start) & 0xFFFFu);
  for (std::size_t i = 0; i < segments.size(); ++i) sub.U16(0);

  Bytes b;
  b.U16(0);
  b.U16(2);
  for (const unsigned platform : {0u, 3u}) {
    b.U16(platform);
    b.U16(platform == 0 ? 3 : 1);  // Unicode BMP, Windows Unicode BMP
    b.U32(4 + 2 * 8);
  }
  b.Append(sub.data);
  return b.data;
}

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

bool InCharacterMap(int code) { return (code >= 32 && code <= 126) || (code >= 160 && code <= 255); }

std::string CharacterMapNote(const FontFile& font) {
  std::string left;
  for (int k = 0; k < kGlyphCount; ++k) {
    if (InCharacterMap(font.Code(k))) continue;
    const int from = font.Code(k);
    while (k + 1 < kGlyphCount && !InCharacterMap(font.Code(k + 1))) ++k;
    left += (left.empty() ? "" : " and ") + std::to_string(from);
    if (font.Code(k) != from) left += " to " + std::to_string(font.Code(k));
  }
  if (left.empty()) return left;
  return "note: codes " + left + " are control characters: their glyphs are in the font, but not in its character map";
}

std::int64_t FontCreationTime() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch != nullptr && *epoch != '\0') {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (*end == '\0') return seconds;
  }
  return static_cast<std::int64_t>(std::time(nullptr));
}

std::vector<std::uint8_t> TrueTypeFont(const FontFile& font, const TrueTypeOptions& options) {
  const int unit = kUnitsPerPixel;
  const int w = font.width, h = font.height;
  const int advance = w * unit, ascender = h * unit;

  // .notdef: the box's frame; the font's glyphs; then each glyph's colour layers.
  std::vector<Glyph> glyphs;
  glyphs.push_back(MakeGlyph(".notdef", PixelOutlines(w, h, unit, [&](int column, int row) {
                               return column == 0 || row == 0 || column == w - 1 || row == h - 1;
                             })));
  for (int k = 0; k < kGlyphCount; ++k) {
    glyphs.push_back(MakeGlyph(GlyphName(font.Code(k)), PixelOutlines(w, h, unit, [&](int column, int row) {
                                 return font.Lit(k, column, row);
                               })));
  }
  struct Layer {
    int glyph;
    unsigned colour;
  };
  std::vector<std::vector<Layer>> layersOf(kGlyphCount);
  if (options.colours) {
    for (int k = 0; k < kGlyphCount; ++k) {
      std::set<unsigned> colours;
      for (int column = 0; column < w; ++column) {
        for (int row = 0; row < h; ++row) {
          if (font.Lit(k, column, row)) colours.insert(font.At(k, column, row));
        }
      }
      for (const unsigned colour : colours) {
        layersOf[static_cast<std::size_t>(k)].push_back({static_cast<int>(glyphs.size()), colour});
        glyphs.push_back(MakeGlyph(glyphs[static_cast<std::size_t>(k) + 1].name + ".c" + std::to_string(colour),
                                   PixelOutlines(w, h, unit, [&](int column, int row) {
                                     return font.Lit(k, column, row) && font.At(k, column, row) == colour;
                                   })));
      }
    }
  }
  const auto glyphCount = static_cast<unsigned>(glyphs.size());

  std::map<int, int> glyphOfCode;
  for (int k = 0; k < kGlyphCount; ++k) {
    if (InCharacterMap(font.Code(k))) glyphOfCode[font.Code(k)] = k + 1;
  }

  // glyf and loca (long offsets).
  Bytes glyf, loca;
  for (const Glyph& g : glyphs) {
    loca.U32(static_cast<std::uint32_t>(glyf.Size()));
    glyf.Append(GlyphDescription(g));
  }
  loca.U32(static_cast<std::uint32_t>(glyf.Size()));

  int xMin = 0, yMin = 0, xMax = 0, yMax = 0, minRight = advance, maxPoints = 0, maxContours = 0;
  bool any = false;
  for (const Glyph& g : glyphs) {
    if (g.contours.empty()) continue;
    xMin = any ? std::min(xMin, g.xMin) : g.xMin;
    yMin = any ? std::min(yMin, g.yMin) : g.yMin;
    xMax = any ? std::max(xMax, g.xMax) : g.xMax;
    yMax = any ? std::max(yMax, g.yMax) : g.yMax;
    minRight = std::min(minRight, advance - g.xMax);
    maxPoints = std::max(maxPoints, g.points);
    maxContours = std::max(maxContours, static_cast<int>(g.contours.size()));
    any = true;
  }
  const auto topOf = [&](int code, int otherwise) {
    const auto it = glyphOfCode.find(code);
    if (it == glyphOfCode.end() || glyphs[static_cast<std::size_t>(it->second)].contours.empty()) return otherwise;
    return glyphs[static_cast<std::size_t>(it->second)].yMax;
  };

  Bytes head;
  const std::int64_t date = options.created + 2082844800;  // from 1970 to 1904
  head.U16(1);
  head.U16(0);
  head.U32(0x00010000);  // fontRevision 1.0
  head.U32(0);           // checkSumAdjustment, set once the file is whole
  head.U32(0x5F0F3CF5);
  head.U16(0x000B);  // baseline at y = 0, origin at x = 0, integer scaling
  head.U16(static_cast<unsigned>(h * unit));
  head.S64(date);
  head.S64(date);
  head.S16(xMin);
  head.S16(yMin);
  head.S16(xMax);
  head.S16(yMax);
  head.U16(0);                            // macStyle
  head.U16(static_cast<unsigned>(h));     // lowestRecPPEM: one pixel a font pixel
  head.S16(2);                            // fontDirectionHint
  head.S16(1);                            // indexToLocFormat: long
  head.S16(0);                            // glyphDataFormat

  Bytes hhea;
  hhea.U16(1);
  hhea.U16(0);
  hhea.S16(ascender);
  hhea.S16(0);  // descender
  hhea.S16(0);  // lineGap
  hhea.U16(static_cast<unsigned>(advance));
  hhea.S16(xMin);  // minLeftSideBearing: every lsb is its glyph's xMin
  hhea.S16(minRight);
  hhea.S16(xMax);  // xMaxExtent
  hhea.S16(1);     // caretSlopeRise: upright
  hhea.S16(0);
  hhea.S16(0);
  for (int i = 0; i < 4; ++i) hhea.S16(0);
  hhea.S16(0);  // metricDataFormat
  hhea.U16(glyphCount);

  Bytes hmtx;
  for (const Glyph& g : glyphs) {
    hmtx.U16(static_cast<unsigned>(advance));
    hmtx.S16(g.xMin);
  }

  Bytes maxp;
  maxp.U32(0x00010000);
  maxp.U16(glyphCount);
  maxp.U16(static_cast<unsigned>(maxPoints));
  maxp.U16(static_cast<unsigned>(maxContours));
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

  // A control value program that only says what TrueType assumes anyway: no dropout
  // control. A font with no bytecode at all is handed to FreeType's auto-hinter, which moves
  // the pixels' edges; with it, the squares are scaled as they are.
  const std::vector<std::uint8_t> prep = {0xB0, 0x00, 0x85};  // PUSHB[0] 0, SCANCTRL

  Bytes os2;
  const int em = h * unit;
  bool ascii = false, latin1 = false;
  for (const auto& entry : glyphOfCode) (entry.first < 128 ? ascii : latin1) = true;
  os2.U16(4);
  os2.S16(advance);  // xAvgCharWidth: every glyph is as wide
  os2.U16(400);      // Regular
  os2.U16(5);        // Medium (normal) width
  os2.U16(0);        // installable embedding
  os2.S16(em * 65 / 100);  // subscript x and y size, x and y offset
  os2.S16(em * 60 / 100);
  os2.S16(0);
  os2.S16(em * 7 / 100);
  os2.S16(em * 65 / 100);  // superscript likewise
  os2.S16(em * 60 / 100);
  os2.S16(0);
  os2.S16(em * 48 / 100);
  os2.S16(unit);  // strikeout: one pixel thick, at half height
  os2.S16(h / 2 * unit);
  os2.S16(0);  // sFamilyClass
  const unsigned panose[10] = {2, 0, 5, 9, 0, 0, 0, 0, 0, 0};  // Latin text, book weight, monospaced
  for (const unsigned p : panose) os2.U8(p);
  os2.U32((ascii ? 1u : 0u) | (latin1 ? 2u : 0u));  // Basic Latin, Latin-1 Supplement
  os2.U32(0);
  os2.U32(0);
  os2.U32(0);
  os2.Tag("NONE");
  os2.U16(0x00C0);  // REGULAR, USE_TYPO_METRICS
  os2.U16(glyphOfCode.empty() ? 0u : static_cast<unsigned>(glyphOfCode.begin()->first));
  os2.U16(glyphOfCode.empty() ? 0u : static_cast<unsigned>(glyphOfCode.rbegin()->first));
  os2.S16(ascender);
  os2.S16(0);
  os2.S16(0);
  os2.U16(static_cast<unsigned>(std::max(ascender, yMax)));  // usWinAscent
  os2.U16(static_cast<unsigned>(std::max(0, -yMin)));        // usWinDescent
  os2.U32(1);  // code page 1252, Latin 1
  os2.U32(0);
  os2.S16(topOf('x', 0));
  os2.S16(topOf('H', ascender));
  os2.U16(0);   // usDefaultChar: .notdef
  os2.U16(32);  // usBreakChar
  os2.U16(1);   // usMaxContext: no ligatures or kerning

  Bytes post;
  post.U32(0x00020000);
  post.U32(0);  // italicAngle
  post.S16(-unit / 2);
  post.S16(unit);
  post.U32(1);  // isFixedPitch
  for (int i = 0; i < 4; ++i) post.U32(0);
  post.U16(glyphCount);
  for (unsigned i = 0; i < glyphCount; ++i) post.U16(i == 0 ? 0 : 258 + i - 1);  // .notdef: the standard name
  for (unsigned i = 1; i < glyphCount; ++i) {
    const std::string& name = glyphs[i].name;
    post.U8(static_cast<unsigned>(name.size()));
    for (const char c : name) post.U8(static_cast<unsigned char>(c));
  }

  std::vector<Table> tables = {
      {"head", head.data}, {"hhea", hhea.data}, {"maxp", maxp.data}, {"OS/2", os2.data},
      {"hmtx", hmtx.data}, {"cmap", CmapTable(glyphOfCode)},       {"loca", loca.data},
      {"glyf", glyf.data}, {"name", NameTable(options.family)},    {"post", post.data},
      {"prep", prep},
  };
  if (options.colours) {
    // COLR version 0: a base record for each glyph with lit pixels, its layers in order of
    // colour index; CPAL: one palette of the 256 colours, blue, green, red, alpha.
    Bytes colr, records, layers;
    unsigned layerCount = 0, baseCount = 0;
    for (int k = 0; k < kGlyphCount; ++k) {
      const auto& mine = layersOf[static_cast<std::size_t>(k)];
      if (mine.empty()) continue;
      records.U16(static_cast<unsigned>(k + 1));
      records.U16(layerCount);
      records.U16(static_cast<unsigned>(mine.size()));
      for (const Layer& layer : mine) {
        layers.U16(static_cast<unsigned>(layer.glyph));
        layers.U16(layer.colour);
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

    Bytes cpal;
    cpal.U16(0);
    cpal.U16(256);  // numPaletteEntries
    cpal.U16(1);    // numPalettes
    cpal.U16(256);  // numColorRecords
    cpal.U32(14);   // offsetFirstColorRecord
    cpal.U16(0);    // the palette's first colour record
    for (std::size_t colour = 0; colour < 256; ++colour) {
      const auto component = [&](std::size_t n) { return DacTo8((*options.colours)[colour * 3 + n]); };
      cpal.U8(component(2));
      cpal.U8(component(1));
      cpal.U8(component(0));
      cpal.U8(255);
    }
    tables.push_back({"COLR", colr.data});
    tables.push_back({"CPAL", cpal.data});
  }
  return Sfnt(std::move(tables));
}

}  // namespace Convert

// SPDX-License-Identifier: MIT
// convert/base/gimp_palette.cpp — GIMP palettes written and read, and the 8-bit colours of a
// --palette file.
#include "convert/base/gimp_palette.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace Convert {

namespace {

// Turns 256 colours into GIMP palette text and back, and reads a palette file in either of its two
// forms. ReadColoursFile decides by content: bytes that open with this header go to
// ParseGimpPalette, and other bytes must number exactly 768 and are masked and widened. The parser
// walks string views over the caller's bytes, so a line is trimmed and cut without being copied.
// Bad input ends in an Error that names the path, and for a bad line its number too.
constexpr std::string_view kHeader = "GIMP Palette";
// A palette of 256 entries with long names and comments stays far below this; a larger file
// is no palette.
constexpr std::uint64_t kMostGimpPaletteBytes = 1u << 20;

// Handles ASCII letters only, so the result does not depend on the locale and bytes of UTF-8 text
// pass through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view start) {
  // This length test keeps text[i] in range in the loop below.
  if (text.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (Lower(text[i]) != Lower(start[i])) return false;
  }
  return true;
}

// Dropping a '\r' at the end lets files with CRLF line ends parse like those with LF. The result
// points into `line` and lives no longer than its bytes.
std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// One component: digits only, 0..255, followed by a space, a tab or the line's end.
bool Component(std::string_view& rest, std::uint8_t& value) {
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  unsigned number = 0;
  std::size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
    number = number * 10 + static_cast<unsigned>(rest[digits] - '0');
    // Tested after every digit, so number stays at 2559 or less and a long run of digits cannot
    // overflow: "300" goes 3, 30, 300 and is refused.
    if (number > 255) return false;
    ++digits;
  }
  // Refuses a number that runs into something else, such as "12a" or "1.5", instead of taking its
  // first digits.
  if (digits == 0 || (digits < rest.size() && rest[digits] != ' ' && rest[digits] != '\t')) return false;
  rest.remove_prefix(digits);
  value = static_cast<std::uint8_t>(number);
  return true;
}

}  // namespace

Colours Widened(const Palette& palette) {
  Colours colours{};
  std::transform(palette.begin(), palette.end(), colours.begin(), DacTo8);
  return colours;
}

Palette Rounded(const Colours& colours) {
  Palette palette{};
  std::transform(colours.begin(), colours.end(), palette.begin(), EightToDac);
  return palette;
}

std::string GimpPaletteNameBeside(const std::string& palettePath) {
  const std::size_t slash = palettePath.rfind('/');
  const std::size_t dot = palettePath.rfind('.');
  // The dot must follow the last slash with a character between them: "a.b/PAL" becomes
  // "a.b/PAL.gpl" and "dir/.pal" becomes "dir/.pal.gpl".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? palettePath.substr(0, dot) : palettePath) + ".gpl";
}

std::string GimpPaletteTitle(const std::string& path) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  std::string name = path.substr(path.rfind('/') + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  // One line, whatever the file is called.
  std::replace_if(name.begin(), name.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return name.empty() ? std::string("Runica") : name;
}

bool IsGimpPaletteName(const std::string& path) {
  // The size test comes first because size() - 4 would wrap for a shorter path.
  return path.size() >= 4 && StartsWithNoCase(std::string_view(path).substr(path.size() - 4), ".gpl");
}

std::vector<std::uint8_t> GimpPaletteBytes(const Colours& colours, const std::string& name) {
  // `name` must hold no line break, or its second line would be parsed as a colour;
  // GimpPaletteTitle replaces them with spaces.
  std::string text = std::string(kHeader) + "\nName: " + name + "\nColumns: 16\n#\n";
  for (std::size_t i = 0; i < 256; ++i) {
    // The longest line, "255 255 255", a tab, "Index 255" and the newline, is 22 characters, so
    // nothing is cut off.
    char line[40];
    const int length = std::snprintf(line, sizeof line, "%3u %3u %3u\tIndex %zu\n", unsigned{colours[3 * i]},
                                     unsigned{colours[3 * i + 1]}, unsigned{colours[3 * i + 2]}, i);
    text.append(line, static_cast<std::size_t>(length));
  }
  return {text.begin(), text.end()};
}

bool IsGimpPalette(const std::vector<std::uint8_t>& bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // A UTF-8 byte order mark may stand before the header.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::string_view first = Trimmed(text.substr(0, text.find('\n')));
  return first == kHeader;
}

Colours ParseGimpPalette(const std::vector<std::uint8_t>& bytes, const std::string& path) {
  if (!IsGimpPalette(bytes)) throw Error(path, "not a GIMP palette (its first line is not \"GIMP Palette\")");
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  Colours colours{};
  std::size_t entries = 0, lineNumber = 0;
  // With <= the text after a final newline is visited as one more, empty line, which is skipped;
  // at then becomes size + 1 and the loop ends.
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = Trimmed(text.substr(at, end - at));
    at = end + 1;
    // The increment stands first in the condition so that skipped lines count too and errors give
    // the line number an editor shows.
    if (++lineNumber == 1 || line.empty() || line.front() == '#' || StartsWithNoCase(line, "Name:") ||
        StartsWithNoCase(line, "Columns:")) {
      continue;
    }
    const std::string where = "line " + std::to_string(lineNumber);
    if (line.find('\0') != std::string_view::npos) throw Error(path, where + " holds a NUL byte: not a GIMP palette");
    std::string_view rest = line;
    std::uint8_t rgb[3];
    // What follows the third number is left in rest unread: it is the colour's name.
    if (!Component(rest, rgb[0]) || !Component(rest, rgb[1]) || !Component(rest, rgb[2])) {
      throw Error(path, where + " is not a colour \"R G B\" of three numbers 0 to 255");
    }
    // Checked before the copy, which would otherwise write past the array at the 257th colour.
    if (entries == 256) throw Error(path, where + " is a colour past the 256 a palette holds");
    std::copy_n(rgb, 3, colours.begin() + static_cast<std::ptrdiff_t>(3 * entries++));
  }
  if (entries == 0) throw Error(path, "a GIMP palette without a colour");
  return colours;
}

Colours ReadColoursFile(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path, kMostGimpPaletteBytes);
  // The header is tested before the size, so a GIMP palette that happens to be 768 bytes long is
  // still read as text.
  if (IsGimpPalette(bytes)) return ParseGimpPalette(bytes, path);
  if (bytes.size() != kPaletteBytes) {
    throw Error(path, "not a palette file (" + std::to_string(bytes.size()) +
                          " bytes, a palette file has 768)");
  }
  Palette palette{};
  // 63 stays 63, 64 becomes 0 and 127 becomes 63.
  for (std::size_t i = 0; i < kPaletteBytes; ++i) palette[i] = bytes[i] & 0x3F;
  return Widened(palette);
}

}  // namespace Convert

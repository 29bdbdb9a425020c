// SPDX-License-Identifier: MIT
// convert/fonts/c_header.cpp — the header text: guard, size macros, the offset rule, the tables,
// the pixels a glyph at a time, one column a line.
#include "convert/fonts/c_header.h"

#include <cstdio>
#include <vector>

namespace Convert {

namespace {

bool IsAsciiAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// C's keywords up to C23, and the names compilers take for themselves or warn about.
bool IsKeyword(const std::string& word) {
  static const char* const kKeywords[] = {
      "alignas", "alignof", "auto", "bool", "break", "case", "char", "const", "constexpr",
      "continue", "default", "do", "double", "else", "enum", "extern", "false", "float", "for",
      "goto", "if", "inline", "int", "long", "nullptr", "register", "restrict", "return",
      "short", "signed", "sizeof", "static", "static_assert", "struct", "switch",
      "thread_local", "true", "typedef", "typeof", "typeof_unqual", "union", "unsigned", "void",
      "volatile", "while", "asm", "fortran", "main",
  };
  for (const char* keyword : kKeywords) {
    if (word == keyword) return true;
  }
  return false;
}

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// A comment-safe picture of the character of `code`: 'A' for printable ASCII.
std::string CharacterNote(char32_t code) {
  if (code < 33 || code > 126) return "";
  return std::string(" '") + static_cast<char>(code) + "'";
}

// A file name as comment text: printable ASCII, and never the end of the comment.
std::string CommentText(const std::string& text) {
  std::string safe;
  for (const char c : text) {
    const char shown = c >= ' ' && c <= '~' ? c : '?';
    if (shown == '/' && !safe.empty() && safe.back() == '*') safe += ' ';
    safe += shown;
  }
  return safe;
}

}  // namespace

std::string CIdentifier(const std::string& baseName) {
  std::string id;
  for (const char c : baseName) {
    const bool keep = IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '_';
    // Runs of anything else (dashes, spaces, dots, the bytes of a UTF-8 letter) give one "_".
    if (keep) {
      id += c;
    } else if (id.empty() || id.back() != '_') {
      id += '_';
    }
  }
  // No leading underscore (reserved for the implementation) or digit, no keyword.
  if (!id.empty() && id.front() == '_') id.erase(0, 1);
  if (id.empty()) return "font";
  if (!IsAsciiAlpha(id.front())) id = "font_" + id;
  if (IsKeyword(id)) id += "_font";
  return id;
}

// Numbers as the lines of an array's initializer, 12 a line.
template <typename Numbers>
std::string Initializer(const Numbers& numbers) {
  std::string text;
  std::size_t n = 0;
  for (const auto number : numbers) {
    text += n % 12 == 0 ? "   " : "";
    // Appended piece by piece: GCC 12 at -O3 warns of an overlap (-Wrestrict) that cannot
    // happen in `" " + std::to_string(number)`, which -Werror turns into a failed build.
    text += ' ';
    text += std::to_string(number);
    text += ',';
    if (++n % 12 == 0) text += "\n";
  }
  if (n % 12 != 0) text += "\n";
  return text;
}

std::string CHeader(const FontModel& font, const std::string& name, const std::string& source) {
  const std::string macro = Upper(name);
  const std::string w = std::to_string(font.width), h = std::to_string(font.height);
  const std::string glyphs = macro + "_GLYPHS";
  const std::string type = font.colours.size() <= 256 ? "unsigned char" : "unsigned short";
  std::string text;
  text += "/* " + name + ": a Runica font made by runica-convert" +
          (source.empty() ? "" : " from " + CommentText(source)) + ": " + std::to_string(font.glyphs.size()) +
          " glyphs of " + w + "x" + h + "\n";
  text += " * colour numbers, a line a column below. Row j of column i (both from 1) of glyph g (0 to\n";
  text += " * " + glyphs + " - 1, the character " + name + "_codes[g]) is\n";
  text += " *   " + name + "[(g * " + macro + "_WIDTH + (i - 1)) * " + macro + "_HEIGHT + (j - 1)]\n";
  text += " * and holds the number of its colour in " + name + "_colours (red, green, blue); " + macro +
          "_BACKGROUND is\n";
  text += " * no ink. Glyph g is drawn from its column " + name + "_lefts[g] + 1 at the pen, which then moves\n";
  text += " * on by " + name + "_advances[g]; " + macro + "_ASCENT rows stand above the baseline. */\n";
  text += "#ifndef " + macro + "_H\n";
  text += "#define " + macro + "_H\n\n";
  text += "#define " + macro + "_WIDTH " + w + "\n";
  text += "#define " + macro + "_HEIGHT " + h + "\n";
  text += "#define " + macro + "_ASCENT " + std::to_string(font.ascent) + "\n";
  text += "#define " + glyphs + " " + std::to_string(font.glyphs.size()) + "\n";
  text += "#define " + macro + "_BACKGROUND " + std::to_string(font.background) + "\n\n";
  std::vector<unsigned long> codes;
  std::vector<int> lefts, advances;
  for (const FontGlyph& glyph : font.glyphs) {
    codes.push_back(glyph.code);
    lefts.push_back(glyph.left);
    advances.push_back(glyph.advance);
  }
  text += "static const unsigned long " + name + "_codes[" + glyphs + "] = {\n" + Initializer(codes) + "};\n";
  text += "static const unsigned char " + name + "_lefts[" + glyphs + "] = {\n" + Initializer(lefts) + "};\n";
  text += "static const short " + name + "_advances[" + glyphs + "] = {\n" + Initializer(advances) + "};\n";
  text += "static const unsigned char " + name + "_colours[" + std::to_string(font.colours.size()) + "][3] = {\n";
  for (std::size_t n = 0; n < font.colours.size(); ++n) {
    const Rgb& c = font.colours[n];
    text += std::string(n % 4 == 0 ? "   " : "") + " {" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " +
            std::to_string(c[2]) + "}," + (n % 4 == 3 || n + 1 == font.colours.size() ? "\n" : "");
  }
  text += "};\n\n";
  text += "static const " + type + " " + name + "[" + glyphs + " * " + macro + "_WIDTH * " + macro +
          "_HEIGHT] = {\n";
  for (const FontGlyph& glyph : font.glyphs) {
    text += "    /* " + std::to_string(glyph.code) + CharacterNote(glyph.code) + " */\n";
    for (int column = 0; column < font.width; ++column) {
      text += "   ";
      for (int row = 0; row < font.height; ++row) {
        char number[8];
        std::snprintf(number, sizeof number, " %3u,", static_cast<unsigned>(font.At(glyph, column, row)));
        text += number;
      }
      text += "\n";
    }
  }
  text += "};\n\n";
  text += "#endif\n";
  return text;
}

}  // namespace Convert

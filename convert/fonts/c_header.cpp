// SPDX-License-Identifier: MIT
// convert/fonts/c_header.cpp — the header text: guard, size macros, the offset rule, the bytes a
// glyph at a time, one column a line.
#include "convert/fonts/c_header.h"

#include <cstdio>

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
std::string CharacterNote(int code) {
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

std::string CHeader(const FontFile& font, const std::string& name, const std::string& source) {
  const std::string macro = Upper(name);
  const std::string w = std::to_string(font.width), h = std::to_string(font.height);
  const std::string first = macro + "_FIRST";
  std::string text;
  text += "/* " + name + ": a Runica font made by runica-convert" +
          (source.empty() ? "" : " from " + CommentText(source)) + ": 62 glyphs of " + w + "x" + h + "\n";
  text += " * colour indices, a line a column below. Row j of column i (both from 1) of the glyph\n";
  text += " * of character code c (" + first + " to " + first + " + " + macro + "_GLYPHS - 1) is\n";
  text += " *   " + name + "[((c - " + first + ") * " + macro + "_WIDTH + (i - 1)) * " + macro + "_HEIGHT + (j - 1)]\n";
  text += " * and holds the colour index the pixel had in the picture it was grabbed from. */\n";
  text += "#ifndef " + macro + "_H\n";
  text += "#define " + macro + "_H\n\n";
  text += "#define " + macro + "_WIDTH " + w + "\n";
  text += "#define " + macro + "_HEIGHT " + h + "\n";
  text += "#define " + macro + "_FIRST " + std::to_string(font.first) + "\n";
  text += "#define " + macro + "_GLYPHS " + std::to_string(kGlyphCount) + "\n\n";
  text += "static const unsigned char " + name + "[" + macro + "_GLYPHS * " + macro + "_WIDTH * " + macro +
          "_HEIGHT] = {\n";
  for (int k = 0; k < kGlyphCount; ++k) {
    text += "    /* " + std::to_string(font.Code(k)) + CharacterNote(font.Code(k)) + " */\n";
    for (int column = 0; column < font.width; ++column) {
      text += "   ";
      for (int row = 0; row < font.height; ++row) {
        char number[8];
        std::snprintf(number, sizeof number, " %3u,", static_cast<unsigned>(font.At(k, column, row)));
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

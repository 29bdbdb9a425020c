// SPDX-License-Identifier: MIT
// platform/core/shown_names.cpp — escaping names for one-line messages.
#include "platform/core/shown_names.h"

#include <cstdint>
#include <cstdio>

namespace Platform {
namespace {

void AppendHex(std::string& out, const char* form, unsigned value) {
  char text[12];
  std::snprintf(text, sizeof text, form, value);
  out += text;
}

// The length of the well-formed UTF-8 sequence of more than one byte at the start of
// `rest`, and its code point; 0 where there is none (overlong forms and surrogates
// included).
std::size_t Sequence(std::string_view rest, std::uint32_t& code) {
  // Reads without a bounds check: `rest` must not be empty, and later bytes are read only after
  // the length test below.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(rest[i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could begin only overlong forms, so
  // none of them starts a sequence.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u;
  } else {
    return 0;
  }
  if (rest.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    code = code << 6 | (byte(i) & 0x3Fu);
  }
  if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))) return 0;
  if (code >= 0xD800 && code <= 0xDFFF) return 0;
  return length;
}

}  // namespace

std::string ShownName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const auto c = static_cast<std::uint8_t>(name[i]);
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
      ++i;
    } else if (c == '\n') {
      shown += "\\n", ++i;
    } else if (c == '\r') {
      shown += "\\r", ++i;
    } else if (c == '\t') {
      shown += "\\t", ++i;
    } else if (c < 0x80) {
      AppendHex(shown, "\\x%02x", c), ++i;
    } else if (std::uint32_t code = 0; const std::size_t length = Sequence(name.substr(i), code)) {
      if ((code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029) {
        AppendHex(shown, "\\u%04x", code);
      } else {
        shown.append(name.substr(i, length));
      }
      i += length;
    } else {
      // Only one byte is consumed, so the next gets its own attempt: E2 82 41 comes out as
      // \xe2\x82A.
      AppendHex(shown, "\\x%02x", c), ++i;
    }
  }
  return shown;
}

}  // namespace Platform

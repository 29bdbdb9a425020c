// SPDX-License-Identifier: MIT
// platform/core/dos_names.cpp — DOS 8.3 names, short aliases and wildcard matching.
#include "platform/core/dos_names.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Platform::Dos::Names {
namespace {

constexpr std::size_t kNameChars = 8;
constexpr std::size_t kExtChars = 3;
constexpr std::size_t kAliasBase = 6;
constexpr unsigned kMaxTail = 9999999;   // "~9999999" fills all eight name characters

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Characters of a DOS name, after upper-casing.
bool DosChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '(': case ')':
    case '-': case '@': case '^': case '_': case '`': case '{': case '}': case '~':
      return true;
    default:
      return false;
  }
}

bool AllDosChars(std::string_view s) {
  for (char c : s) {
    if (!DosChar(UpperChar(c))) return false;
  }
  return true;
}

// Keeps the DOS characters of `s`, upper-cased; blanks, dots and the rest are dropped.
std::string Filtered(std::string_view s) {
  std::string out;
  for (char c : s) {
    const char u = UpperChar(c);
    if (DosChar(u)) out += u;
  }
  return out;
}

// One field of a search pattern: characters up to the field's width, "*" filling the rest
// with "?". Returns how far the field ran in `s`.
std::size_t PatternField(std::string_view s, std::size_t width, std::string& out) {
  const std::size_t start = out.size();
  std::size_t i = 0;
  for (; i < s.size() && s[i] != '.'; ++i) {
    if (s[i] == '*') {
      out.resize(start + width, '?');
      while (i < s.size() && s[i] != '.') ++i;
      break;
    }
    if (out.size() - start < width) out += UpperChar(s[i]);
  }
  out.resize(start + width, ' ');
  return i;
}

}  // namespace

std::string Upper(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = UpperChar(c);
  return out;
}

std::string DosCharacters(std::string_view name) { return Filtered(name); }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

bool IsShortName(std::string_view hostName) {
  const std::size_t dot = hostName.find('.');
  const std::string_view name = hostName.substr(0, dot);
  if (name.empty() || name.size() > kNameChars || !AllDosChars(name)) return false;
  if (dot == std::string_view::npos) return true;
  const std::string_view ext = hostName.substr(dot + 1);
  return !ext.empty() && ext.size() <= kExtChars && AllDosChars(ext);
}

std::vector<std::string> ShortNames(const std::vector<std::string>& hostNames) {
  const std::size_t n = hostNames.size();
  std::vector<std::string> out(n);
  std::unordered_set<std::string> taken;

  // Short names keep themselves. Of case twins ("readme.txt", "README.TXT") the first in
  // byte order keeps the name, which is the one already in upper case when there is one;
  // the others get aliases.
  for (std::size_t i = 0; i < n; ++i) {
    if (!IsShortName(hostNames[i])) continue;
    std::string upper = Upper(hostNames[i]);
    if (taken.insert(upper).second) out[i] = std::move(upper);
  }

  // Aliases: the first characters of the name, "~N" with the smallest free N, the first
  // three characters of the extension. An alias takes at most the first six characters of
  // the base, so names that share those and the extension try the very same aliases: each
  // continues from the last N tried for them, as every smaller N was already taken then.
  // A folder of camera names (IMG_2023...) thus costs one try a name, not one per name
  // before it.
  std::unordered_map<std::string, unsigned> nextTail;
  for (std::size_t i = 0; i < n; ++i) {
    if (!out[i].empty()) continue;
    const std::string_view host = hostNames[i];
    // Leading dots (hidden names) start no extension: ".profile" is "PROFILE~1".
    const std::size_t first = host.find_first_not_of('.');
    const std::size_t dot = host.rfind('.');
    std::string_view basePart = host;
    std::string_view extPart;
    if (first != std::string_view::npos && dot != std::string_view::npos && dot > first) {
      basePart = host.substr(0, dot);
      extPart = host.substr(dot + 1);
    }
    std::string base = Filtered(basePart);
    if (base.empty()) base.push_back('_');
    std::string ext = Filtered(extPart).substr(0, kExtChars);
    if (!ext.empty()) ext.insert(ext.begin(), '.');

    unsigned& tail = nextTail[base.substr(0, kAliasBase) + ext];
    if (tail == 0) tail = 1;
    for (; tail <= kMaxTail; ++tail) {
      std::string number(1, '~');
      number += std::to_string(tail);
      const std::size_t keep = std::min(kAliasBase, kNameChars - number.size());
      std::string alias = base.substr(0, keep) + number + ext;
      if (taken.insert(alias).second) {
        out[i] = std::move(alias);
        break;
      }
    }
  }
  return out;
}

std::string Fcb(std::string_view dosName) {
  if (dosName == "." || dosName == "..") {
    std::string out(dosName);
    out.resize(kNameChars + kExtChars, ' ');
    return out;
  }
  const std::size_t dot = dosName.find('.');
  std::string out = Upper(dosName.substr(0, std::min(dot, kNameChars)));
  out.resize(kNameChars, ' ');
  if (dot != std::string_view::npos) out += Upper(dosName.substr(dot + 1, kExtChars));
  out.resize(kNameChars + kExtChars, ' ');
  return out;
}

std::string PatternFcb(std::string_view pattern) {
  std::string out;
  const std::size_t end = PatternField(pattern, kNameChars, out);
  std::string_view rest;
  if (end < pattern.size()) rest = pattern.substr(end + 1);   // past the dot
  PatternField(rest, kExtChars, out);
  return out;
}

bool FcbMatch(std::string_view pattern11, std::string_view name11) {
  if (pattern11.size() != name11.size()) return false;
  for (std::size_t i = 0; i < pattern11.size(); ++i) {
    if (pattern11[i] != '?' && UpperChar(pattern11[i]) != UpperChar(name11[i])) return false;
  }
  return true;
}

}  // namespace Platform::Dos::Names

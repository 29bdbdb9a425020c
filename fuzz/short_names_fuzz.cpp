// SPDX-License-Identifier: MIT
// fuzz/short_names_fuzz.cpp — the 8.3 names of a directory's entries on arbitrary lists of
// host names (the input split at NUL bytes): every entry gets a name, the names are unique,
// valid 8.3 names of at most 12 characters in upper case, the same for the same list, a
// host name that already is one keeps it, and each name leads back to its own entry the
// way a path component is matched (the exact host name, then the DOS name, then the host
// name without regard to case), and they are the names of the plain search, which tries
// every N from 1 for each alias in turn.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/dos_names.h"
#include "fuzz/fuzz_require.h"

namespace {

namespace Names = Platform::Dos::Names;

constexpr std::size_t kMaxEntries = 400;
constexpr std::size_t kHostNameMax = 255;

using FuzzRequire::Require;

// The entry a path component names, as the file layer finds it.
std::size_t Resolve(const std::vector<std::string>& host, const std::vector<std::string>& dos, const std::string& c) {
  for (std::size_t i = 0; i < host.size(); ++i) {
    if (host[i] == c) return i;
  }
  for (std::size_t i = 0; i < dos.size(); ++i) {
    if (!dos[i].empty() && Names::SameName(dos[i], c)) return i;
  }
  for (std::size_t i = 0; i < host.size(); ++i) {
    if (Names::SameName(host[i], c)) return i;
  }
  return host.size();
}

// A DOS character of a name: one that is an 8.3 name on its own.
std::string Filtered(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (Names::IsShortName(std::string(1, c))) out += Names::Upper(std::string(1, c));
  }
  return out;
}

// The short names by the plain search: 8.3 host names keep theirs (the first of case twins),
// every other entry takes the first "~N" alias still free, N counted from 1 for each.
std::vector<std::string> PlainSearch(const std::vector<std::string>& host) {
  std::vector<std::string> out(host.size());
  std::set<std::string> taken;
  for (std::size_t i = 0; i < host.size(); ++i) {
    if (Names::IsShortName(host[i]) && taken.insert(Names::Upper(host[i])).second) out[i] = Names::Upper(host[i]);
  }
  for (std::size_t i = 0; i < host.size(); ++i) {
    if (!out[i].empty()) continue;
    const std::string_view h = host[i];
    const std::size_t first = h.find_first_not_of('.');
    const std::size_t dot = h.rfind('.');
    std::string_view basePart = h, extPart;
    if (first != std::string_view::npos && dot != std::string_view::npos && dot > first) {
      basePart = h.substr(0, dot);
      extPart = h.substr(dot + 1);
    }
    std::string base = Filtered(basePart);
    if (base.empty()) base = "_";
    std::string ext = Filtered(extPart).substr(0, 3);
    if (!ext.empty()) ext.insert(ext.begin(), '.');
    for (unsigned n = 1; n <= 9999999; ++n) {
      const std::string number = "~" + std::to_string(n);
      const std::string alias = base.substr(0, std::min<std::size_t>(6, 8 - number.size())) + number + ext;
      if (taken.insert(alias).second) {
        out[i] = alias;
        break;
      }
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A directory's host names: unique, in byte order, never empty, ".", ".." or holding "/".
  std::vector<std::string> host;
  std::string name;
  for (std::size_t i = 0; i <= size; ++i) {
    if (i < size && data[i] != 0) {
      name.push_back(static_cast<char>(data[i]));
      continue;
    }
    if (!name.empty() && name.size() <= kHostNameMax && name != "." && name != ".." &&
        name.find('/') == std::string::npos) {
      host.push_back(name);
    }
    name.clear();
  }
  std::sort(host.begin(), host.end());
  host.erase(std::unique(host.begin(), host.end()), host.end());
  if (host.size() > kMaxEntries) host.resize(kMaxEntries);

  const std::vector<std::string> dos = Names::ShortNames(host);
  Require(dos.size() == host.size(), "one name an entry");
  Require(Names::ShortNames(host) == dos, "the same list gives the same names");
  Require(PlainSearch(host) == dos, "the names of the plain search");

  std::set<std::string> seen;
  std::set<std::string> shortKept;
  for (std::size_t i = 0; i < host.size(); ++i) {
    const std::string& d = dos[i];
    Require(!d.empty(), "every entry of a few hundred gets a name");
    Require(d.size() <= 12, "at most 12 characters");
    Require(Names::IsShortName(d), "a valid 8.3 name");
    Require(Names::Upper(d) == d, "in upper case");
    Require(seen.insert(d).second, "unique in the directory");
    // Of case twins that are 8.3 names, the first in byte order keeps its name.
    if (Names::IsShortName(host[i]) && shortKept.insert(Names::Upper(host[i])).second) {
      Require(d == Names::Upper(host[i]), "an 8.3 host name keeps its name");
    }
    Require(Resolve(host, dos, d) == i, "the name leads back to its entry");
  }
  return 0;
}

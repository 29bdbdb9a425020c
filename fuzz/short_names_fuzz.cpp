// SPDX-License-Identifier: MIT
// fuzz/short_names_fuzz.cpp — the 8.3 names of a directory's entries on arbitrary lists of
// host names (the input split at NUL bytes): every entry gets a name, the names are unique,
// valid 8.3 names of at most 12 characters in upper case, the same for the same list, a
// host name that already is one keeps it, and each name leads back to its own entry the
// way a path component is matched (the exact host name, then the DOS name, then the host
// name without regard to case).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/core/dos_names.h"

namespace {

namespace Names = Platform::Dos::Names;

constexpr std::size_t kMaxEntries = 400;
constexpr std::size_t kHostNameMax = 255;

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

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

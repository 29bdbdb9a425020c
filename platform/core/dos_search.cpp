// SPDX-License-Identifier: MIT
// platform/core/dos_search.cpp — DOS directory search (FindFirst, FindNext) over host folders.
#include "platform/core/dos_search.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <vector>

#include "platform/core/dos_files.h"
#include "platform/core/dos_names.h"
#include "platform/core/dos_paths.h"

namespace Platform::Dos {

using namespace Paths;

// Runs a directory search in two stages. FindFirst splits the pattern into a directory and a name
// part, walks and reads that directory once, and stores the entries that pass the attribute mask
// and the name pattern as a list of hits. It then calls FindNext, which copies one hit at a time
// into the public fields of the SearchRec, so a record has to go through FindFirst before FindNext
// can deliver from it. Both report through DosError.
int DosError = 0;

struct SearchHit {
  std::string name;
  std::uint8_t attr = 0;
  std::int32_t size = 0;
  std::uint32_t time = 0;
};
// Held by shared_ptr, so copies of a SearchRec share one list while each keeps its own position in
// `next`.
struct SearchHits {
  std::vector<SearchHit> hits;
};

namespace {

constexpr std::size_t kPatternChars = 79;
constexpr std::uint8_t kSpecialBits = kHidden | kSystem | kVolumeLabel | kDirectory;

// DOS packed date and time: date in the high word (years from 1980, month, day), time in
// the low word (hours, minutes, seconds / 2). Times outside 1980..2107 are pinned to an end.
std::uint32_t PackTime(time_t t) {
  constexpr std::uint32_t kFirst = (1u << 21) | (1u << 16);   // 1980-01-01 00:00:00
  constexpr std::uint32_t kLast = (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  std::tm tm {};
  if (::localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) return kFirst;
  // tm_year counts from 1900 and the packed year has 7 bits from 1980, so 207 (2107) is the last
  // year that fits.
  if (tm.tm_year > 207) return kLast;
  // 2024-03-05 gives 44 << 9 | 3 << 5 | 5 = 0x5865; tm_mon counts from 0, hence the + 1.
  const auto date = static_cast<std::uint32_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  const auto time = static_cast<std::uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return (date << 16) | time;
}

std::uint8_t Attributes(const HostStat& st, std::string_view hostName) {
  std::uint8_t attr = st.kind == Kind::Directory ? kDirectory : kArchive;
  if (ReadOnly(st)) attr |= kReadOnly;
  if (!hostName.empty() && hostName.front() == '.' && hostName != "." && hostName != "..") attr |= kHidden;
  return attr;
}

SearchHit Hit(std::string name, const HostStat& st, std::uint8_t attr) {
  SearchHit h;
  h.name = std::move(name);
  h.attr = attr;
  // Capped before the cast, so a file too large for 32 signed bits shows 2147483647 instead of a
  // negative size.
  h.size = static_cast<std::int32_t>(std::min<off_t>(st.size, INT32_MAX));
  h.time = PackTime(st.mtime);
  return h;
}

// Normal files are found whatever the mask; hidden, system, volume-label and directory
// entries only when the mask asks for each such bit they carry.
bool Wanted(std::uint8_t attr, std::uint8_t mask) { return (attr & kSpecialBits & ~mask) == 0; }


}  // namespace

void FindFirst(std::string_view pattern, std::uint8_t attr, SearchRec& s) {
  s.next = 0;
  s.valid = false;
  s.hits.reset();
  s.mask = attr;
  pattern = pattern.substr(0, kPatternChars);

  std::string_view dirPart;
  std::string_view namePart = pattern;
  const std::size_t sep = pattern.find_last_of("\\/");
  if (sep != std::string_view::npos) {
    // The separator stays with the directory part: "\*.CEL" leaves "\", which ParsePath takes as
    // the root, where an empty part would mean the current directory.
    dirPart = pattern.substr(0, sep + 1);
    namePart = pattern.substr(sep + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    dirPart = pattern.substr(0, 2);
    namePart = pattern.substr(2);
  }
  DosPath p = ParsePath(dirPart);
  std::string dir;
  std::vector<HostEntry> entries;
  // On failure `valid` is still false and `hits` empty, so a later FindNext reports kNoMoreFiles.
  if (!WalkDirectories(p, p.components.size(), dir) || !ReadDir(dir, entries)) {
    DosError = kPathNotFound;
    return;
  }
  s.directory = dir;
  s.pattern11 = Names::PatternFcb(namePart);

  auto hits = std::make_shared<SearchHits>();
  auto offer = [&](const std::string& dosName, const HostStat& st, std::uint8_t a) {
    if (Wanted(a, attr) && Names::FcbMatch(s.pattern11, Names::Fcb(dosName))) hits->hits.push_back(Hit(dosName, st, a));
  };
  const HostStat here = StatPath(dir);
  const HostStat root = StatPath(Root());
  // Device and inode identify the root however the path to it was spelled; the root of the drive
  // lists no "." and "..".
  if (here.dev != root.dev || here.ino != root.ino) {
    offer(".", here, Attributes(here, "."));
    const HostStat parent = StatPath(Join(dir, ".."));
    offer("..", parent, Attributes(parent, ".."));
  }
  std::vector<const HostEntry*> listed;
  for (const HostEntry& e : entries) {
    if (!e.dosName.empty()) listed.push_back(&e);
  }
  // ReadDir sorts by host name, and upper-casing or an alias can change that order, so the hits
  // are sorted again by DOS name.
  std::sort(listed.begin(), listed.end(), [](const HostEntry* a, const HostEntry* b) { return a->dosName < b->dosName; });
  // The hidden bit comes from the host name, because a DOS name has lost its leading dot.
  for (const HostEntry* e : listed) offer(e->dosName, e->st, Attributes(e->st, e->name));

  s.hits = std::move(hits);
  s.valid = true;
  // Delivers the first hit, or sets kNoMoreFiles when nothing matched.
  FindNext(s);
}

void FindNext(SearchRec& s) {
  if (!s.valid || !s.hits || s.next >= s.hits->hits.size()) {
    s.valid = false;
    DosError = kNoMoreFiles;
    return;
  }
  const SearchHit& h = s.hits->hits[s.next++];
  s.Name = h.name;
  s.Attr = h.attr;
  s.Size = h.size;
  s.Time = h.time;
  DosError = 0;
}
}  // namespace Platform::Dos

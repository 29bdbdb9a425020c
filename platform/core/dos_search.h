// SPDX-License-Identifier: MIT
// platform/core/dos_search.h — DOS directory search (FindFirst, FindNext) over the host's
// folders, with the paths, names and attribute bits of platform/core/dos_files.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Platform::Dos {

// Directory search. Patterns use "*" and "?" over 8.3 names and are cut to 79 characters.
// A directory that does not exist, lies on another drive or cannot be read gives no
// entries and status 3.
// FindFirst reads the directory once; FindNext walks what it found.
struct SearchHits;
struct SearchRec {
  std::uint8_t Attr = 0;
  std::uint32_t Time = 0;
  std::int32_t Size = 0;
  std::string Name;          // 8.3 name or short alias, at most 12 characters
  // search state
  std::size_t next = 0;
  std::string directory;     // host path of the searched directory
  std::string pattern11;     // the name pattern in FCB form (8 + 3 characters)
  std::uint8_t mask = 0;
  bool valid = false;
  std::shared_ptr<const SearchHits> hits;
};
extern int DosError;   // status of the last FindFirst or FindNext: 0, 18, 3, ...
void FindFirst(std::string_view pattern, std::uint8_t attr, SearchRec& s);
void FindNext(SearchRec& s);

}  // namespace Platform::Dos

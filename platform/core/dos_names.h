// SPDX-License-Identifier: MIT
// platform/core/dos_names.h — DOS 8.3 names for host names: which host names already are
// one, the short aliases of the others, and "*"/"?" patterns over names in FCB form.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Dos::Names {

// ASCII letters upper-cased, every other byte as it is.
std::string Upper(std::string_view name);
// Equal without regard to the case of ASCII letters.
bool SameName(std::string_view a, std::string_view b);

// The DOS characters of `name`, upper-cased; blanks, dots and every other byte dropped.
std::string DosCharacters(std::string_view name);

// A name DOS can hold as it stands once upper-cased: 1-8 name characters, then optionally
// a dot and 1-3 extension characters, all from the DOS set.
bool IsShortName(std::string_view hostName);

// The DOS names of one directory's entries, given their host names in byte order: a short
// name in upper case, or else an alias such as "LONGNA~1.TXT". Every name of the result is
// unique within the directory; an entry that cannot be given one gets an empty string.
std::vector<std::string> ShortNames(const std::vector<std::string>& hostNames);

// A DOS name ("README.TXT", ".", "..") as 8 + 3 blank-padded characters.
std::string Fcb(std::string_view dosName);
// A search pattern's name part ("*.CEL", "DOS*.*", "A?") as 8 + 3 characters, "*" filling
// the rest of its field with "?".
std::string PatternFcb(std::string_view pattern);
// "?" matches any character, blanks included; everything else without regard to case.
bool FcbMatch(std::string_view pattern11, std::string_view name11);

}  // namespace Platform::Dos::Names

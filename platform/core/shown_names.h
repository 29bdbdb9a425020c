// SPDX-License-Identifier: MIT
// platform/core/shown_names.h — a file name (or any text from outside) as a message shows it:
// one line, with nothing in it a terminal would act on.
#pragma once
#include <string>
#include <string_view>

namespace Platform {

// `name` with its control characters escaped: \n, \r, \t, \x1b-style for the other C0
// controls and DEL, \u0085-style for the C1 controls and the Unicode line and paragraph
// separators, and \xNN for each byte that is not part of well-formed UTF-8. Everything
// else, accented letters and other scripts included, is kept as it is.
std::string ShownName(std::string_view name);

}  // namespace Platform

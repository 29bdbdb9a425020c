// SPDX-License-Identifier: MIT
// platform/core/fit_names.cpp — the --fit names, read from their one table.
#include "platform/core/fit_names.h"

namespace Platform {

bool ParseFit(std::string_view name, Fit& fit) {
  for (const FitName& entry : kFitNames) {
    if (name == entry.name) {
      fit = entry.fit;
      return true;
    }
  }
  return false;
}

std::string FitNameList() {
  std::string list;
  for (std::size_t i = 0; i < kFitNames.size(); ++i) {
    if (i > 0) list += i + 1 == kFitNames.size() ? " or " : ", ";
    list += kFitNames[i].name;
  }
  return list;
}

}  // namespace Platform

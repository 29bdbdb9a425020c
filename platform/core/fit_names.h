// SPDX-License-Identifier: MIT
// platform/core/fit_names.h — how a picture of another size than the screen is fitted, and
// the names --fit takes for it: one table that runica, runica-script, the page and
// runica-convert all read.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace Platform {

enum class Fit {
  Pad,    // at the top left, as it is; what exceeds the frame is cut off
  Crop,   // centred, as it is; what exceeds is cut off evenly on both sides
  Scale,  // scaled (nearest neighbour) to fit the frame, aspect kept, centred
};

struct FitName {
  const char* name;
  Fit fit;
};
inline constexpr std::array<FitName, 3> kFitNames{{{"pad", Fit::Pad}, {"crop", Fit::Crop}, {"scale", Fit::Scale}}};

// The fit named `name` exactly; false for anything else.
bool ParseFit(std::string_view name, Fit& fit);

// The names as a message lists them: "pad, crop or scale".
std::string FitNameList();

}  // namespace Platform

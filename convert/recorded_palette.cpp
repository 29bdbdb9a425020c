// SPDX-License-Identifier: MIT
// convert/recorded_palette.cpp — the record read, the GIMP palette beside its palette checked.
#include "convert/recorded_palette.h"

#include <filesystem>
#include <system_error>

#include "convert/base/gimp_palette.h"
#include "platform/core/state_record.h"

namespace Convert {

std::optional<RecordedColours> RecordedGimpPalette(const std::string& fontPath) {
  // The font's entry in the list of the fonts saved (which starts from the record of the
  // one saved last), the most recent first.
  std::error_code ec;
  std::string palette;
  for (const Platform::StateRecord::Record& record : Platform::StateRecord::ReadFonts()) {
    if (std::filesystem::equivalent(record.font, fontPath, ec) && !ec) {
      palette = record.palette;
      break;
    }
  }
  if (palette.empty()) return std::nullopt;
  RecordedColours colours{GimpPaletteNameBeside(palette), palette};
  if (!std::filesystem::is_regular_file(colours.gimpPalette, ec)) return std::nullopt;
  // Both are read as inputs, so that no output of the command replaces them, even where the
  // check fails and they go unused.
  try {
    if (Rounded(ReadColoursFile(colours.gimpPalette)) != ReadPaletteFile(colours.palette)) return std::nullopt;
  } catch (const Error&) {
    return std::nullopt;
  }
  return colours;
}

}  // namespace Convert

// SPDX-License-Identifier: MIT
// convert/font_export.cpp — `runica-convert font`: reads and joins the font files, sets the
// glyphs, and writes them in the format the output's extension picks, whole or not at all.
#include "convert/font_export.h"

#include <filesystem>

#include "convert/base/convert_files.h"
#include "convert/fonts/export_formats.h"
#include "convert/fonts/glyph_colours.h"
#include "convert/recorded_palette.h"

namespace Convert {

// Both limits are checked only for settings that were given. The message names `input` even though
// the setting applies to the added files too.
void CheckSetting(const FontSetting& setting, int width, int height, const std::string& input) {
  // The limit itself passes: at width 8, -7 is accepted and -8 is refused.
  if (setting.spacing && *setting.spacing < -(width - 1)) {
    throw Error(input, "--spacing " + std::to_string(*setting.spacing) + " is below -" + std::to_string(width - 1) +
                           ", which would move the pen back over a whole glyph " + std::to_string(width) + " wide");
  }
  // A baseline equal to the height passes, which leaves no row below it: at height 16, 16 is
  // accepted and 17 refused.
  if (setting.ascent && *setting.ascent > height) {
    throw Error(input, "--baseline " + std::to_string(*setting.ascent) + " is past the glyphs' " +
                           std::to_string(height) + " rows");
  }
}

// The format and the setting are checked before the font files are read, and WriteExport comes
// last, so an error thrown by an earlier step ends the command before that call.
std::vector<std::string> ExportFont(const FontExportOptions& options) {
  const std::string extension = ExtensionOf(options.output);
  const ExportFormat* format = ExportFormatOf(LowerCase(extension));
  if (format == nullptr) {
    const std::string shown = extension.empty() ? "no extension" : "\"" + extension + "\"";
    throw Error(options.output, "unknown format " + shown + " (use " + ExportExtensions(", ", " or ") + ")");
  }
  CheckSetting(options.setting, options.width, options.height, options.input);
  // The main input comes first with the --first code, then the added files in the order given.
  std::vector<FontSource> sources = {{options.input, options.first}};
  sources.insert(sources.end(), options.added.begin(), options.added.end());
  // Without --palette, a coloured format takes the record's colours for the font where it has them.
  const std::optional<RecordedColours> recorded =
      format->coloured && !options.palette ? RecordedGimpPalette(options.input) : std::nullopt;
  // `recorded` is set only when --palette is absent, so it can't override the user's choice. With
  // neither, this stays empty.
  const std::optional<std::string> palette = recorded ? std::optional(recorded->gimpPalette) : options.palette;
  FontModel font =
      FontOfFontFiles(sources, options.width, options.height, PaletteOrPowerOn(palette), options.background);
  // Must precede MakeExport, which takes the font as set here; the returned text becomes the last
  // note.
  const std::string baseline = SetGlyphs(font, options.setting);

  // Includes the palette actually used, even one found through the record rather than named on the
  // command line.
  std::vector<std::string> inputs;
  for (const FontSource& source : sources) inputs.push_back(source.path);
  if (palette) inputs.push_back(*palette);
  const ExportSettings settings = ExportSettingsOf(options.output, std::move(inputs), options.choices);
  const ExportedFont made = MakeExport(*format, font, settings);

  std::vector<std::string> notes = {"background colour " + std::to_string(font.background) +
                                    (options.background ? "" : " (chosen from the glyphs' borders)")};
  // A --palette or an uncoloured format adds no colour note.
  if (recorded) {
    notes.push_back("in the colours of " + recorded->gimpPalette + ", beside " + recorded->palette +
                    ", the palette the record names for " + options.input + " (no --palette given)");
  } else if (format->coloured && !options.palette) {
    notes.push_back("in the power-on colours (no --palette given)");
  }
  notes.push_back(baseline);
  std::vector<std::string> lines = WriteExport(made, font, options.output, notes);
  // Goes ahead of the lines WriteExport returned.
  if (!options.found.empty()) lines.insert(lines.begin(), options.found);
  return lines;
}

}  // namespace Convert

// SPDX-License-Identifier: MIT
// convert/fonts/export_formats.h — the formats a font goes out in, one entry each: the extension,
// the writer, what it is for and what it keeps. `font`, `grab`, --help and the README's table
// come from it, so that a new format is one entry and one writer.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/base/convert_files.h"
#include "convert/fonts/font_model.h"
#include "convert/fonts/ttf_writer.h"

namespace Convert {

// What a command chooses of its export, font's and grab's alike.
struct ExportChoices {
  bool xml = false;  // BMFont: --format xml
  TrueTypeFace::Layers layers = TrueTypeFace::Layers::Auto;  // --colour, --no-colour
  std::string family, copyright;  // TrueType's name table; an empty family: the output's base name
};

// What a writer needs beyond the font.
struct ExportSettings {
  std::string output;               // its extension picked the format
  std::string source;               // the input's file name, named in the C header
  std::vector<std::string> inputs;  // the command's inputs, which no output may replace
  ExportChoices choices;
};

// The settings of an export to `output` from `inputs`, the first of which is the source.
ExportSettings ExportSettingsOf(const std::string& output, std::vector<std::string> inputs,
                                const ExportChoices& choices);

// What a writer made: its files, put in place together, and the words for the output lines.
struct ExportedFont {
  std::vector<OutputFile> files;
  std::string what;                // "a BMFont (text)", after "wrote OUT: "
  std::vector<std::string> notes;  // added to the first line
  std::vector<std::string> lines;  // further lines ("wrote OUT_0.png: its atlas ...")
};

struct ExportFormat {
  std::string_view extension;  // lower case, with its dot
  std::string_view usedFor;    // the README table's "where it is used"
  std::string_view keeps;      // and "what it keeps"
  bool fixedWidth;             // refuses --proportional
  bool coloured;               // keeps the colours, not just the shape
  std::size_t mostGlyphs;      // the most glyphs it holds; 0: any number
  ExportedFont (*write)(const FontModel& font, const ExportSettings& settings);
};

std::span<const ExportFormat> ExportFormats();

// The format of a lower-case extension (".ttf"), or none.
const ExportFormat* ExportFormatOf(std::string_view extension);

// A path's extension as it is, and in lower case.
std::string ExtensionOf(const std::string& path);
std::string LowerCase(std::string text);

// ".png .bdf .psf .psfu .h .ttf .woff2 .fnt", with `separator` between them (and `last`
// before the last one when given: ", " and " or ").
std::string ExportExtensions(std::string_view separator = " ", std::string_view last = "");

// Refuses the font where `format` cannot hold it: throws Convert::Error(output, ...).
void CheckExportable(const ExportFormat& format, const FontModel& font, const std::string& output);

// The font in `format`, not yet written.
ExportedFont MakeExport(const ExportFormat& format, const FontModel& font, const ExportSettings& settings);

// Writes what MakeExport made (with `more` files, e.g. a palette, all together) and returns the
// lines that name them: "wrote OUT: WHAT, N glyphs (codes ...), NOTES...".
std::vector<std::string> WriteExport(const ExportedFont& made, const FontModel& font, const std::string& output,
                                     const std::vector<std::string>& notes, const std::vector<OutputFile>& more = {});

}  // namespace Convert

// SPDX-License-Identifier: MIT
// convert/font_export.cpp — `runica-convert font`: reads and checks the font file, picks the
// format by the output's extension and writes it whole or not at all.
#include "convert/font_export.h"

#include <filesystem>

#include "convert/fonts/bdf_writer.h"
#include "convert/fonts/bmfont_writer.h"
#include "convert/fonts/c_header.h"
#include "convert/convert_files.h"
#include "convert/fonts/font_file.h"
#include "convert/fonts/glyph_colours.h"
#include "convert/fonts/png_sheet.h"
#include "convert/fonts/psf_writer.h"
#include "convert/fonts/ttf_face.h"
#include "convert/fonts/ttf_writer.h"

namespace Convert {

namespace {

enum class FontFormat { Png, Bdf, Psf, CHeader, TrueType, Woff2, BmFont };

FontFormat FormatOf(const std::string& output) {
  std::string extension = std::filesystem::path(output).extension().string();
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (extension == ".png") return FontFormat::Png;
  if (extension == ".bdf") return FontFormat::Bdf;
  if (extension == ".psf" || extension == ".psfu") return FontFormat::Psf;
  if (extension == ".h") return FontFormat::CHeader;
  if (extension == ".ttf") return FontFormat::TrueType;
  if (extension == ".woff2") return FontFormat::Woff2;
  if (extension == ".fnt") return FontFormat::BmFont;
  const std::string shown = extension.empty() ? "no extension" : "\"" + extension + "\"";
  throw Error(output, "unknown format " + shown + " (use .png, .bdf, .psf, .h, .ttf, .woff2 or .fnt)");
}

// Every format names its glyphs by code, the PSF2 and BDF ones as Unicode characters.
void CheckCodes(const std::string& input, int first) {
  const long last = static_cast<long>(first) + kGlyphCount - 1;
  const bool surrogates = last >= 0xD800 && first <= 0xDFFF;
  if (first < 0 || last > 0x10FFFF || surrogates) {
    throw Error(input, "--first " + std::to_string(first) + " gives the codes " + std::to_string(first) + " to " +
                           std::to_string(last) + ", which are not all Unicode characters");
  }
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

std::vector<std::string> ExportFont(const FontExportOptions& options) {
  const FontFormat format = FormatOf(options.output);
  // A palette named on the command line is an input whether or not the format reads it,
  // so that no output replaces it.
  if (options.palette) NoteInput(*options.palette);
  CheckCodes(options.input, options.first);
  FontFile font = ReadFontFile(options.input, options.width, options.height, options.first);
  font.background = options.background ? static_cast<std::uint8_t>(*options.background) : AutoBackground(font);
  std::string written = "wrote " + options.output;
  const std::string backgroundNote =
      " (background colour " + std::to_string(font.background) + (options.background ? ")" : ", chosen from the glyphs' borders)");
  const std::string baseName = std::filesystem::path(options.output).stem().string();
  const std::string inputName = std::filesystem::path(options.input).filename().string();

  switch (format) {
    case FontFormat::Png: {
      const RgbaImage sheet = DrawFontSheet(font, PaletteOrPowerOn(options.palette));
      WriteFileAtomically(options.output, PngBytes(sheet, options.output));
      break;
    }
    case FontFormat::Bdf:
      WriteFileAtomically(options.output, Bytes(BdfFont(font, baseName)));
      written += backgroundNote;
      break;
    case FontFormat::Psf:
      WriteFileAtomically(options.output, Psf2Font(font));
      written += backgroundNote;
      break;
    case FontFormat::CHeader:
      WriteFileAtomically(options.output, Bytes(CHeader(font, CIdentifier(baseName), inputName)));
      break;
    case FontFormat::TrueType:
    case FontFormat::Woff2: {
      TrueTypeOptions ttf{options.family.value_or(baseName), options.copyright, PaletteOrPowerOn(options.palette),
                          TrueTypeFace::Layers::Auto, FontCreationTime()};
      if (options.colour) ttf.layers = *options.colour ? TrueTypeFace::Layers::Always : TrueTypeFace::Layers::Never;
      const TrueTypeFace face = FaceOfFontFile(font, ttf);
      TrueTypeResult made;
      try {
        made = TrueTypeFont(face);
        if (format == FontFormat::Woff2) made.bytes = Woff2Font(made.bytes);
      } catch (const Error& e) {
        // The writers give their reason without a file (": REASON"): it is the output's.
        const std::string reason = e.what();
        throw Error(options.output, reason.rfind(": ", 0) == 0 ? reason.substr(2) : reason);
      }
      WriteFileAtomically(options.output, made.bytes);
      written += backgroundNote;
      for (const std::string& note : made.notes) written += ", " + note;
      if (const std::string note = CharacterMapNote(face); !note.empty()) return {written, note};
      break;
    }
    case FontFormat::BmFont:
      return WriteBmFont(font, options, backgroundNote);
  }
  return {written};
}

}  // namespace Convert

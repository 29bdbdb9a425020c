// SPDX-License-Identifier: MIT
// convert/fonts/export_formats.cpp — the table of export formats and each entry's writer.
#include "convert/fonts/export_formats.h"

#include <filesystem>

#include "convert/fonts/bdf_writer.h"
#include "convert/fonts/bmfont_writer.h"
#include "convert/fonts/c_header.h"
#include "convert/fonts/glyph_colours.h"
#include "convert/fonts/png_sheet.h"
#include "convert/fonts/psf_writer.h"
#include "convert/fonts/ttf_face.h"
#include "platform/core/safe_files.h"

namespace Convert {

namespace {

// Turns a FontModel into the bytes of one export format and writes them out. kFormats pairs each
// extension with a writer, ExportFormatOf finds the entry, and MakeExport checks the font against
// that entry's limits before it calls the writer. A writer returns its files in memory with the
// phrases that describe them; WriteExport then hands the files to WriteFilesAtomically in one call
// and builds the output lines. The writers share no state: what they need comes in the font and
// the ExportSettings.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
std::string BaseName(const std::string& path) { return std::filesystem::path(path).stem().string(); }

ExportedFont PngSheet(const FontModel& font, const ExportSettings& s) {
  return {{{s.output, PngBytes(DrawFontSheet(font), s.output)}}, "a PNG sheet of the glyphs", {}, {}};
}

ExportedFont Bdf(const FontModel& font, const ExportSettings& s) {
  return {{{s.output, Bytes(BdfFont(font, BaseName(s.output)))}}, "a BDF font", {}, {}};
}

ExportedFont Psf(const FontModel& font, const ExportSettings& s) {
  std::vector<std::uint8_t> psf = Psf2Font(font);
  // The glyph count alone picks the word in the message: 256 glyphs still give "256", 257 give
  // "512". MakeExport has already refused more than kMostPsfGlyphs.
  const std::string positions = font.glyphs.size() > 256 ? "512" : "256";
  return {{{s.output, std::move(psf)}}, "a PSF2 console font of " + positions + " positions", {}, {}};
}

ExportedFont CHeaderFile(const FontModel& font, const ExportSettings& s) {
  const std::string text = CHeader(font, CIdentifier(BaseName(s.output)), s.source);
  return {{{s.output, Bytes(text)}}, "a C header", {}, {}};
}

// The writer's refusals name no file: they are the output's.
TrueTypeResult TrueTypeOf(const FontModel& font, const ExportSettings& s, TrueTypeFace& face) {
  const ExportChoices& c = s.choices;
  TrueTypeOptions options{c.family.empty() ? BaseName(s.output) : c.family, c.copyright, c.layers, FontCreationTime()};
  // The face goes back through the reference because the callers need it again for
  // CharacterMapNote, after the bytes are made.
  face = FaceOfFont(font, options);
  try {
    return TrueTypeFont(face);
  } catch (const Error& e) {
    std::string reason = e.what();
    // With no file name the text can begin with ": ". Searching back from position 0 tests only
    // the very start, so a ": " further on stays in the reason.
    if (reason.rfind(": ", 0) == 0) reason.erase(0, 2);
    throw Error(s.output, reason);
  }
}

ExportedFont TrueType(const FontModel& font, const ExportSettings& s) {
  TrueTypeFace face;
  TrueTypeResult ttf = TrueTypeOf(font, s, face);
  ExportedFont made{{{s.output, std::move(ttf.bytes)}}, "a TrueType font", ttf.notes, {}};
  // This note gets an output line of its own, whereas ttf.notes are joined to the first line by
  // WriteExport.
  if (const std::string note = CharacterMapNote(face); !note.empty()) made.lines.push_back(note);
  return made;
}

// Takes the same path as TrueType, so choices, refusals and notes are the same; only the finished
// bytes are compressed.
ExportedFont Woff2(const FontModel& font, const ExportSettings& s) {
  TrueTypeFace face;
  TrueTypeResult ttf = TrueTypeOf(font, s, face);
  ExportedFont made{{{s.output, Woff2Font(ttf.bytes)}}, "a WOFF2 font", ttf.notes, {}};
  if (const std::string note = CharacterMapNote(face); !note.empty()) made.lines.push_back(note);
  return made;
}

ExportedFont BmFont(const FontModel& font, const ExportSettings& s) {
  const std::string atlasPath = BmFontAtlasPath(s.output);
  // The descriptor names its page by file name without a directory, so the two files have to stay
  // side by side.
  const std::string pageFile = std::filesystem::path(atlasPath).filename().string();
  const BmFontFlavour flavour = s.choices.xml ? BmFontFlavour::Xml : BmFontFlavour::Text;
  // The text flavour puts names between double quotes, so a quote inside one would end it early.
  if (flavour == BmFontFlavour::Text && pageFile.find('"') != std::string::npos) {
    throw Error(s.output, "the text flavour cannot name a file with a double quote in its name (" + pageFile +
                              "); choose another name or --format xml");
  }
  Platform::SafeFiles::Inputs inputs;
  for (const std::string& input : s.inputs) inputs.Add(input);
  // The user names only the descriptor; the atlas path is derived from it, so it needs its own
  // check against the inputs.
  if (inputs.NamedBy(atlasPath)) throw Error(atlasPath, "the atlas would overwrite an input file");
  // The face is the base name too, so the check above keeps quotes out of it as well.
  const BmFontAtlas atlas = PackBmFontAtlas(font);
  const std::string descriptor = BmFontDescriptor(font, atlas, BaseName(s.output), pageFile, flavour);
  return {{{s.output, Bytes(descriptor)}, {atlasPath, PngBytes(atlas.image, atlasPath)}},
          std::string("a BMFont (") + (s.choices.xml ? "XML" : "text") + ")",
          {},
          {"wrote " + atlasPath + ": its atlas, " + std::to_string(atlas.image.width) + "x" +
           std::to_string(atlas.image.height) + ", the background transparent"}};
}

// The order here is the order ExportExtensions lists. The two flags are fixedWidth, then coloured,
// and the number after them is mostGlyphs. Extensions must be lower case with their dot, because
// ExportFormatOf compares them exactly.
constexpr ExportFormat kFormats[] = {
    {".png",
     "checking the font by eye: a sheet of every glyph scaled up and framed, 16 to a row, each labelled "
     "with its character and code, a code the font does not hold an empty frame",
     "every colour exactly", false, true, 0, PngSheet},
    {".bdf", "X11 bitmap fonts: BDF 2.1 (`bdftopcf` makes a PCF of it)",
     "the shape: one bit a pixel, the background off, every other colour on; advances (`DWIDTH`), the baseline", false,
     false, 0, Bdf},
    {".psf",
     "the Linux console (`setfont`): PSF2 of 256 positions (512 for a larger font), code c below 256 at "
     "position c, with a Unicode table",
     "the shape, as BDF; fixed width only", true, false, kMostPsfGlyphs, Psf},
    {".psfu", "the same as `.psf`", "the shape, as BDF; fixed width only", true, false, kMostPsfGlyphs, Psf},
    {".h",
     "C programs: the colour numbers as a `static const` array named after the file, with the codes, each "
     "glyph's first column and advance, the colours, `MYFONT_WIDTH`, `MYFONT_HEIGHT`, `MYFONT_ASCENT` and "
     "the offset rule",
     "the colour numbers as they are, and their colours", false, true, 0, CHeaderFile},
    {".ttf",
     "any application and the web (`@font-face`): a TrueType font named after the file, each pixel a "
     "square outline, sharp at H pixels per em",
     "one ink colour: plain outlines that take the text colour; more: colour layers (COLR/CPAL); advances, the "
     "baseline",
     false, true, 0, TrueType},
    {".woff2", "the web (`@font-face`): the TrueType font compressed", "as `.ttf`", false, true, 0, Woff2},
    {".fnt",
     "game engines: an AngelCode BMFont, `myfont.fnt` and its atlas `myfont_0.png`; the text flavour "
     "(the default) for LÖVE, `--format xml` for Phaser 3 and 4; Godot, Pixi and the npm parsers read both",
     "every colour exactly, the background transparent; advances, the baseline (`base`)", false, true, 0, BmFont},
};

}  // namespace

ExportSettings ExportSettingsOf(const std::string& output, std::vector<std::string> inputs,
                                const ExportChoices& choices) {
  ExportSettings settings;
  settings.output = output;
  // The name is taken before the vector is moved away below; with no inputs the source stays
  // empty.
  if (!inputs.empty()) settings.source = std::filesystem::path(inputs.front()).filename().string();
  settings.inputs = std::move(inputs);
  settings.choices = choices;
  return settings;
}

std::span<const ExportFormat> ExportFormats() { return kFormats; }

// An exact comparison: ".TTF" finds nothing, so a path's extension has to go through LowerCase
// first. The pointer is into the static table, so it stays valid and must not be freed.
const ExportFormat* ExportFormatOf(std::string_view extension) {
  for (const ExportFormat& format : kFormats) {
    if (format.extension == extension) return &format;
  }
  return nullptr;
}

// Changes only A to Z, whatever the locale; the bytes of UTF-8 letters pass through as they are.
std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// By the filesystem library's rules a name that is only ".ttf" has no extension, so it gives an
// empty string.
std::string ExtensionOf(const std::string& path) { return std::filesystem::path(path).extension().string(); }

std::string ExportExtensions(std::string_view separator, std::string_view last) {
  std::string text;
  const std::size_t count = std::size(kFormats);
  for (std::size_t n = 0; n < count; ++n) {
    // With ", " and " or " the list ends ".woff2 or .fnt". An empty `last` leaves the separator
    // there too.
    if (n > 0) text += n + 1 == count && !last.empty() ? last : separator;
    text += kFormats[n].extension;
  }
  return text;
}

// Both tests read what SetGlyphs leaves behind, the proportional flag and a glyph list that may
// have gained a space, so SetGlyphs has to run first.
void CheckExportable(const ExportFormat& format, const FontModel& font, const std::string& output) {
  if (format.fixedWidth && font.proportional) {
    throw Error(output, "a PSF font is fixed-width: --proportional cannot be used");
  }
  // A font of exactly mostGlyphs glyphs still passes.
  if (format.mostGlyphs != 0 && font.glyphs.size() > format.mostGlyphs) {
    throw Error(output, "a PSF font holds " + std::to_string(format.mostGlyphs) + " glyphs at most; this one has " +
                            std::to_string(font.glyphs.size()));
  }
}

ExportedFont MakeExport(const ExportFormat& format, const FontModel& font, const ExportSettings& settings) {
  CheckExportable(format, font, settings.output);
  return format.write(font, settings);
}

std::vector<std::string> WriteExport(const ExportedFont& made, const FontModel& font, const std::string& output,
                                     const std::vector<std::string>& notes, const std::vector<OutputFile>& more) {
  std::vector<OutputFile> files = made.files;
  files.insert(files.end(), more.begin(), more.end());
  // The lines below say "wrote", so they are built only once this has returned; an exception from
  // it leaves no such claim.
  WriteFilesAtomically(files);
  std::string first = "wrote " + output + ": " + made.what + ", " + std::to_string(font.glyphs.size()) +
                      (font.glyphs.size() == 1 ? " glyph" : " glyphs") + " (codes " + CodeRanges(font) + ")";
  // The writer's notes come before the caller's. A header of space and A with no notes reads
  // "wrote a.h: a C header, 2 glyphs (codes 32, 65)".
  for (const std::string& note : made.notes) first += ", " + note;
  for (const std::string& note : notes) first += ", " + note;
  std::vector<std::string> lines = {first};
  lines.insert(lines.end(), made.lines.begin(), made.lines.end());
  return lines;
}

}  // namespace Convert

// SPDX-License-Identifier: MIT
// convert/cel_commands.cpp — picture, palette and view.
#include "convert/cel_commands.h"

#include "convert/pictures/cel_file.h"
#include "convert/pictures/colour_mapping.h"
#include "convert/base/convert_files.h"
#include "convert/pictures/picture_import.h"
#include "platform/screen/png_file.h"

namespace Convert {

namespace {

// Carries out picture, palette and view: each reads its input, makes its output bytes in memory
// and writes them as the last step that can fail. ConvertPicture imports the picture, settles its
// interface colours and returns bytes and a description without writing; RunPicture names the
// outputs and writes them together. RunPalette and RunView start from a CEL and write one file.
// The returned lines are put together only after the write has succeeded.
std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// What became of Runica's interface colours, where the picture did not leave them as they are.
struct InterfaceColours {
  std::vector<std::uint8_t> takenOver;  // a true-colour picture's colours there, for want of room
  // Filled for an indexed picture only, as takenOver is for the others; the one that does not
  // apply stays empty.
  PalettedColours paletted;
};

// Picks one of three colour clauses, for an indexed, an exactly kept or a reduced picture, then
// adds a size clause if the picture is not the size of the frame. A true-colour picture of 12
// colours at 640x400, scaled, gives "12 colours, each kept; 640x400 scaled to 320x200".
std::string Described(const PictureCommand& command, const ImportedPicture& picture, const InterfaceColours& ui) {
  std::string line;
  if (picture.indexed) {
    line += "indexed, its " + std::to_string(picture.colours) + " palette entries and their indices kept";
    std::vector<std::uint8_t> from, to;
    // Splits the pairs into two lists in the same order, so the first entry named in one moved to
    // the first named in the other.
    for (const auto& [a, b] : ui.paletted.moved) from.push_back(a), to.push_back(b);
    if (!from.empty()) {
      line += "; its colours at " + EntryList(from) + " moved to " + EntryList(to) +
              ", clear of Runica's interface colours";
    }
    if (!ui.paletted.inUse.empty()) {
      // If colours are still in use here although the option was given, there was no entry left
      // for them; without the option the user is told of it.
      line += "; it uses " + EntryList(ui.paletted.inUse) +
              " of Runica's interface colours (0 4 7 32 50 64 128) for colours of its own" +
              (command.freeInterface ? ", with no free entry left to move them to" : ": --free-ui-colours moves them");
    }
  } else if (!picture.quantized) {
    line += std::to_string(picture.colours) + " colours, each kept";
    if (!ui.takenOver.empty()) {
      line += "; too many to leave Runica's interface colours free: picture colours at " + EntryList(ui.takenOver);
    }
  } else {
    line += std::to_string(picture.colours) + " colours reduced to " + std::to_string(picture.entries) +
            (command.dither ? ", dithered" : "");
  }
  if (picture.width != kCelWidth || picture.height != kCelHeight) {
    const std::string size = Size(picture.width, picture.height);
    switch (command.fit) {
      case Fit::Pad:
        line += "; " + size + " at the top left";
        break;
      case Fit::Crop:
        line += "; " + size + " centred";
        break;
      case Fit::Scale:
        line += "; " + size + " scaled to " + Size(picture.shownWidth, picture.shownHeight);
        break;
    }
  }
  return line;
}

// The values stay 6-bit DAC values; nothing is widened here.
std::vector<std::uint8_t> PaletteBytes(const Palette& palette) { return {palette.begin(), palette.end()}; }

// An 8-bit paletted PNG: the CEL's indices as they are, the palette's 256 entries in order.
void WriteIndexedPng(const std::string& path, const Cel& cel, const Palette& palette) {
  std::uint8_t colours[kPaletteBytes];
  // PNG palettes hold 8 bits a component. Only the colours are widened; the pixels remain indices.
  for (std::size_t i = 0; i < kPaletteBytes; ++i) colours[i] = DacTo8(palette[i]);
  std::vector<std::uint8_t> bytes;
  std::string error;
  // The PNG is complete in memory before the output is touched, so a failed encoding leaves an
  // older file as it was.
  if (!Platform::Png::EncodePng(Platform::Png::PalettedImage(kCelWidth, kCelHeight, cel.pixels, colours), bytes,
                                error)) {
    throw Error(path, "cannot make the PNG: " + error);
  }
  WriteFileAtomically(path, bytes);
}

}  // namespace

ConvertedPicture ConvertPicture(const PictureCommand& command) {
  // Noted before the import, so that the later write refuses an output that is this same picture
  // under another name or link.
  NoteInput(command.input);
  ImportedPicture picture = ImportPicture(command.input, command.fit, command.dither);
  InterfaceColours ui;
  if (picture.indexed) {
    // Must run before the description is made, which reports the moved and used entries found
    // here.
    ui.paletted = CompletePalette(picture.cel, FitToFrame(picture.width, picture.height, command.fit),
                                  command.freeInterface, &picture.exact);
  } else {
    ui.takenOver = InterfaceColoursTaken(picture.cel);
  }
  return {CelFileBytes(picture.cel), PaletteBytes(picture.cel.palette), picture.exact, Described(command, picture, ui)};
}

std::vector<std::string> RunPicture(const PictureCommand& command) {
  ConvertedPicture converted = ConvertPicture(command);
  // Moves only the CEL's bytes out of converted; its other members are still needed below.
  std::vector<OutputFile> files = {{command.output, std::move(converted.cel)}};
  std::string gimp;
  if (command.palette) {
    gimp = GimpPaletteNameBeside(*command.palette);
    files.push_back({*command.palette, std::move(converted.palette)});
    // Made from the exact 8-bit colours and not from the palette file's bytes, whose 6 bits have
    // already lost precision.
    files.push_back({gimp, GimpPaletteBytes(converted.exact, GimpPaletteTitle(gimp))});
  }
  // One call for all the files, so a failure cannot leave a new CEL beside an old palette.
  WriteFilesAtomically(files);
  std::vector<std::string> lines = {"wrote " + command.output + ": " + converted.how};
  if (command.palette) {
    lines.push_back("wrote " + *command.palette + ": its palette");
    lines.push_back("wrote " + gimp + ": its palette in the picture's own 8-bit colours, for other programs");
  }
  return lines;
}

std::vector<std::string> RunPalette(const PaletteCommand& command) {
  const Cel cel = ReadCelFile(command.input);
  // The header's entries go out as they are, since the palette file uses the same 6-bit values.
  WriteFileAtomically(command.output, PaletteBytes(cel.palette));
  return {"wrote " + command.output};
}

std::vector<std::string> RunView(const ViewCommand& command) {
  const Cel cel = ReadCelFile(command.input);
  // Given --palette, the header's colours are not used at all. ReadPaletteFile takes the 768-byte
  // form only, not GIMP text.
  const Palette palette = command.palette ? ReadPaletteFile(*command.palette) : cel.palette;
  WriteIndexedPng(command.output, cel, palette);
  return {"wrote " + command.output};
}

}  // namespace Convert

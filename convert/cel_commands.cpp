// SPDX-License-Identifier: MIT
// convert/cel_commands.cpp — picture, palette and view.
#include "convert/cel_commands.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <memory>

#include "convert/cel_file.h"
#include "convert/convert_files.h"
#include "convert/picture_import.h"

namespace Convert {

namespace {

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

std::string Described(const PictureCommand& command, const ImportedPicture& picture) {
  std::string line = "wrote " + command.output + ": ";
  if (picture.indexed) {
    line += "indexed, its " + std::to_string(picture.colours) + " palette entries and their indices kept";
  } else if (!picture.quantized) {
    line += std::to_string(picture.colours) + " colours, each kept";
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

std::vector<std::uint8_t> PaletteBytes(const Palette& palette) { return {palette.begin(), palette.end()}; }

struct FreeSurface {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

// An 8-bit paletted PNG: the CEL's indices as they are, the palette's 256 entries in order.
void WriteIndexedPng(const std::string& path, const Cel& cel, const Palette& palette) {
  std::unique_ptr<SDL_Surface, FreeSurface> surface(
      SDL_CreateRGBSurfaceWithFormat(0, kCelWidth, kCelHeight, 8, SDL_PIXELFORMAT_INDEX8));
  if (!surface) throw Error(path, SDL_GetError());
  SDL_Color colours[256];
  for (std::size_t i = 0; i < 256; ++i) {
    colours[i] = {DacTo8(palette[3 * i]), DacTo8(palette[3 * i + 1]), DacTo8(palette[3 * i + 2]), 255};
  }
  if (SDL_SetPaletteColors(surface->format->palette, colours, 0, 256) != 0) throw Error(path, SDL_GetError());
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  for (std::size_t y = 0; y < static_cast<std::size_t>(kCelHeight); ++y) {
    std::copy_n(cel.pixels.begin() + static_cast<std::ptrdiff_t>(y * kCelWidth), kCelWidth,
                pixels + y * static_cast<std::size_t>(surface->pitch));
  }
  WriteAtomically(path, [&](const std::string& temp) {
    if (IMG_SavePNG(surface.get(), temp.c_str()) != 0) throw Error(path, IMG_GetError());
  });
}

}  // namespace

std::vector<std::string> RunPicture(const PictureCommand& command) {
  NoteInput(command.input);
  const ImportedPicture picture = ImportPicture(command.input, command.fit, command.dither);
  std::vector<OutputFile> files = {{command.output, CelFileBytes(picture.cel)}};
  if (command.palette) files.push_back({*command.palette, PaletteBytes(picture.cel.palette)});
  WriteFilesAtomically(files);
  std::vector<std::string> lines = {Described(command, picture)};
  if (command.palette) lines.push_back("wrote " + *command.palette + ": its palette");
  return lines;
}

std::vector<std::string> RunPalette(const PaletteCommand& command) {
  const Cel cel = ReadCelFile(command.input);
  WriteFileAtomically(command.output, PaletteBytes(cel.palette));
  return {"wrote " + command.output};
}

std::vector<std::string> RunView(const ViewCommand& command) {
  const Cel cel = ReadCelFile(command.input);
  const Palette palette = command.palette ? ReadPaletteFile(*command.palette) : cel.palette;
  WriteIndexedPng(command.output, cel, palette);
  return {"wrote " + command.output};
}

}  // namespace Convert

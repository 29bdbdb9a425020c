// SPDX-License-Identifier: MIT
// convert/start_picture.cpp — naming and writing the CEL and palette of a picture Runica
// starts with.
#include "convert/start_picture.h"

#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

#include "convert/cel_commands.h"
#include "convert/base/convert_files.h"
#include "convert/base/gimp_palette.h"
#include "convert/pictures/cel_file.h"
#include "platform/core/dos_names.h"

namespace Convert {
namespace {

namespace Names = Platform::Dos::Names;

// Picks a DOS name for a picture and makes sure a CEL and a palette file of that name lie in the
// folder. The picture is converted first, because whether a name is free depends on the bytes: a
// file that already holds them is no obstacle. The name found is then used for both files, and
// only absent ones are written. Nothing is reserved in the folder between the check and the
// writing.
constexpr std::size_t kStemChars = 8;
constexpr int kLastNumber = 9999;

// The entries of a folder by their names in upper case, listed once: of several names that
// differ only in case, the first in byte order, as the browser matches names.
class FolderEntries {
 public:
  explicit FolderEntries(const std::filesystem::path& folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      const auto [at, added] = entries_.try_emplace(Names::Upper(name), it->path());
      if (!added && name < at->second.filename().string()) at->second = it->path();
    }
  }
  // The entry that `dosName` names (its name ignoring case), if there is one.
  std::optional<std::filesystem::path> Named(const std::string& dosName) const {
    const auto it = entries_.find(Names::Upper(dosName));
    if (it == entries_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<std::string, std::filesystem::path> entries_;
};

// Whether the file at `path` holds exactly `bytes`.
bool Holds(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  // Comparing sizes first avoids reading files that cannot match; the final test of the error code
  // catches a failed size query.
  if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) != bytes.size() || ec) {
    return false;
  }
  try {
    return ReadFileOfSize(path.string(), bytes.size(), [](std::uint64_t) { return std::string(); }) == bytes;
  } catch (const Error&) {
    // A file that cannot be read counts as different, so its name is passed over instead of being
    // reused.
    return false;
  }
}

}  // namespace

std::string StartPictureStem(std::string_view pictureFileName) {
  // Without a slash the search gives npos, and adding 1 wraps to 0, which keeps the whole name.
  std::string_view name = pictureFileName.substr(pictureFileName.find_last_of('/') + 1);
  const std::size_t dot = name.rfind('.');
  // A dot in first place does not start an extension, so ".hidden" is not cut down to nothing.
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  std::string stem = Names::DosCharacters(name);
  if (stem.size() > kStemChars) stem.resize(kStemChars);
  return stem.empty() ? std::string("PICTURE") : stem;
}

std::string FreeStartPictureStem(const std::string& stem,
                                 const std::function<bool(const std::string&)>& holdsSomethingElse) {
  for (int n = 1; n <= kLastNumber; ++n) {
    std::string name = stem.substr(0, kStemChars);
    if (n > 1) {
      const std::string digits = std::to_string(n);
      // The number replaces as many characters as it has digits: "LETTERS" with 2 gives "LETTER2",
      // and "ABC" with 10 gives "A10". A stem no longer than its number is replaced entirely.
      name.resize(name.size() > digits.size() ? name.size() - digits.size() : 0);
      if (name.size() + digits.size() > kStemChars) name.resize(kStemChars - digits.size());
      name += digits;
    }
    if (!holdsSomethingElse(name)) return name;
  }
  // An empty string means no name was free; the caller must test for it.
  return {};
}

StartPicture WriteStartPicture(const std::string& picturePath, Fit fit, bool dither, const std::string& folder) {
  ConvertedPicture converted;
  bool gimp = false;  // a GIMP palette beside the palette file: for any picture but a CEL
  const std::string stem = StartPictureStem(picturePath);
  const std::string extension = std::filesystem::path(picturePath).extension().string();
  if (Names::SameName(extension, ".cel")) {
    // A CEL already is a picture Runica shows: taken as it is, with its header's colours.
    const Cel cel = ReadCelFile(picturePath);
    converted.cel = ReadFileOfSize(picturePath, kCelBytes, [](std::uint64_t) { return std::string(); });
    converted.palette.assign(cel.palette.begin(), cel.palette.end());
    converted.how = "a CEL, taken as it is with its own palette";
  } else {
    gimp = true;
    PictureCommand command;
    command.input = picturePath;
    command.fit = fit;
    command.dither = dither;
    converted = ConvertPicture(command);
  }

  const std::filesystem::path where(folder);
  const FolderEntries entries(where);
  // The GIMP palette's bytes name it, so they are made for a name only where a file of that
  // name is there to compare.
  const auto gimpBytes = [&](const std::string& name) { return GimpPaletteBytes(converted.exact, name); };
  const auto holdsSomethingElse = [&](const std::string& name) {
    for (const auto& [suffix, bytes] : {std::pair{".CEL", &converted.cel}, std::pair{".COL", &converted.palette}}) {
      const std::optional<std::filesystem::path> entry = entries.Named(name + suffix);
      if (entry && !Holds(*entry, *bytes)) return true;
    }
    const std::optional<std::filesystem::path> entry = gimp ? entries.Named(name + ".gpl") : std::nullopt;
    return entry && !Holds(*entry, gimpBytes(name));
  };
  const std::string name = FreeStartPictureStem(stem, holdsSomethingElse);
  if (name.empty()) throw Error(folder, "every name for " + stem + ".CEL is taken");
  StartPicture start{name + ".CEL", name + ".COL", gimp ? name + ".gpl" : std::string(), converted.how};

  // A file that already holds its bytes stays as it is; those missing are written together.
  std::vector<OutputFile> missing;
  if (!entries.Named(start.celName)) missing.push_back({(where / start.celName).string(), std::move(converted.cel)});
  if (!entries.Named(start.paletteName)) {
    missing.push_back({(where / start.paletteName).string(), std::move(converted.palette)});
  }
  if (gimp && !entries.Named(start.gimpPaletteName)) {
    missing.push_back({(where / start.gimpPaletteName).string(), gimpBytes(name)});
  }
  if (!missing.empty()) WriteFilesAtomically(missing);
  return start;
}

}  // namespace Convert

// SPDX-License-Identifier: MIT
// convert/fonts/ttf_writer_pending.cpp — stands in for the TrueType writer of the face until it
// is merged: .ttf and .woff2 are refused in one line.
#include <cstdlib>
#include <ctime>

#include "convert/convert_files.h"
#include "convert/fonts/ttf_writer.h"

namespace Convert {

std::int64_t FontCreationTime() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch != nullptr && *epoch != '\0') {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (*end == '\0') return seconds;
  }
  return static_cast<std::int64_t>(std::time(nullptr));
}

int UnitsPerPixel(int height) { return height > 128 ? 16384 / height : 128; }

TrueTypeResult TrueTypeFont(const TrueTypeFace&) { throw Error("", "the TrueType writer is not built in yet"); }

std::string CharacterMapNote(const TrueTypeFace&) { return ""; }

std::vector<std::uint8_t> Woff2Font(const std::vector<std::uint8_t>&) {
  throw Error("", "the WOFF2 writer is not built in yet");
}

}  // namespace Convert

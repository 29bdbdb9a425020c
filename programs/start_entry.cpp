// SPDX-License-Identifier: MIT
// programs/start_entry.cpp — readying a start from its options, and choosing the entry.
#include "programs/start_entry.h"

#include <new>

#include "app/runica5.h"
#include "convert/base/convert_files.h"
#include "convert/start_picture.h"
#include "platform/core/shown_names.h"

namespace StartEntry {

// Exceptions from the conversion end here as returned text. The names are set only after the
// conversion returns, so one that throws leaves `start` and `how` as they were.
std::string WritePicture(const std::string& path, Platform::Fit fit, bool dither, const std::string& folder,
                         Start& start, std::string& how) {
  try {
    const Convert::StartPicture written = Convert::WriteStartPicture(path, fit, dither, folder);
    start.resumed.picture = written.celName;
    start.resumed.palette = written.paletteName;
    start.gimpPalette = written.gimpPaletteName;
    how = written.how;
    return {};
  } catch (const Convert::Error& e) {
    return e.what();
  } catch (const std::bad_alloc&) {
    return "out of memory";
  }
}

std::string Prepare(const Platform::Start::Options& options, Start& start, Notes& notes) {
  std::string error;
  if (!options.fontPath.empty()) {
    // A font named by the user must load, or the start ends here; a failed --last below only
    // leaves a note.
    if (!Runica5::ResumeFont(options.fontPath, options.fontSize, start.resumed, error)) return error;
    start.withFont = true;
    notes.fontFound = Platform::ShownName(start.resumed.found);
  } else if (options.last) {
    start.withFont = Runica5::ResumeLast(start.resumed, error);
    if (!start.withFont) {
      // Clears whatever the failed attempt filled in, since a leftover picture name would make
      // Program choose MainWithPicture.
      start.resumed = {};
      if (!error.empty()) notes.fontNotTaken = Platform::ShownName(error);
    }
  }
  // Runs after the font step so that PICTURE replaces a picture and palette resumed by --last,
  // while the resumed font stays.
  if (!options.picture.empty()) {
    std::string how;
    const std::string refusal = WritePicture(options.picture, options.fit, options.dither, ".", start, how);
    if (!refusal.empty()) return refusal;
    notes.shown = Platform::ShownName(options.picture) + " is shown as " + start.resumed.picture + " with " +
                  start.resumed.palette + " (" + how + ")";
  }
  return {};
}

std::function<void()> Program(const Start& start) {
  if (!start.resumed.picture.empty()) {
    // The lambda holds its own copy of `start`, so the font pointer passed on stays valid after
    // the caller's object is gone.
    return [start] {
      Runica5::MainWithPicture(start.withFont ? &start.resumed.font : nullptr, start.resumed.picture,
                               start.resumed.palette);
    };
  }
  if (start.withFont) return [start] { Runica5::MainWithFont(start.resumed.font); };
  return Runica5::Main;
}

}  // namespace StartEntry

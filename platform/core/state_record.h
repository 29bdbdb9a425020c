// SPDX-License-Identifier: MIT
// platform/core/state_record.h — the hosts' record of where the user left off: the font
// saved last, its box size, and the picture and palette last loaded, and the list of the
// fonts saved most recently, each with its own, kept in $XDG_STATE_HOME/runica/
// (~/.local/state/runica/ when that is not set); and the lookup of a font by its name in it.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Platform::StateRecord {

struct Record {
  std::string font;      // absolute host paths; picture and palette may be empty
  int width = 0, height = 0;
  std::string picture;
  std::string palette;
};

// The record's file: $XDG_STATE_HOME/runica/last-font, or ~/.local/state/runica/last-font
// ($XDG_STATE_HOME unset, empty or not absolute); empty when neither can be told. In the
// folder KeepRecordIn gave, where it gave one.
std::string RecordPath();

// Keeps the record in the host folder `folder` (absolute), whatever the environment says:
// the web page keeps it on its own drive. Empty goes back to the environment's folder.
void KeepRecordIn(std::string folder);

// The record, when one is there and whole. A missing, unreadable, truncated, damaged or
// foreign one (another program's, another version's) gives false and is otherwise ignored.
bool Read(Record& record);

// Replaces the record with `record`, whole or not at all: written to a temporary file that
// is renamed over the old one, with the ending signals held back meanwhile so that none
// leaves the temporary behind. False, with nothing changed, when it cannot be written or
// the font cannot be stored (a path that is not absolute or holds a line break, a size
// outside 2..31); a picture or palette that cannot be stored is left out.
bool Write(const Record& record);

// The list of the fonts saved, beside the record: $XDG_STATE_HOME/runica/fonts; empty when
// the folder cannot be told.
std::string FontsPath();

// The most fonts the list keeps; a SAVE past them drops the one saved longest ago.
constexpr std::size_t kMostFonts = 64;

// The fonts saved, the most recent first, one entry a font path. Where there is no list yet
// it is started from the record (Read); a damaged or foreign list counts as none.
std::vector<Record> ReadFonts();

// Puts `record` at the head of the list, in place of its font path's entry: the list is
// read right before it is written, under a lock on the folder's lock file, so that programs
// saving at once keep each other's entries; written whole, as Write writes the record.
// False, with nothing changed, when it cannot be written or the font cannot be stored.
bool AddFont(const Record& record);

// The text of the list `ours` merged entry by entry with `theirs`, another copy of it that
// another program wrote meanwhile: the entries of `ours` (whose head is its newest SAVE),
// then those of `theirs` whose font path `ours` lacks, as many as the list keeps. A side
// that is not a whole list (damaged, cut short, foreign) counts as one without entries.
std::string MergeFontLists(const std::string& theirs, const std::string& ours);

// `path`, or where nothing has that name, the first entry of its folder, in byte order,
// whose name matches its last part without regard to case; `path` when none does.
std::string MatchingName(const std::string& path);

// A font file the user names (--font NAME, runica-convert font NAME), as the record knows it.
struct FoundFont {
  std::string path;        // the file to read: NAME in any case in its folder, or the one found by name
  bool recorded = false;   // `record` speaks for the file: a font saved there that still has its size
  bool byName = false;     // no file is NAME in its folder: `path` is the font of that name saved last
  Record record;
};

// MatchingName(name); where no such file is there, the most recent font in the list whose
// file has that last part in any case and still has its recorded size.
FoundFont FindFont(const std::string& name);

// One line saying where the font and its size came from ("UPPER: the box size 16x14 recorded
// at its SAVE"), for a font `found` by `name` whose recorded size is taken where `sizeTaken`;
// empty when there is nothing to say.
std::string FoundNote(const std::string& name, const FoundFont& found, bool sizeTaken);

// What the program holds when a font has been saved: the box size, and the DOS name of the
// palette its colours come from.
struct ProgramState {
  int width = 0, height = 0;
  std::string paletteDosName;
};

// Watches the DOS files (Platform::Dos::WatchFiles) so that every file the program writes
// (a font: SAVE is the only writer) is recorded with the box size and palette `now` gives,
// and the picture opened for reading last (a file of 64800 bytes), both in the record and in
// the list. A record that cannot be written is left as it was and the program never knows;
// `cannotRecord`, where given, is told why in one line at the first SAVE it fails for.
void RecordEverySave(std::function<ProgramState()> now,
                     std::function<void(const std::string& why)> cannotRecord = {});
// The host path of the file the program saved last in this run (RecordEverySave watching),
// whether or not the record could hold it; empty before the first SAVE.
std::string SavedThisRun();

// A host path as a DOS path the program can open ("C:/home/me/Runica/LETTERS.CEL"), from
// where the DOS layer's drive C: lies (Platform::Dos::SetHostRoot); empty for a path DOS
// cannot spell (one holding a backslash) or one outside that drive.
std::string DosPathOf(const std::string& hostPath);
// The host path of a DOS path DosPathOf made; empty for any other.
std::string HostPathOf(const std::string& dosPath);

}  // namespace Platform::StateRecord

// SPDX-License-Identifier: MIT
// platform/core/state_record.h — the hosts' record of where the user left off: the font
// saved last, its box size, and the picture and palette last loaded, kept in
// $XDG_STATE_HOME/runica/ (~/.local/state/runica/ when that is not set).
#pragma once
#include <functional>
#include <string>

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

// What the program holds when a font has been saved: the box size, and the DOS name of the
// palette its colours come from.
struct ProgramState {
  int width = 0, height = 0;
  std::string paletteDosName;
};

// Watches the DOS files (Platform::Dos::WatchFiles) so that every file the program writes
// (a font: SAVE is the only writer) is recorded with the box size and palette `now` gives,
// and the picture opened for reading last (a file of 64800 bytes). A record that cannot be
// written is left as it was; the program never knows.
void RecordEverySave(std::function<ProgramState()> now);

// A host path as a DOS path the program can open ("C:/home/me/Runica/LETTERS.CEL"), from
// where the DOS layer's drive C: lies (Platform::Dos::SetHostRoot); empty for a path DOS
// cannot spell (one holding a backslash) or one outside that drive.
std::string DosPathOf(const std::string& hostPath);
// The host path of a DOS path DosPathOf made; empty for any other.
std::string HostPathOf(const std::string& dosPath);

}  // namespace Platform::StateRecord

// SPDX-License-Identifier: MIT
// browser/dirstuf.cpp — the text-mode file browser: the directory list and the chooser.
#include "browser/dirstuf.h"

#include <cstddef>
#include <string>

#include "browser/newgtxt.h"
#include "platform/core/console.h"
#include "platform/core/display.h"
#include "platform/core/dos_files.h"
#include "platform/core/dos_search.h"
#include "platform/core/keyboard.h"

namespace DirStuf {

List FileList;
std::string Path;
std::string mask;
std::int16_t Bot = 1;
std::uint8_t Attr = 7;
std::int16_t Top = 1;
std::int16_t Curs = 1;

namespace {

namespace Dos = Platform::Dos;

constexpr std::size_t kStringMax = 255;
constexpr int kListEntries = kListSlots - 1;   // the last slot is kept for the end marker
// Every attribute bit but the directory bit: the file pass also finds hidden, system and
// read-only files and volume labels.
constexpr std::uint8_t kFileAttributes =
    Dos::kReadOnly | Dos::kHidden | Dos::kSystem | Dos::kVolumeLabel | Dos::kArchive;
constexpr const char* kTitle = "Runica file browser 5.000";

char Ch = 0;
Dos::File DelFile;

std::string Short(const std::string& s) { return s.substr(0, kStringMax); }

std::string Blanks(std::size_t count) { return std::string(count, ' '); }

bool IsEndMarker(int slot) { return slot < 1 || slot > kListSlots || FileList.Files[slot] == kEndMarker; }

int CursorSlot() { return Top + Curs - 1; }

void BigBorder() { NewGTxt::DrawBox(25, 2, 78, 23, ' ', 13, 13, 1, "", 0); }

void Border() { NewGTxt::DrawBox(1, 2, 21, 23, ' ', 13, 13, 1, "", 0); }

char ReadUpKey() {
  char key = Platform::Keyboard::ReadKey();
  if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
  return key;
}

void HandleDirs() {
  const std::string& name = FileList.Files[CursorSlot()];
  if (name == ".." || name == ".")
    Path = Prev(Path);
  else
    Path = Short(Path + name + "\\");
  GetPathAndFiles(Path, mask);
  Top = 1;
  Curs = 1;
}

// Panel row under the delete question, for the reason an erase was refused.
constexpr std::uint8_t kMessageColumn = 31;
constexpr std::uint8_t kMessageRow = 12;
constexpr std::size_t kMessageWidth = 77 - kMessageColumn + 1;

void CannotDelete(const std::string& name, const std::string& reason) {
  const std::string text = "Cannot delete " + name + ": " + reason;
  NewGTxt::FastText(kMessageColumn, kMessageRow, text.substr(0, kMessageWidth), Attr);
}

// Erases the entry under the cursor after the user said Y. Directories are never erased,
// and a file DOS refuses stays as it is: the panel says why and browsing goes on.
void DeleteEntry() {
  const int slot = CursorSlot();
  const std::string name = FileList.Files[slot];
  if ((FileList.Att[slot] & Dos::kDirectory) != 0) {
    CannotDelete(name, "it is a directory");
    return;
  }
  int status;
  {
    Dos::UncheckedIO unchecked;
    Dos::Assign(DelFile, Path + name);
    Dos::Erase(DelFile);
    status = Dos::IOResult();
  }
  if (status == 0) {
    GetPathAndFiles(Path, mask);
    ShowFiles(static_cast<std::uint8_t>(Top), static_cast<std::uint8_t>(Curs));
  } else if (status == Dos::kAccessDenied) {
    CannotDelete(name, (FileList.Att[slot] & Dos::kReadOnly) != 0 ? "it is read-only" : "access denied");
  } else if (status == Dos::kFileNotFound || status == Dos::kPathNotFound) {
    CannotDelete(name, "not found");
  } else {
    CannotDelete(name, "DOS error " + std::to_string(status));
  }
}

void DeleteQuestion() {
  const std::string name = FileList.Files[CursorSlot()];
  NewGTxt::FastText(31, 9, "Are you sure you wish to ", Attr);
  NewGTxt::FastText(31, 10, "Delete " + name, Attr);
  NewGTxt::FastText(kMessageColumn, kMessageRow, Blanks(kMessageWidth), 13);
  Ch = ReadUpKey();
  if (Ch == 'Y') DeleteEntry();
}

void DownRule() {
  if (Top >= Bot - 20 && Curs < Bot)
    ++Curs;
  else if (Curs < 10)
    ++Curs;
  else if (Curs == 10 && Bot / 2 > 10)
    ++Top;
  if (Bot > 20 && Top + 20 >= Bot) Top = static_cast<std::int16_t>(Bot - 20);
  if (Curs + Top >= Bot) Curs = static_cast<std::int16_t>(Bot - Top);
  if (Curs < 1) Curs = 1;
  ShowFiles(static_cast<std::uint8_t>(Top), static_cast<std::uint8_t>(Curs));
}

void UpRule() {
  if (Top == 1 && Curs <= 10)
    --Curs;
  else if (Curs > 10)
    --Curs;
  else if (Curs == 10)
    --Top;
  if (Top == 0) Top = 1;
  if (Curs == 0) Curs = 1;
  ShowFiles(static_cast<std::uint8_t>(Top), static_cast<std::uint8_t>(Curs));
}

}  // namespace

void Init() {
  Platform::Keyboard::SetBreakChecking(true);
  Attr = 7;
  Platform::Console::TextAttr = 7;
  Platform::Console::ClrScr();
  Path.clear();
  mask.clear();
}

void ClearWindow() {
  for (std::uint8_t row = 3; row <= 22; ++row) NewGTxt::FastText(2, row, Blanks(19), 0);
}

void GetPathAndFiles(const std::string& P, const std::string& M) {
  Path = Short(P);
  mask = Short(M);
  ClearWindow();

  // Sub-directories first, then the matching files; the list keeps the first 224 of them
  // and always ends with the end marker, also when a search stopped on an error.
  int count = 0;
  auto take = [&count](const Dos::SearchRec& s) {
    ++count;
    FileList.Files[count] = s.Name;
    FileList.Att[count] = s.Attr;
  };
  Dos::SearchRec s;
  Dos::FindFirst(Short(Path + "*.*"), Dos::kDirectory, s);
  while (Dos::DosError == 0 && count < kListEntries) {
    if ((s.Attr & Dos::kDirectory) != 0) take(s);
    Dos::FindNext(s);
  }
  if (count < kListEntries) {
    Dos::FindFirst(Short(Path + mask), kFileAttributes, s);
    while (Dos::DosError == 0 && count < kListEntries) {
      take(s);
      Dos::FindNext(s);
    }
  }
  FileList.Files[count + 1] = kEndMarker;
  FileList.Att[count + 1] = 0;
  Bot = static_cast<std::int16_t>(count + 1);
}

void ShowFiles(std::uint8_t TopPos, std::uint8_t CurPos) {
  for (int r = 1; r <= 20; ++r) {
    const int i = TopPos + r - 1;
    if (IsEndMarker(i)) {
      if (i >= 1 && i <= kListSlots) Bot = static_cast<std::int16_t>(i);
      return;
    }
    const std::uint8_t att = FileList.Att[i];
    Attr = att == Dos::kDirectory ? 4 : 14;
    if (r == CurPos) Attr = 47;
    const auto row = static_cast<std::uint8_t>(r + 2);
    NewGTxt::FastText(2, row, Blanks(14), Attr);
    NewGTxt::FastText(2, row, FileList.Files[i], Attr);
    if (att == Dos::kDirectory) {
      NewGTxt::FastText(16, row, "<DIR>", Attr);
    } else {
      NewGTxt::FastText(16, row, (att & Dos::kArchive) != 0 ? "A" : ".", Attr);
      NewGTxt::FastText(17, row, (att & Dos::kSystem) != 0 ? "S" : ".", Attr);
      NewGTxt::FastText(18, row, (att & Dos::kHidden) != 0 ? "H" : ".", Attr);
      NewGTxt::FastText(19, row, (att & Dos::kReadOnly) != 0 ? "R" : ".", Attr);
      NewGTxt::FastText(20, row, " ", Attr);
    }
  }
}

void NoCursor() { Platform::Display::SetCursorStartLine(0x20); }

std::string Prev(const std::string& P) {
  // Positions count from 1 as in a counted string; the last character is not looked at.
  for (std::size_t Spot = P.size() > 0 ? P.size() - 1 : 0; Spot >= 1; --Spot) {
    if (P[Spot - 1] == '\\') return P.substr(0, Spot);
  }
  return P;
}

void SetUpOptions() {
  NoCursor();
  NewGTxt::FastText(1, 1, (Blanks(24) + kTitle + Blanks(80)).substr(0, 80), 29);
  NewGTxt::FastText(1, 25, Blanks(80), 30);
  BigBorder();
  Border();
}

std::string Browse(const std::string& inmask) {
  Platform::Console::ClrScr();
  Platform::Console::Write("Enter drive (eg. C:\\) :");
  const std::string bobb = Platform::Console::ReadLn();
  Path = Short(bobb);
  SetUpOptions();
  Top = 1;
  Curs = 1;
  mask = Short(inmask);
  GetPathAndFiles(Path, mask);
  Border();
  ShowFiles(1, 1);

  for (;;) {
    NewGTxt::FastText(30, 3, Blanks(33), 0);
    NewGTxt::FastText(30, 3, Path, 29);
    Ch = ReadUpKey();
    switch (Ch) {
      case 13: {
        // The end marker is no entry: Enter on it (an empty list, or the cursor left there
        // by erasing the last entry) does nothing.
        const int slot = CursorSlot();
        if (IsEndMarker(slot)) break;
        if ((FileList.Att[slot] & Dos::kDirectory) != 0) {
          HandleDirs();
          ShowFiles(static_cast<std::uint8_t>(Top), static_cast<std::uint8_t>(Curs));
        } else {
          return Short(Path + FileList.Files[slot]);
        }
        break;
      }
      case 27:
        NewGTxt::FastText(31, 11, "Do you wish to Quit? ", 13);
        Ch = Platform::Keyboard::ReadKey();
        if (Ch == 'Y' || Ch == 'y') return "";
        SetUpOptions();
        ShowFiles(static_cast<std::uint8_t>(Top), static_cast<std::uint8_t>(Curs));
        break;
      case 'D':
        // Nothing to erase on the end marker.
        if (!IsEndMarker(CursorSlot())) DeleteQuestion();
        break;
      case 0:
        Ch = Platform::Keyboard::ReadKey();
        if (Ch == 80)
          DownRule();
        else if (Ch == 72)
          UpRule();
        break;
      default:
        break;
    }
  }
}

}  // namespace DirStuf

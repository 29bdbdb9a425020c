// SPDX-License-Identifier: MIT
// platform/core/console.cpp — console text on the shown text screen.
#include "platform/core/console.h"

#include <cstring>

#include "platform/core/display.h"
#include "platform/core/keyboard.h"

namespace Platform::Console {

std::uint8_t TextAttr = 7;

namespace {

// Holds what Write was given since the last clearing, control characters included; ReadLn takes
// erased characters back out.
std::string transcript;

std::uint8_t* Screen() { return Display::TextMemory(Display::ShownTextSegment()); }

// Moves the rows up by one, with memmove because source and target overlap, and blanks the last
// row in the current TextAttr.
void ScrollUp() {
  std::uint8_t* s = Screen();
  constexpr std::size_t kRow = Display::kTextColumns * 2;
  std::memmove(s, s + kRow, Display::kTextBytes - kRow);
  for (std::size_t i = Display::kTextBytes - kRow; i < Display::kTextBytes; i += 2) {
    s[i] = ' ';
    s[i + 1] = TextAttr;
  }
}

void LineFeed(int& row) {
  if (row == Display::kTextRows - 1) {
    ScrollUp();
  } else {
    ++row;
  }
}

// Takes the cursor from Display and stores it back, so no position is kept here. In graphics mode
// a printable character moves the cursor without being stored.
void Put(char c) {
  int col = Display::CursorColumn();
  int row = Display::CursorRow();
  switch (c) {
    case '\r':
      col = 0;
      break;
    case '\n':
      LineFeed(row);
      break;
    case '\b':
      if (col > 0) --col;
      break;
    case '\a':
      break;
    default:
      if (!Display::InGraphicsMode()) {
        std::uint8_t* cell = Screen() + (row * Display::kTextColumns + col) * 2;
        cell[0] = static_cast<std::uint8_t>(c);
        cell[1] = TextAttr;
      }
      // The wrap comes as soon as the last column is filled, so filling the bottom row's last cell
      // scrolls at once.
      if (++col == Display::kTextColumns) {
        col = 0;
        LineFeed(row);
      }
  }
  Display::SetCursorPosition(col, row);
}

}  // namespace

void Reset() {
  TextAttr = 7;
  transcript.clear();
}

void ClrScr() {
  std::uint8_t* s = Screen();
  for (std::size_t i = 0; i < Display::kTextBytes; i += 2) {
    s[i] = ' ';
    s[i + 1] = TextAttr;
  }
  Display::SetCursorPosition(0, 0);
  transcript.clear();
}

void Write(std::string_view text) {
  transcript.append(text);
  for (char c : text) Put(c);
}

void Write(long value) { Write(std::to_string(value)); }

void WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

std::string ReadLn() {
  std::string line;
  for (;;) {
    const char c = Keyboard::ReadKey();
    if (c == '\r') break;
    if (c == 0) {
      // Left unread, it would count as typed: the up arrow's 72 would enter an H.
      Keyboard::ReadKey();  // the second code of a key without a character
    } else if (c == '\b') {
      if (!line.empty()) {
        line.pop_back();
        // Put, not Write, keeps the erasing out of the transcript: A, B, backspace, Enter adds
        // only "A\r\n".
        Put('\b');
        Put(' ');
        Put('\b');
        if (!transcript.empty()) transcript.pop_back();
      }
    } else if (static_cast<unsigned char>(c) >= 32 && line.size() < 255) {
      // The unsigned cast in the test admits codes 128 to 255 even where char is signed.
      line.push_back(c);
      Write(std::string_view(&c, 1));
    }
  }
  WriteLn();
  return line;
}

const std::string& Transcript() { return transcript; }
void ForgetTranscript() { transcript.clear(); }

}  // namespace Platform::Console

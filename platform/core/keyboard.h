// SPDX-License-Identifier: MIT
// platform/core/keyboard.h — the BIOS keyboard buffer (15 keys of a character and a scan
// code) and the console's key reading on top of it, with two-code keys and Ctrl-Break.
#pragma once
#include <cstdint>
#include <string_view>

namespace Platform::Keyboard {

constexpr int kBufferKeys = 15;

struct Key {
  std::uint8_t ascii = 0;  // 0 for a key without a character
  std::uint8_t scan = 0;   // BIOS scan code: up 72, down 80, Shift+Tab 15, F1 59, ...
};

// The keys that give no character, or a control character, with their names as scripts
// write them and their BIOS codes: the one table of key codes every host reads.
struct NamedKey {
  std::string_view name;
  Key key;
};
inline constexpr NamedKey kNamedKeys[] = {
    {"enter", {13, 28}}, {"esc", {27, 1}},  {"tab", {9, 15}},     {"backspace", {8, 14}}, {"space", {32, 57}},
    {"up", {0, 72}},     {"down", {0, 80}}, {"left", {0, 75}},    {"right", {0, 77}},     {"home", {0, 71}},
    {"end", {0, 79}},    {"pgup", {0, 73}}, {"pgdn", {0, 81}},    {"ins", {0, 82}},       {"del", {0, 83}},
    {"shift-tab", {0, 15}}, {"f1", {0, 59}}, {"f2", {0, 60}},     {"f3", {0, 61}},        {"f4", {0, 62}},
    {"f5", {0, 63}},     {"f6", {0, 64}},   {"f7", {0, 65}},      {"f8", {0, 66}},        {"f9", {0, 67}},
    {"f10", {0, 68}},    {"f11", {0, 133}}, {"f12", {0, 134}},
};

// The key of that name in kNamedKeys; false when there is none.
constexpr bool KeyNamed(std::string_view name, Key& key) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == name) {
      key = k.key;
      return true;
    }
  }
  return false;
}

// Ctrl with a letter key ('a'..'z'): the control character 1..26 and the letter's scan code.
constexpr Key CtrlLetter(char letter) {
  constexpr std::uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  const int i = letter - 'a';
  if (i < 0 || i >= 26) return {};
  return {static_cast<std::uint8_t>(i + 1), kLetterScan[i]};
}

void Reset();

// Host side. A key that finds the buffer full is dropped, as the BIOS does; false then.
bool Push(Key key);
int Buffered();
// Takes the oldest key waiting in the buffer out of it, as the host put it there; false when
// none waits. Never waits, and leaves a two-code key the program is halfway through alone.
bool TakeWaiting(Key& key);
// Ctrl-Break was pressed: the next key read or key test ends the program with 255
// once break checking is on.
void Break();

// Program side.
void SetBreakChecking(bool on);
// True when a key (or the second code of a two-code key) is waiting; does not consume it.
bool KeyPressed();
// Waits for a key and returns its character; a key without a character gives 0 first and
// its scan code on the next read.
char ReadKey();

}  // namespace Platform::Keyboard

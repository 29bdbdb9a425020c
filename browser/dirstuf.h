// SPDX-License-Identifier: MIT
// browser/dirstuf.h — the text-mode file browser: the directory list and the chooser.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace DirStuf {

constexpr int kListSlots = 225;
constexpr const char* kEndMarker = "No More File";

struct List {
  std::array<std::string, kListSlots + 1> Files;   // slots 1..225; [0] unused
  std::array<std::uint8_t, kListSlots + 1> Att{};
};

extern List FileList;
extern std::string Path;
extern std::string mask;
extern std::int16_t Bot;
extern std::uint8_t Attr;
extern std::int16_t Top;
extern std::int16_t Curs;

void Init();
void GetPathAndFiles(const std::string& P, const std::string& M);
void ClearWindow();
void ShowFiles(std::uint8_t TopPos, std::uint8_t CurPos);
void NoCursor();
std::string Prev(const std::string& Path);
void SetUpOptions();
std::string Browse(const std::string& inmask);

}  // namespace DirStuf

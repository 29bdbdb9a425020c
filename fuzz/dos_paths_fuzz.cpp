// SPDX-License-Identifier: MIT
// fuzz/dos_paths_fuzz.cpp — the DOS path and wildcard layer on arbitrary bytes: FCB forms
// and matching of names and patterns, opening by path and directory search in a small tree
// of awkward names, with "C:\" mapped to that tree.
//
// Input: the first byte chooses what to do (its value mod 3), the rest is its text.
//   0  names: "A\nB"; FCB forms and matching of A and B
//   1  open: a DOS path, opened for reading
//   2  search: an attribute byte, then a DOS search pattern
// Paths that climb above the tree through ".." from the current directory are passed over,
// so that nothing outside the tree is ever looked at.
#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/fuzz_tree.h"
#include "platform/core/dos_files.h"
#include "platform/core/dos_search.h"
#include "platform/core/dos_names.h"
#include "fuzz/fuzz_require.h"

namespace {

namespace Dos = Platform::Dos;
namespace Names = Platform::Dos::Names;
namespace fs = std::filesystem;

// How deep the current directory lies below the tree's root.
constexpr int kDepth = 3;

using FuzzRequire::Require;

// The tree: short names, case twins, long names with blanks, names that share an alias
// base, a name that is itself an alias, a non-ASCII name, hidden and read-only entries, a
// pipe, a dangling link and a link loop.
void Build() {
  const fs::path& root = FuzzTree::MakeRoot();
  const std::vector<unsigned char> small = {1, 2, 3};
  for (const char* name : {"README.TXT", "readme.txt", "Long File Name.cel", "aaaaaaaa1.txt", "aaaaaaaa2.txt",
                           "AAAAAA~1.TXT", ".hidden", "name with spaces", "x.tar.gz", "\xC9T\xC9.CEL", "LOCKED.CEL"}) {
    FuzzTree::WriteFile(root / name, small);
  }
  ::chmod((root / "LOCKED.CEL").c_str(), 0444);
  fs::create_directories(root / "DIR" / "SUB");
  fs::create_directories(root / "Another Long Directory");
  fs::create_directories(root / "EMPTY");
  fs::create_directories(root / ".secret");
  FuzzTree::WriteFile(root / "DIR" / "SUB" / "X.CEL", small);
  FuzzTree::WriteFile(root / "Another Long Directory" / "y.pal", small);
  ::mkfifo((root / "PIPE").c_str(), 0644);
  std::error_code ec;
  fs::create_symlink("nowhere", root / "DANGLE", ec);
  fs::create_symlink("LOOP", root / "LOOP", ec);
  FuzzTree::Enter(root / "WORK" / "IN" / "HERE");
  FuzzTree::WriteFile(root / "WORK" / "IN" / "HERE" / "HERE.CEL", small);
}

void CheckNames(std::string_view text) {
  const std::size_t cut = text.find('\n');
  const std::string_view a = text.substr(0, cut);
  const std::string_view b = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
  const std::string pattern = Names::PatternFcb(a);
  const std::string name = Names::Fcb(a);
  Require(pattern.size() == 11 && name.size() == 11, "FCB forms are 11 characters");
  Require(Names::FcbMatch(pattern, pattern), "a pattern matches itself");
  Require(Names::FcbMatch(Names::PatternFcb("*.*"), name), "*.* matches every name");
  if (Names::IsShortName(a)) Require(Names::FcbMatch(pattern, name), "a short name as a pattern matches itself");
  Require(Names::Upper(a).size() == a.size() && Names::SameName(a, Names::Upper(a)), "upper case keeps the name");
  if (a.size() != b.size()) Require(!Names::FcbMatch(a, b), "forms of different lengths never match");
  (void)Names::FcbMatch(Names::PatternFcb(b), name);
  (void)Names::IsShortName(b);
}

// Opens for reading; returns the status.
int OpenForReading(const std::string& path, bool readSome) {
  Dos::UncheckedIO quiet;
  Dos::File f;
  Dos::Assign(f, path);
  Dos::Reset(f, 1, Dos::Access::Read);
  if (Dos::IOResult() != 0) {
    Dos::Reset();
    return -1;
  }
  Require(FuzzTree::Inside(f.hostPath), "an opened file lies in the tree");
  Require(Dos::FileSize(f) >= 0, "a size is never negative");
  if (readSome) {
    std::array<std::uint8_t, 8> buffer{};
    std::uint16_t got = 0;
    Dos::BlockRead(f, buffer, static_cast<std::uint16_t>(buffer.size()), &got);
    Require(got <= buffer.size(), "a read gives at most what was asked");
    (void)Dos::Eof(f);
  }
  Dos::Close(f);
  const int status = Dos::IOResult();
  Dos::Reset();
  return status;
}

void CheckOpen(const std::string& path) {
  if (!FuzzTree::StaysWithin(path, kDepth)) return;
  OpenForReading(path, true);
}

void CheckSearch(std::uint8_t attr, const std::string& text) {
  if (!FuzzTree::StaysWithin(text, kDepth)) return;
  const std::string pattern = text.substr(0, 79);
  // The folder part, as the search takes it, so that every name found can be tried again.
  std::string folder;
  if (const std::size_t sep = pattern.find_last_of("\\/"); sep != std::string::npos) {
    folder = pattern.substr(0, sep + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    folder = pattern.substr(0, 2);
  }
  Dos::SearchRec s;
  Dos::FindFirst(text, attr, s);
  if (Dos::DosError != 0) return;
  Require(FuzzTree::Inside(s.directory), "a searched folder lies in the tree");
  for (int found = 0; Dos::DosError == 0 && found < 400; ++found) {
    Require(!s.Name.empty() && s.Name.size() <= 12, "names found are 1..12 characters");
    const bool dots = s.Name == "." || s.Name == "..";
    Require(dots || Names::IsShortName(s.Name), "names found are 8.3 names");
    Require(Names::FcbMatch(s.pattern11, Names::Fcb(s.Name)), "names found match the pattern");
    constexpr std::uint8_t kAsked = Dos::kHidden | Dos::kSystem | Dos::kVolumeLabel | Dos::kDirectory;
    Require((s.Attr & kAsked & ~attr) == 0, "special entries only when the attribute asks for them");
    if (!dots) {
      // Every name found, alias or not, names its entry again in a later path (a search
      // of it only while its pattern is not cut at 79 characters).
      if ((s.Attr & Dos::kDirectory) != 0) {
        if (folder.size() + s.Name.size() + 4 <= 79) {
          Dos::SearchRec inner;
          Dos::FindFirst(folder + s.Name + "\\*.*", Dos::kDirectory, inner);
          Require(Dos::DosError == 0, "a folder found can be searched");
        }
      } else {
        Require(OpenForReading(folder + s.Name, false) == 0, "a file found can be opened");
      }
    }
    Dos::FindNext(s);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Build();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      CheckNames(text);
      break;
    case 1:
      CheckOpen(text);
      break;
    default:
      if (!text.empty()) CheckSearch(static_cast<std::uint8_t>(text[0]), text.substr(1));
      break;
  }
  return 0;
}

// SPDX-License-Identifier: MIT
// platform/core/runtime.cpp — heap blocks, exit steps, program end, run-time errors.
#include "platform/core/runtime.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string_view>

#include "platform/core/console.h"
#include "platform/core/display.h"

namespace Platform::Runtime {

// Gives the program its heap and its ways to end. Blocks are ordinary host memory, each filed
// under a made-up segment number so that Resolve can turn a segment back into a pointer. Halt and
// RunError first run the chain of steps in ExitProc and then throw ProgramEnd, so neither returns
// to its caller. Reset has to come before each run, since it sets the heap's capacity and clears
// the ending state.
ExitStep ExitProc = nullptr;

namespace {

// Heap blocks live in memory of their own, each named by a paragraph address in a range
// below the display segment, handed out in order as DOS would.
constexpr std::uint32_t kFirstSegment = 0x1000;
constexpr std::uint32_t kSegmentLimit = 0x9FFF;
// 0x8FFF paragraphs of 16 bytes, 589808 bytes in all.
constexpr std::size_t kMaxHeap = (kSegmentLimit - kFirstSegment) * 16;

struct Block {
  std::unique_ptr<std::uint8_t[]> memory;
  // The size as requested, not rounded up; FreeMem compares it and Resolve uses it as the bound.
  std::size_t bytes = 0;
};

std::map<std::uint32_t, Block> blocks;   // by first segment
std::size_t capacity = 0;
std::size_t used = 0;
bool endedByRunError = false;
std::string errorMessage;
bool ending = false;

std::size_t Paragraphs(std::size_t bytes) { return (bytes + 15) / 16; }

// First free segment range of the needed length, first fit.
bool FindSegment(std::size_t paragraphs, std::uint32_t& segment) {
  std::uint32_t candidate = kFirstSegment;
  for (const auto& [start, block] : blocks) {
    // The map is ordered by segment, so `candidate` is the end of the block before and the
    // difference is the gap. A 20-byte block at 0x1000 takes two paragraphs and moves the
    // candidate to 0x1002.
    if (start - candidate >= paragraphs) break;
    candidate = start + static_cast<std::uint32_t>(Paragraphs(block.bytes));
  }
  if (candidate + paragraphs > kSegmentLimit) return false;
  segment = candidate;
  return true;
}

void RunExitSteps() {
  while (ExitProc != nullptr) {
    ExitStep step = ExitProc;
    // Taken off before the call, so a step can install the next one by setting ExitProc, and the
    // loop ends when none does.
    ExitProc = nullptr;
    step();
  }
}

}  // namespace

void Reset(std::size_t heapBytes) {
  ExitProc = nullptr;
  // Frees the blocks, so pointers from an earlier run are no longer valid.
  blocks.clear();
  capacity = heapBytes > kMaxHeap ? kMaxHeap : heapBytes;
  used = 0;
  endedByRunError = false;
  errorMessage.clear();
  ending = false;
}

void Halt(int code) {
  // A Halt from within an exit step skips this part and throws at once; the steps still waiting
  // are not run and its code replaces the first.
  if (!ending) {
    ending = true;
    RunExitSteps();
  }
  // Only the low byte survives: 256 becomes 0.
  throw ProgramEnd{code & 0xFF};
}

std::string CodeLocation(const std::source_location& where) {
  // A stable value per call site: the file's base name and the line, hashed.
  std::string_view file = where.file_name();
  if (auto slash = file.find_last_of("/\\"); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  std::uint32_t h = 2166136261u;
  for (char c : file) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
  h = (h ^ where.line()) * 16777619u;
  // Four digits, a colon, four digits and the terminating zero.
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", (h >> 16) & 0xFFFFu, h & 0xFFFFu);
  return text;
}

void RunError(int code, std::source_location where) {
  // An error raised while already ending leaves only its code: no message, and the exit steps are
  // not started again.
  if (ending) throw ProgramEnd{code & 0xFF};
  ending = true;
  RunExitSteps();
  endedByRunError = true;
  errorMessage = "Runtime error " + std::to_string(code) + " at " + CodeLocation(where) + ".";
  Console::WriteLn(errorMessage);
  throw ProgramEnd{code & 0xFF};
}

bool EndedByRunError() { return endedByRunError; }
const std::string& ErrorMessage() { return errorMessage; }

void* GetMem(std::size_t bytes, std::source_location where) {
  std::uint32_t segment = 0;
  // Blocks are charged in whole paragraphs, so 20 bytes use 32 of the capacity. FindSegment can
  // still fail below it when no gap is long enough.
  if (bytes == 0 || bytes > 0xFFF0 || used + Paragraphs(bytes) * 16 > capacity ||
      !FindSegment(Paragraphs(bytes), segment)) {
    RunError(203, where);
  }
  Block block;
  // make_unique zeroes the bytes, so a new block starts out as zeros.
  block.memory = std::make_unique<std::uint8_t[]>(bytes);
  block.bytes = bytes;
  void* p = block.memory.get();
  blocks.emplace(segment, std::move(block));
  used += Paragraphs(bytes) * 16;
  return p;
}

void FreeMem(void* p, std::size_t bytes) {
  for (auto it = blocks.begin(); it != blocks.end(); ++it) {
    // Both the start address and the size given to GetMem must match, otherwise the run ends with
    // error 204.
    if (it->second.memory.get() == p && it->second.bytes == bytes) {
      used -= Paragraphs(bytes) * 16;
      blocks.erase(it);
      return;
    }
  }
  RunError(204);  // invalid pointer operation, as the heap reports a block it never gave
}

std::uint16_t SegmentOf(const void* p) {
  for (const auto& [segment, block] : blocks) {
    // Only a block's start address is recognised; a pointer into its middle gives 0.
    if (block.memory.get() == p) return static_cast<std::uint16_t>(segment);
  }
  return 0;
}

std::uint8_t* Resolve(std::uint16_t segment, std::size_t* available) {
  std::size_t dummy = 0;
  if (available == nullptr) available = &dummy;
  *available = 0;
  if (segment == Display::kGraphicsSegment) {
    *available = Display::kGraphicsBytes;
    return Display::Graphics();
  }
  if (std::uint8_t* text = Display::TextMemory(segment)) {
    *available = Display::kTextBytes;
    return text;
  }
  // Finds the last block starting at or below `segment`. For a 100-byte block at 0x1000, segment
  // 0x1003 gives offset 48 with 52 bytes available, while 0x1007 gives offset 112, past the end,
  // and so null.
  auto it = blocks.upper_bound(segment);
  if (it == blocks.begin()) return nullptr;
  --it;
  const std::size_t offset = static_cast<std::size_t>(segment - it->first) * 16;
  if (offset >= it->second.bytes) return nullptr;
  *available = it->second.bytes - offset;
  return it->second.memory.get() + offset;
}

}  // namespace Platform::Runtime

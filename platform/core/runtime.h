// SPDX-License-Identifier: MIT
// platform/core/runtime.h — heap blocks named by 16-bit segment handles, the exit-step
// chain, program end and the run-time error path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string>

namespace Platform::Runtime {

// The exit-step chain: a module keeps the step it finds here and installs its own; when
// the program ends the steps run, the last installed first. A step that runs finds
// ExitProc cleared and puts back the one it replaced.
using ExitStep = void (*)();
extern ExitStep ExitProc;

// Thrown by Halt after the exit steps ran; RunProgram catches it.
struct ProgramEnd {
  int code;
};

void Reset(std::size_t heapBytes);

// Ends the program: runs the exit steps, then unwinds to RunProgram with the exit code.
[[noreturn]] void Halt(int code);
// "Runtime error N at SSSS:OOOO." on the console and standard error, exit steps, exit code N.
[[noreturn]] void RunError(int code, std::source_location where = std::source_location::current());
bool EndedByRunError();
const std::string& ErrorMessage();
// The location text of a call site: four upper-case hex digits, a colon, four more.
std::string CodeLocation(const std::source_location& where);

// Heap: blocks are taken whole and given back whole; past the capacity, run-time error 203.
void* GetMem(std::size_t bytes, std::source_location where = std::source_location::current());
void FreeMem(void* block, std::size_t bytes);
// The segment handle of a block's first byte.
std::uint16_t SegmentOf(const void* block);
// The memory a segment handle names (the display, a text memory or a heap block) and the
// bytes available from its first byte; null and 0 for a handle that names nothing.
std::uint8_t* Resolve(std::uint16_t segment, std::size_t* available);

}  // namespace Platform::Runtime

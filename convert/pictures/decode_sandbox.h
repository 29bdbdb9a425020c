// SPDX-License-Identifier: MIT
// convert/pictures/decode_sandbox.h — decoding a user's picture where a crash or a runaway cannot take
// runica-convert down: a child process with a memory and a processor-time limit, its result
// handed back through a pipe.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Convert {

// The child's limits (left off in sanitizer builds, which cannot run under them).
constexpr std::size_t kDecodeMemoryBytes = std::size_t{1} << 30;
constexpr int kDecodeSeconds = 10;

// Runs `work` in a child process and returns what it returned, at most `most` bytes. A
// PictureError, a lack of memory, a crash or a limit reached there becomes Error(path, reason).
std::vector<std::uint8_t> RunSandboxed(const std::string& path, std::size_t most,
                                       const std::function<std::vector<std::uint8_t>()>& work);

}  // namespace Convert

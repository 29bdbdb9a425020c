// SPDX-License-Identifier: MIT
// fuzz/fuzz_require.h — how a fuzz target says that a property it checks does not hold: one
// line naming it on standard error, then an abort, which the fuzzer reports as a crash with
// the input that caused it.
#pragma once
#include <cstdio>
#include <cstdlib>

namespace FuzzRequire {

inline void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

}  // namespace FuzzRequire

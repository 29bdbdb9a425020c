// SPDX-License-Identifier: MIT
// convert/pictures/page_decoder.cpp — Convert::RunSandboxed for the page: the Worker's answer,
// checked as the child's would be.
#include "convert/pictures/page_decoder.h"

#include <functional>
#include <utility>

#include "convert/base/convert_files.h"
#include "convert/pictures/decode_sandbox.h"

namespace Convert::PageDecoder {
namespace {

// A single answer is held at a time; kind 0 means there is none.
std::string handedPath;
std::uint8_t handedKind = 0;
std::vector<std::uint8_t> handed;

}  // namespace

void Hand(const std::string& path, std::uint8_t kind, std::vector<std::uint8_t> bytes) {
  handedPath = path;
  handedKind = kind;
  handed = std::move(bytes);
}

void Forget() {
  handedPath.clear();
  handedKind = 0;
  handed.clear();
  // clear() alone keeps the capacity, so this asks for the frame's memory to be given back.
  handed.shrink_to_fit();
}

}  // namespace Convert::PageDecoder

namespace Convert {

// The work is ignored and never run: Hand must have been called for this path before.
std::vector<std::uint8_t> RunSandboxed(const std::string& path, std::size_t most,
                                       const std::function<std::vector<std::uint8_t>()>&) {
  using namespace Convert::PageDecoder;
  // An answer handed in for another picture is refused rather than taken for this one.
  if (path != handedPath || (handedKind != 'K' && handedKind != 'E')) {
    throw Error(path, "damaged: the decoder ended without a result");
  }
  if (handedKind == 'E') throw Error(path, std::string(handed.begin(), handed.end()));
  // The kind is kept apart from the bytes, so `most` needs no extra byte here.
  if (handed.size() > most) throw Error(path, "damaged: the decoder ended without a result");
  // A copy, so the answer stays available until Forget or the next Hand.
  return handed;
}

}  // namespace Convert

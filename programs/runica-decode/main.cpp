// SPDX-License-Identifier: MIT
// programs/runica-decode/main.cpp — the page's picture decoder, a module of its own that runs
// in a Web Worker: runica-convert's own decoders and fitting on a picture the page hands it,
// in place of the decoding child a page cannot fork. The page ends the Worker past the time
// limit, so a runaway decoder costs it nothing but the Worker.
#include <emscripten.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "convert/base/convert_files.h"
#include "convert/pictures/decode_sandbox.h"
#include "convert/pictures/picture_fit.h"
#include "convert/pictures/picture_import.h"

namespace {

// What runica_decode gives back: a kind byte, then the frame the decoding child would have
// handed back (kFrame), the reason the decoder gave (kFailed; the line is "NAME: REASON"),
// or the whole line of a refusal before decoding (kRefused).
constexpr std::uint8_t kFrame = 'K', kFailed = 'E', kRefused = 'R';
std::vector<std::uint8_t> result;

// The frame is all the Worker makes: the import stops once it has it, and the page goes on
// with the frame on its own thread.
struct FrameTaken {};

void Put(std::uint8_t kind, const std::string& text) {
  result.assign(1, kind);
  result.insert(result.end(), text.begin(), text.end());
}

}  // namespace

namespace Convert {

// The decoding "child" of the Worker: the work runs here, in the Worker, as the child's would.
std::vector<std::uint8_t> RunSandboxed(const std::string&, std::size_t most,
                                       const std::function<std::vector<std::uint8_t>()>& work) {
  try {
    std::vector<std::uint8_t> frame = work();
    if (frame.size() > most) {
      Put(kFailed, "damaged: the decoder ended without a result");
    } else {
      result.assign(1, kFrame);
      result.insert(result.end(), frame.begin(), frame.end());
    }
  } catch (const std::bad_alloc&) {
    Put(kFailed, "too large: decoding it takes more than 1 GiB of memory");
  } catch (const std::exception& e) {
    Put(kFailed, e.what());
  }
  throw FrameTaken{};
}

}  // namespace Convert

extern "C" {

// Decodes the picture at `path` (the Worker's own file system) into the frame `fit` gives
// (0 pad, 1 crop, 2 scale; -1 the whole picture); the result stays until the next call.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* runica_decode(const char* path, int fit) {
  result.clear();
  try {
    if (fit < 0) {
      Convert::ImportWholePicture(path);
    } else {
      Convert::ImportPicture(path, fit == 1 ? Convert::Fit::Crop : fit == 2 ? Convert::Fit::Scale : Convert::Fit::Pad,
                             false);
    }
    Put(kRefused, std::string(path) + ": the decoder ended without a result");
  } catch (const FrameTaken&) {
  } catch (const Convert::Error& e) {
    Put(kRefused, e.what());
  } catch (const std::bad_alloc&) {
    Put(kFailed, "too large: decoding it takes more than 1 GiB of memory");
  }
  return result.data();
}

EMSCRIPTEN_KEEPALIVE int runica_decode_size() { return static_cast<int>(result.size()); }

}  // extern "C"

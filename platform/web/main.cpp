// SPDX-License-Identifier: MIT
// platform/web/main.cpp — Runica on a web page: the font grabber on the page's canvas,
// drive C: in the browser's storage (the page mounts it at /C before main runs).
#include <emscripten.h>
#include <unistd.h>

#include <string>

#include "app/runica5.h"
#include "platform/core/dos_files.h"
#include "platform/core/machine.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_host.h"

namespace {

// Where drive C: lies in the page's file system; pre.js mounts the browser's storage there.
constexpr char kDrive[] = "/C";

WebHost::Host* host = nullptr;

}  // namespace

// For the page's leave-page question: glyphs stored since the last SAVE. It never waits,
// so the page may call it while the program's loop is suspended.
extern "C" EMSCRIPTEN_KEEPALIVE int runica_glyphs_unsaved() { return Runica5::GlyphsUnsaved ? 1 : 0; }

int main() {
  Platform::Dos::SetHostRoot(kDrive);
  if (::chdir(kDrive) != 0) {
    WebHost::PageCalls::Ended(1, "runica: drive C: is missing");
    return 1;
  }
  static WebHost::Host theHost;
  host = &theHost;
  host->Open();
  const Platform::RunResult result = Platform::RunProgram(*host, Platform::Config{}, Runica5::Main);
  WebHost::PageCalls::Ended(result.exitCode, result.runtimeError ? result.errorMessage : std::string());
  return result.exitCode;
}

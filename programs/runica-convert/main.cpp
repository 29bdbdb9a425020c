// SPDX-License-Identifier: MIT
// programs/runica-convert/main.cpp — runica-convert: brings pictures in as CEL files and palettes, shows
// CEL files as PNGs, and takes Runica's fonts out to common formats.
#include <dlfcn.h>

#include <iostream>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include "convert/cel_commands.h"
#include "convert/command_line.h"
#include "convert/base/convert_files.h"
#include "convert/font_export.h"
#include "convert/grab_command.h"
#include "convert/import_command.h"
#include "convert/sample_command.h"
#include "platform/core/shown_names.h"

namespace {

std::vector<std::string> Run(const Convert::Command& command) {
  struct Runner {
    std::vector<std::string> operator()(const Convert::HelpCommand&) const {
      std::cout << Convert::HelpText();
      return {};
    }
    std::vector<std::string> operator()(const Convert::PictureCommand& c) const { return Convert::RunPicture(c); }
    std::vector<std::string> operator()(const Convert::PaletteCommand& c) const { return Convert::RunPalette(c); }
    std::vector<std::string> operator()(const Convert::ViewCommand& c) const { return Convert::RunView(c); }
    std::vector<std::string> operator()(const Convert::FontExportOptions& c) const { return Convert::ExportFont(c); }
    std::vector<std::string> operator()(const Convert::GrabCommand& c) const { return Convert::RunGrab(c); }
    std::vector<std::string> operator()(const Convert::SampleCommand& c) const { return Convert::RunSample(c); }
    std::vector<std::string> operator()(const Convert::ImportCommand& c) const { return Convert::RunImport(c); }
  };
  return std::visit(Runner{}, command);
}

// libimagequant runs its loops on OpenMP threads where it was built with OpenMP, and
// libgomp's idle threads spin between loops; a 320x200 frame is done faster on one thread,
// and without the spinning. libgomp reads OMP_NUM_THREADS only as it loads, so ask it.
void OneQuantizerThread() {
  using SetThreads = void (*)(int);
  if (void* set = dlsym(RTLD_DEFAULT, "omp_set_num_threads"); set != nullptr) reinterpret_cast<SetThreads>(set)(1);
}

// Every line names files as the user gave them; whatever control characters a name holds
// are shown escaped, so that each message stays one line.
int Fail(const std::string& message) {
  std::cerr << "runica-convert: " << Platform::ShownName(message) << '\n';
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  OneQuantizerThread();
  try {
    const Convert::Command command = Convert::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    for (const std::string& line : Convert::WithOutputNotes(Run(command))) {
      std::cout << Platform::ShownName(line) << '\n';
    }
    return 0;
  } catch (const Convert::UsageError& e) {
    return Fail(std::string(e.what()) + " (see runica-convert --help)");
  } catch (const Convert::Error& e) {
    return Fail(e.what());
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

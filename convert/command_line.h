// SPDX-License-Identifier: MIT
// convert/command_line.h — runica-convert's command line: a subcommand, its file names and
// its options, checked before any file is touched, and the help text.
#pragma once
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "convert/cel_commands.h"
#include "convert/font_export.h"
#include "convert/grab_command.h"
#include "convert/import_command.h"
#include "convert/sample_command.h"

namespace Convert {

// A command line that cannot be run; main prints it with a hint to --help and exits 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct HelpCommand {};

using Command = std::variant<HelpCommand, PictureCommand, PaletteCommand, ViewCommand, FontExportOptions, GrabCommand,
                             SampleCommand, ImportCommand>;

// The arguments after the program's name.
Command ParseCommandLine(const std::vector<std::string>& args);

std::string HelpText();

}  // namespace Convert

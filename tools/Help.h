#pragma once

#include "Commands.h"

#include <span>
#include <string>

// The texts cardcal-export shows about itself, all made from its table of commands,
// so a new command or option is one entry there and appears everywhere.

// cardcal-export --help: what the tool does, its commands with their forms, its
// own options and exit codes.
std::string ToolHelp(std::span<const ExportCommand> commands);
// cardcal-export COMMAND --help: the command's forms, what it writes, its options.
std::string CommandHelp(const ExportCommand& command);
// The usage lines shown under a usage error: the command's forms, or every
// command's when there is none.
std::string UsageLines(std::span<const ExportCommand> commands);
// The manual page cardcal-export(1) in roff, the same texts as the help.
std::string ManualPage(std::span<const ExportCommand> commands, const std::string& version);

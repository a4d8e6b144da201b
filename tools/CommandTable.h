#pragma once

#include "Commands.h"

#include <span>
#include <string>

// The table of cardcal-export's commands: their forms, texts and options. It needs
// no library beyond the C++ one, so the tool's front answers from it alone.
std::span<const ExportCommand> ExportCommands();

// The command of that name, or nullptr.
const ExportCommand* FindCommand(const std::string& name);

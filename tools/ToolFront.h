#pragma once

#include "Commands.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// What cardcal-export answers before it loads any page library: its help, version
// and manual page, and the usage errors that need no more than the command table.
// The front (FrontMain.cpp) and the page runner (PagesMain.cpp) answer alike.

inline constexpr char kTool[] = "cardcal-export";

// The front starts the page runner with this argument and the folder the front was
// started from before the user's arguments.
inline constexpr char kProgramDirArgument[] = "--program-dir";

// The exit status for the arguments after the program name when they need no page
// library to answer (printing the answer), or nothing when a command is to run.
std::optional<int> AnswerWithoutPages(const std::vector<std::string>& args);

// One line "cardcal-export: message" on out, then how the command (or, without
// one, the tool) is used; the exit status of a usage error.
int UsageFailure(std::FILE* out, const std::string& message, const ExportCommand* command);

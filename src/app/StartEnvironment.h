#pragma once

#include "app/CommandLine.h"

#include <functional>
#include <optional>
#include <string>

// What the program checks and prepares in its environment before the application
// object exists, so that a start without a display ends in one clear line and a
// normal start prints nothing.

// Reads an environment variable; empty when it is not set.
using EnvironmentReader = std::function<std::string(const char* name)>;
std::string ProcessEnvironment(const char* name);

// Why the window cannot open, or none when it may: the platform that the command
// line (-platform) or QT_QPA_PLATFORM chooses, or Qt's default, is a display
// server's (xcb, wayland) and neither the command line (-display) nor DISPLAY or
// WAYLAND_DISPLAY names a display.
std::optional<std::string> MissingDisplay(const CommandLine& line,
                                          const EnvironmentReader& environment);

// The user's login name, or the user id when it has none.
std::string UserName();

// A private runtime directory (owned by the user, mode 0700), base/runtime-USER, the
// one Qt itself falls back to; made when it is missing. None when the place is taken
// by anything else (a file, a link, another user's folder).
std::optional<std::string> PrivateRuntimeDirectory(const std::string& base);

// Sets XDG_RUNTIME_DIR to PrivateRuntimeDirectory(the temporary folder) when it is
// unset, so that Qt does not warn about it on every start.
void ProvideRuntimeDirectory();

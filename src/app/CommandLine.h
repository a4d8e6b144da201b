#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

// What the program's command line asks for, worked out before any application
// object or window exists, so that --help and --version answer without a display
// and nothing that starts with "-" is ever opened as a card file.
struct CommandLine
{
    enum class Action
    {
        Run,       // open the window (with cardFile, when given)
        Help,      // print CommandLineHelp() and exit 0
        Version,   // print VersionText() and exit 0
        UsageError // print error and a pointer to --help, exit 2
    };
    Action action = Action::Run;
    std::string cardFile;
    // --recover FILE: a recovery file of unsaved work to open (the program starts
    // one window for each piece of work it restores after the first).
    std::string recoverFile;
    // --no-recovery: the work of windows that ended without saving is not offered
    // at this start (it waits for the next one).
    bool offerRecovery = true;
    // Qt's own options (-platform NAME, -style NAME, -reverse, ...) with their
    // values, in their order, for the application object.
    std::vector<std::string> qtOptions;
    // The platform a -platform option and the display a -display option chose; none
    // when the command line names none.
    std::optional<std::string> platform;
    std::optional<std::string> display;
    std::string error;
};

// arguments: the command line without the program name.
CommandLine ParseCommandLine(std::span<const std::string> arguments);

// cardcal --help: the usage line, the options and the exit codes.
std::string CommandLineHelp();
// cardcal --version: "cardcal VERSION".
std::string VersionText();

// The exit codes the program's own answers end with.
constexpr int kExitOk = 0;
constexpr int kExitCannotStart = 1;
constexpr int kExitUsage = 2;

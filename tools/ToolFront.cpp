/*
 * Decides from the arguments alone whether an answer can be printed at once or a command has to
 * run. Both programs call it, so a command that passes in the front is checked again in the page
 * runner.
 */
#include "ToolFront.h"

#include "CommandTable.h"
#include "Help.h"

#include <iterator>

namespace {

int PrintTo(std::FILE* stream, const std::string& text, int exitCode)
{
    std::fputs(text.c_str(), stream);
    return exitCode;
}

bool AsksForHelp(const std::vector<std::string>& args)
{
    for (const std::string& arg : args)
        if (arg == "--help" || arg == "-h")
            return true;
    return false;
}

} // namespace

int UsageFailure(std::FILE* out, const std::string& message, const ExportCommand* command)
{
    std::fprintf(out, "%s: %s\n", kTool, message.c_str());
    // A span of one command limits the usage lines to that command.
    return PrintTo(out, command ? UsageLines({command, 1}) : UsageLines(ExportCommands()), 2);
}

std::optional<int> AnswerWithoutPages(const std::vector<std::string>& args)
{
    if (args.empty())
        return UsageFailure(stderr, "a command is missing", nullptr);
    if (args[0] == "--help" || args[0] == "-h")
        return PrintTo(stdout, ToolHelp(ExportCommands()), 0);
    if (args[0] == "--version")
        return PrintTo(stdout, std::string(kTool) + " " + CARDCAL_VERSION + "\n", 0);
    if (args[0] == "--manual")
        return PrintTo(stdout, ManualPage(ExportCommands(), CARDCAL_VERSION), 0);
    const ExportCommand* command = FindCommand(args[0]);
    if (!command)
        return UsageFailure(stderr, "unknown command \"" + args[0] + "\"", nullptr);
    // Help counts anywhere after the command, even where a file name or value could stand.
    if (AsksForHelp({std::next(args.begin()), args.end()}))
        return PrintTo(stdout, CommandHelp(*command), 0);
    // Reached only when args[0] names a known command; the page runner dereferences FindCommand on
    // the strength of this.
    return std::nullopt;
}

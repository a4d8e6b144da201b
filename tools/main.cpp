// cardcal-export: writes the program's A4 pages without its window, for scripts
// and tests. It needs no display.

#include "Commands.h"

#include "platform/Fonts.h"

#include <QGuiApplication>

#include <cstdio>
#include <exception>
#include <iterator>
#include <string>
#include <vector>

namespace {

const ExportCommand kCommands[] = {
    {"card", "--sample OUT.emf|.pdf|.png [--dpi N]", RunCardExport},
    {"card", "FILE.kcrd OUT.emf|.pdf|.png [--dpi N]", RunCardExport},
    {"card", "--merge TABLE.csv FILE.kcrd OUT.pdf|.emf|.png [--dpi N]", RunCardExport},
    {"calendar",
     "[--year Y] [--lang en|ja|classic] [--weeknum|--no-weeknum] [--fiscal|--no-fiscal] "
     "[--holidays FILE] OUT.emf|.pdf|.png [--dpi N]",
     RunCalendarExport},
};

void PrintUsage()
{
    std::fputs("usage:\n", stderr);
    for (const ExportCommand& command : kCommands)
        std::fprintf(stderr, "  cardcal-export %s %s\n", command.name, command.usage);
}

const ExportCommand* FindCommand(const std::string& name)
{
    for (const ExportCommand& command : kCommands)
        if (name == command.name)
            return &command;
    return nullptr;
}

// Without a display the tool draws offscreen; fonts and pictures work the same.
void ChooseOffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ExportCommand* command = args.empty() ? nullptr : FindCommand(args[0]);
    if (!command) {
        if (!args.empty())
            std::fprintf(stderr, "cardcal-export: unknown command \"%s\"\n", args[0].c_str());
        PrintUsage();
        return 2;
    }

    ChooseOffscreenWithoutDisplay();
    QGuiApplication app(argc, argv);
    InstallFontSubstitutions();
    try {
        return command->run({std::next(args.begin()), args.end()});
    } catch (const UsageError& error) {
        std::fprintf(stderr, "cardcal-export: %s\n", error.what());
        PrintUsage();
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cardcal-export: %s\n", error.what());
        return 1;
    }
}

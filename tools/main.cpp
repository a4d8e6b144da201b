// cardcal-export: writes the program's A4 pages without its window, for scripts
// and tests. It needs no display.

#include "Commands.h"
#include "Help.h"

#include "output/PageFiles.h"
#include "platform/Fonts.h"

#include <QGuiApplication>

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

const ExportCommand kCommands[] = {
    {"card",
     {"--sample OUT", "FILE.kcrd OUT", "--merge TABLE.csv FILE.kcrd OUT"},
     "writes the sheet of cards of the sample card or of a card file; an OUT ending in "
     ".kcrd gets the card itself, saved as the program saves it",
     {{"--sample", "the program's sample card instead of a card file"},
      {"--merge TABLE.csv", "one card for each row of the table (UTF-8 or Shift-JIS, comma or "
                            "tab), its columns filling the design's {fields}; a .pdf gets one "
                            "page a sheet, .emf and .png one file a sheet (OUT-1, OUT-2, ...)"},
      {"--stock FILE", "the sheet layout of a stock file written by the program (default: A4 "
                       "with ten places, margins 14/11 mm)"},
      {"--start N", "the first place to fill, 1 = top left, row by row (default 1)"},
      {"--count K", "how many places to fill (default: to the end of the sheet)"},
      {"--offset X,Y",
       "move the page by X,Y millimetres, -10 to 10, as printing corrects a printer"},
      {"--scale SX,SY", "stretch the page by SX,SY per cent, 95 to 105"},
      {"--cut-marks", "draw cut marks outside the cards"},
      {"--outlines", "draw the outline of every filled place"},
      kDpiOption},
     RunCardExport},
    {"calendar",
     {"[--year Y] [--lang en|ja|classic] [--weeknum|--no-weeknum] [--fiscal|--no-fiscal] "
      "[--first-month M] [--week-start sun|mon] [--holidays FILE] [--dates FILE] [--ics FILE] "
      "[--ics-kind event|dayoff] [--dayoff-color RRGGBB] [--event-color RRGGBB] "
      "[--event-mark dot|circle|underline|triangle] OUT"},
     "writes the calendar page of a year",
     {{"--year Y", "the year, 1900 to 2099 (default: this fiscal year)"},
      {"--lang en|ja|classic", "the names of months and weekdays (default ja)"},
      {"--weeknum, --no-weeknum", "with or without week numbers (default with)"},
      {"--fiscal, --no-fiscal", "April to March, or January to December (default April)"},
      {"--first-month M", "the twelve months start with month M of the year, 1 to 12 (default: "
                          "as --fiscal says)"},
      {"--week-start sun|mon", "weeks start on Sunday or on Monday (default sun); weeks from "
                               "Monday are numbered as ISO weeks"},
      {"--holidays FILE", "the holiday file to read (default: Holidays.txt in ~/.config/cardcal/, "
                          "else beside the program)"},
      kDatesOption,
      kIcsOption,
      kIcsKindOption,
      {"--dayoff-color RRGGBB", "the colour of the days off, six hexadecimal digits (default "
                                "FF0000, the holidays' red)"},
      {"--event-color RRGGBB", "the colour of the events' marks (default 008000, green)"},
      {"--event-mark MARK", "how a day with an event is marked: dot (a dot below the number, "
                            "default), circle (around it), underline or triangle (a small one "
                            "at its top right)"},
      kDpiOption},
     RunCalendarExport},
    {"holidays",
     {"--year Y [--to Y2] [--holidays FILE]"},
     "lists the holidays of the years, one \"YYYY-MM-DD<TAB>name\" line each, in date order",
     {{"--year Y", "the first year, 1900 to 2099"},
      {"--to Y2", "the last year (default: the first)"},
      {"--holidays FILE", "the holiday file to read (default: Holidays.txt in ~/.config/cardcal/, "
                          "else beside the program)"}},
     RunHolidaysExport,
     CommandNeeds::Core},
    {"dates",
     {"--ics FILE --year Y [--first-month M] [--ics-kind event|dayoff] [--dates FILE]"},
     "lists the own dates of twelve months as lines of a dates file, "
     "\"YYYY-MM-DD[..YYYY-MM-DD]<TAB>休業日|予定<TAB>name\", in date order",
     {{"--year Y", "the year the months start in, 1900 to 2099"},
      {"--first-month M", "the first month, 1 to 12 (default 1)"},
      kIcsOption,
      kIcsKindOption,
      kDatesOption},
     RunDatesExport},
};

constexpr char kTool[] = "cardcal-export";

const ExportCommand* FindCommand(const std::string& name)
{
    for (const ExportCommand& command : kCommands)
        if (name == command.name)
            return &command;
    return nullptr;
}

bool AsksForHelp(const std::vector<std::string>& args)
{
    for (const std::string& arg : args)
        if (arg == "--help" || arg == "-h")
            return true;
    return false;
}

int PrintTo(std::FILE* stream, const std::string& text, int exitCode)
{
    std::fputs(text.c_str(), stream);
    return exitCode;
}

// Where the tool's own messages go: the standard error it was started with.
std::FILE* messages = stderr;

// Libraries below the tool print on the standard error of their own accord (libpng
// its complaint about a damaged picture, which the tool then reports, fontconfig
// its configuration troubles); that output goes nowhere, and the tool's messages to
// a copy of the original.
void SilenceLibraryOutput()
{
    const int original = dup(STDERR_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (original < 0 || nowhere < 0)
        return;
    fcntl(original, F_SETFD, FD_CLOEXEC);
    if (std::FILE* copy = fdopen(original, "w")) {
        std::setvbuf(copy, nullptr, _IONBF, 0);
        messages = copy;
        dup2(nowhere, STDERR_FILENO);
    }
    close(nowhere);
}

// One line for a command line the tool does not understand, then how it is used.
int UsageFailure(const std::string& message, const ExportCommand* command)
{
    std::fprintf(messages, "%s: %s\n", kTool, message.c_str());
    return PrintTo(messages, command ? UsageLines({command, 1}) : UsageLines(kCommands), 2);
}

// The tool draws offscreen even on a desktop: the pages do not depend on a screen,
// and a display that has gone away (a closed X forwarding) cannot stop a script.
// QT_QPA_PLATFORM still chooses another platform.
void ChooseOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The tool reports every failure itself, in one line. The framework's own messages
// (a missing XDG_RUNTIME_DIR, the PNG reader's complaint about a damaged picture
// that the tool then reports) would only repeat it or say nothing to the user.
void DropFrameworkMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg)
        std::fprintf(messages, "%s: %s\n", kTool, message.toLocal8Bit().constData());
}

// Starts only what the command uses: the holiday list loads no platform plugin and
// no font database, which would cost more than the list itself.
std::unique_ptr<QCoreApplication> StartFramework(const ExportCommand& command, int& argc,
                                                 char** argv)
{
    if (command.needs == CommandNeeds::Core)
        return std::make_unique<QCoreApplication>(argc, argv);
    ChooseOffscreen();
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    InstallFontSubstitutions();
    return app;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return UsageFailure("a command is missing", nullptr);
    if (args[0] == "--help" || args[0] == "-h")
        return PrintTo(stdout, ToolHelp(kCommands), 0);
    if (args[0] == "--version")
        return PrintTo(stdout, std::string(kTool) + " " + CARDCAL_VERSION + "\n", 0);
    if (args[0] == "--manual")
        return PrintTo(stdout, ManualPage(kCommands, CARDCAL_VERSION), 0);
    const ExportCommand* command = FindCommand(args[0]);
    if (!command)
        return UsageFailure("unknown command \"" + args[0] + "\"", nullptr);
    const std::vector<std::string> commandArgs(std::next(args.begin()), args.end());
    if (AsksForHelp(commandArgs))
        return PrintTo(stdout, CommandHelp(*command), 0);

    SilenceLibraryOutput();
    qInstallMessageHandler(DropFrameworkMessages);
    const std::unique_ptr<QCoreApplication> app = StartFramework(*command, argc, argv);
    // The system's reasons (strerror) in English, as every message of the tool.
    std::setlocale(LC_MESSAGES, "C");
    try {
        return command->run(commandArgs);
    } catch (const UsageError& error) {
        return UsageFailure(std::string(command->name) + ": " + error.what(), command);
    } catch (const PageFormatError& error) {
        return UsageFailure(std::string(command->name) + ": " + error.what(), command);
    } catch (const std::bad_alloc&) {
        std::fprintf(messages, "%s: not enough memory\n", kTool);
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(messages, "%s: %s\n", kTool, error.what());
        return 1;
    }
}

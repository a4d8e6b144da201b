// cardcal-export-pages: runs the commands of cardcal-export that read files and draw
// pages. The tool's front (FrontMain.cpp) starts it in its own place once it knows a
// command is to run, so that its help and version load none of these libraries.

#include "CommandOptions.h"
#include "CommandTable.h"
#include "Commands.h"
#include "ToolFront.h"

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

// The commands by name; every name of the command table has its entry here.
const std::pair<const char*, int (*)(const std::vector<std::string>&)> kRunners[] = {
    {"card", RunCardExport},   {"calendar", RunCalendarExport}, {"holidays", RunHolidaysExport},
    {"dates", RunDatesExport}, {"almanac", RunAlmanacExport},
};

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

// The runner of a command of the table.
int (*RunnerOf(const ExportCommand& command))(const std::vector<std::string>&)
{
    for (const auto& [name, run] : kRunners)
        if (std::string(name) == command.name)
            return run;
    return nullptr;
}

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // The front names the folder it was started from: "beside the program" is there.
    if (args.size() >= 2 && args[0] == kProgramDirArgument) {
        SetProgramDirectory(args[1]);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (const std::optional<int> answered = AnswerWithoutPages(args))
        return *answered;
    const ExportCommand& command = *FindCommand(args[0]);
    const auto run = RunnerOf(command);
    if (!run)
        return UsageFailure(stderr, "unknown command \"" + args[0] + "\"", nullptr);
    const std::vector<std::string> commandArgs(std::next(args.begin()), args.end());

    SilenceLibraryOutput();
    qInstallMessageHandler(DropFrameworkMessages);
    const std::unique_ptr<QCoreApplication> app = StartFramework(command, argc, argv);
    // The system's reasons (strerror) in English, as every message of the tool.
    std::setlocale(LC_MESSAGES, "C");
    try {
        return run(commandArgs);
    } catch (const UsageError& error) {
        return UsageFailure(messages, std::string(command.name) + ": " + error.what(), &command);
    } catch (const RangeError& error) {
        std::fprintf(messages, "%s: %s: %s\n", kTool, command.name, error.what());
        return 2;
    } catch (const PageFormatError& error) {
        return UsageFailure(messages, std::string(command.name) + ": " + error.what(), &command);
    } catch (const std::bad_alloc&) {
        std::fprintf(messages, "%s: not enough memory\n", kTool);
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(messages, "%s: %s\n", kTool, error.what());
        return 1;
    }
}

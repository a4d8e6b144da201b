#include "app/Startup.h"

#include "app/Application.h"
#include "app/CardFileHandling.h"
#include "app/CommandLine.h"
#include "app/Recovery.h"
#include "app/StartEnvironment.h"
#include "app/Unit1.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kProgram[] = "cardcal";

int PrintTo(std::FILE* stream, const std::string& text, int exitCode)
{
    std::fputs(text.c_str(), stream);
    return exitCode;
}

// What Qt says while the application object connects to the display. A fatal
// message there (no display reachable, no platform plug-in) would end in Qt's abort
// with advice to reinstall; the program ends instead with one line that names the
// first reason Qt gave.
struct StartMessages
{
    struct Message
    {
        QtMsgType type;
        QString text;
    };
    static inline std::vector<Message> held;

    static void Hold(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtFatalMsg) {
            held.push_back({type, text});
            return;
        }
        const QString reason = held.empty() ? text : held.front().text;
        std::fprintf(stderr, "%s: cannot start the window: %s\n", kProgram,
                     reason.toLocal8Bit().constData());
        std::_Exit(kExitCannotStart);
    }
};

std::unique_ptr<TApplication> StartApplication(int& argc, char** argv)
{
    const QtMessageHandler previous = qInstallMessageHandler(StartMessages::Hold);
    auto app = std::make_unique<TApplication>(argc, argv);
    qInstallMessageHandler(previous);
    // A start that succeeded shows what Qt said on the way, as it always did.
    for (const auto& [type, text] : StartMessages::held)
        qt_message_output(type, QMessageLogContext(), text);
    StartMessages::held.clear();
    return app;
}

} // namespace

int RunCardcal(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const CommandLine line = ParseCommandLine(arguments);
    switch (line.action) {
    case CommandLine::Action::Help:
        return PrintTo(stdout, CommandLineHelp(), kExitOk);
    case CommandLine::Action::Version:
        return PrintTo(stdout, VersionText(), kExitOk);
    case CommandLine::Action::UsageError:
        return PrintTo(stderr,
                       std::string(kProgram) + ": " + line.error + "\nTry \"" + kProgram +
                           " --help\" for more.\n",
                       kExitUsage);
    case CommandLine::Action::Run:
        break;
    }
    if (const auto missing = MissingDisplay(line, ProcessEnvironment))
        return PrintTo(stderr, std::string(kProgram) + ": " + *missing + "\n", kExitCannotStart);
    ProvideRuntimeDirectory();

    // The application object sees the program name and Qt's own options only; it
    // keeps argv for its whole life.
    std::vector<std::string> qtArguments{argc > 0 ? argv[0] : kProgram};
    qtArguments.insert(qtArguments.end(), line.qtOptions.begin(), line.qtOptions.end());
    std::vector<char*> qtArgv;
    for (std::string& argument : qtArguments)
        qtArgv.push_back(argument.data());
    qtArgv.push_back(nullptr);
    int qtArgc = int(qtArguments.size());
    const auto app = StartApplication(qtArgc, qtArgv.data());
    SetUpApplication(*app);

    TForm1 Form1;
    Form1.RestoreRememberedState();
    Form1.show();
    bool restored = false;
    RunReportingErrors([&] {
        if (!line.recoverFile.empty()) {
            if (auto work = ClaimRecovery(line.recoverFile, QDateTime::currentDateTimeUtc()))
                restored = RestoreRecovery(Form1, *work);
        } else if (line.offerRecovery) {
            restored = OfferRecoveries(Form1, RecoveryFolder());
        }
    });
    if (!line.cardFile.empty()) {
        const QString cardFile = QFile::decodeName(line.cardFile.c_str());
        // The recovered work keeps this window; the file gets one of its own,
        // which leaves the recovered work of other windows to them, unless the
        // work is that file's.
        const bool sameFile = QFileInfo(cardFile).absoluteFilePath() ==
                              QFileInfo(Form1.Files->FileName()).absoluteFilePath();
        if (!restored)
            Form1.OpenStartFile(cardFile);
        else if (sameFile)
            Form1.ShowCardPage();
        else if (!QProcess::startDetached(
                     QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--no-recovery"), QStringLiteral("--"), cardFile}))
            Form1.Files->OpenAfterAsking(cardFile);
    }
    return app->exec();
}

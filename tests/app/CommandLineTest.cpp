/*
 * Checks how command line arguments are read, and then how the started program behaves. The first
 * tests call ParseCommandLine in this process with argument lists that leave out the program name,
 * and compare the fields of the result. The Program tests run the built executable through
 * RunProgram with a changed environment and look at its exit code, standard output and standard
 * error. Between them they fix the exit codes: 0 for an answered question, 1 when no window can be
 * started and 2 for a usage error.
 */
#include "app/CommandLine.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <functional>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = CommandLine::Action;
using Arguments = std::vector<std::string>;

TEST(CommandLine, ReadsOptionsAndTheCardFile)
{
    const struct
    {
        Arguments arguments;
        Action action;
        std::string cardFile;
        // What is handed on to Qt, in the order given and with the dashes as typed: "--platform"
        // is not shortened to "-platform".
        Arguments qtOptions;
    } cases[] = {
        {{}, Action::Run, "", {}},
        {{"card.kcrd"}, Action::Run, "card.kcrd", {}},
        {{"--help"}, Action::Help, "", {}},
        {{"-h"}, Action::Help, "", {}},
        {{"--version"}, Action::Version, "", {}},
        // The first question is answered, whatever follows it.
        {{"--version", "--help"}, Action::Version, "", {}},
        {{"card.kcrd", "--help"}, Action::Help, "", {}},
        {{"--help", "--no-such-option"}, Action::Help, "", {}},
        // After "--" a name starting with "-" is a file.
        {{"--", "-odd.kcrd"}, Action::Run, "-odd.kcrd", {}},
        {{"--", "--help"}, Action::Run, "--help", {}},
        // Qt's own options go to Qt with their values, with one dash or two.
        {{"-platform", "offscreen", "card.kcrd"},
         Action::Run,
         "card.kcrd",
         {"-platform", "offscreen"}},
        {{"--platform", "xcb"}, Action::Run, "", {"--platform", "xcb"}},
        {{"-style=fusion", "-reverse"}, Action::Run, "", {"-style=fusion", "-reverse"}},
        {{"-style", "fusion", "a b.kcrd"}, Action::Run, "a b.kcrd", {"-style", "fusion"}},
        // A value that looks like an option is still the option's value.
        {{"-qwindowtitle", "-x-"}, Action::Run, "", {"-qwindowtitle", "-x-"}},
    };
    for (const auto& c : cases) {
        // Names the failing case by its arguments, as the tables carry no names.
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const CommandLine line = ParseCommandLine(c.arguments);
        // The parser's error is printed on a mismatch, so a case that was refused by mistake also
        // says why.
        EXPECT_EQ(line.action, c.action) << line.error;
        EXPECT_EQ(line.cardFile, c.cardFile);
        EXPECT_EQ(line.qtOptions, c.qtOptions);
    }
}

// A mistyped option must end in an error and not be taken for a file name: "-card.kcrd" is
// refused, and such a file can be named only after "--". The form with "=" depends on the option:
// "-style=fusion" is read above, while "-platform=xcb" and "-reverse=1" are unknown here.
TEST(CommandLine, RefusesWhatItDoesNotKnowAndNeverOpensAnOption)
{
    const struct
    {
        Arguments arguments;
        std::string error;
    } cases[] = {
        {{"--verison"}, "unknown option \"--verison\""},
        {{"-v"}, "unknown option \"-v\""},
        {{"-"}, "unknown option \"-\""},
        {{"-card.kcrd"}, "unknown option \"-card.kcrd\""},
        {{"card.kcrd", "-x"}, "unknown option \"-x\""},
        {{"-platform=xcb"}, "unknown option \"-platform=xcb\""},
        {{"-reverse=1"}, "unknown option \"-reverse=1\""},
        {{"---platform", "xcb"}, "unknown option \"---platform\""},
        {{"-platform"}, "option \"-platform\" needs a value"},
        {{"--recover"}, "option \"--recover\" needs a value"},
        {{"a.kcrd", "b.kcrd"}, "only one card file can be opened at a time"},
        {{"a.kcrd", "--", "b.kcrd"}, "only one card file can be opened at a time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.action, Action::UsageError);
        EXPECT_EQ(line.error, c.error);
        // Also empty where a valid name came before the mistake, as in "card.kcrd -x", so a caller
        // cannot open a file from a refused line.
        EXPECT_EQ(line.cardFile, "");
    }
}

// The program starts itself so for each piece of recovered work after the first.
TEST(CommandLine, TakesARecoveryFileToOpen)
{
    const CommandLine alone = ParseCommandLine(Arguments{"--recover", "/state/a.kcrd"});
    EXPECT_EQ(alone.action, Action::Run);
    EXPECT_EQ(alone.recoverFile, "/state/a.kcrd");
    EXPECT_EQ(alone.cardFile, "");
    // The argument after --recover is its value even with a leading dash, so "-odd.kcrd" needs no
    // "--" here. The card file is kept apart from it.
    const CommandLine both = ParseCommandLine(Arguments{"card.kcrd", "--recover", "-odd.kcrd"});
    EXPECT_EQ(both.recoverFile, "-odd.kcrd");
    EXPECT_EQ(both.cardFile, "card.kcrd");
    EXPECT_EQ(ParseCommandLine(Arguments{"card.kcrd"}).recoverFile, "");
    // Recovery is offered unless --no-recovery says otherwise.
    EXPECT_TRUE(ParseCommandLine(Arguments{"card.kcrd"}).offerRecovery);
    const CommandLine later = ParseCommandLine(Arguments{"--no-recovery", "--", "card.kcrd"});
    EXPECT_FALSE(later.offerRecovery);
    EXPECT_EQ(later.cardFile, "card.kcrd");
}

TEST(CommandLine, NotesThePlatformAndDisplayTheCommandLineChooses)
{
    EXPECT_EQ(ParseCommandLine(Arguments{"-platform", "offscreen"}).platform, "offscreen");
    EXPECT_EQ(ParseCommandLine(Arguments{"--platform", "wayland"}).platform, "wayland");
    EXPECT_EQ(ParseCommandLine(Arguments{"-display", ":1"}).display, ":1");
    const CommandLine neither = ParseCommandLine(Arguments{"-style", "fusion"});
    // An option not given is nullopt and not an empty string, so a caller can tell it from one
    // that was given.
    EXPECT_EQ(neither.platform, std::nullopt);
    EXPECT_EQ(neither.display, std::nullopt);
}

TEST(CommandLine, HelpNamesEveryOptionAndExitCode)
{
    const std::string help = CommandLineHelp();
    for (const char* text :
         {"Usage: cardcal [OPTION]... [FILE.kcrd]", "-h, --help", "--version", "--recover FILE",
          "  --  ", "-platform NAME", "cardcal-export", "  0  ", "  1  ", "  2  "})
        EXPECT_NE(help.find(text), std::string::npos) << text;
    // Every line fits a terminal of 80 columns.
    for (size_t start = 0, end; start < help.size(); start = end + 1) {
        end = help.find('\n', start);
        // Counted in bytes without the line feed, so a line of exactly 80 still passes.
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
    }
}

// ---- The program itself ---------------------------------------------------------------

struct ProgramRun
{
    // -1 stands for a run that was killed because it hung; out and err are then empty.
    int exitCode;
    QString out;
    QString err;
};

// Runs the program with the arguments in the test's environment changed by edit;
// a run that does not end within a minute has hung.
ProgramRun RunProgram(const QStringList& arguments,
                      const std::function<void(QProcessEnvironment&)>& edit)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The edit works on a copy of this process's environment, so variables it leaves alone reach
    // the program and the test's own stay as they are. The result must be set before start to have
    // an effect.
    edit(environment);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CARDCAL_PROGRAM), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        // After kill the process still has to be waited for, or the QProcess would be destroyed
        // while its program is running.
        process.waitForFinished();
        ADD_FAILURE() << "cardcal did not end";
        return {-1, {}, {}};
    }
    // Tells a crash from an ordinary end; the exit code means something only after a normal exit.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// QT_QPA_PLATFORM goes too, because a test run often sets it to a platform such as offscreen, with
// which the program would start without any display.
void WithoutDisplay(QProcessEnvironment& environment)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
}

TEST(Program, AnswersHelpAndVersionWithOrWithoutADisplay)
{
    // Both questions have to be answered the same way in either environment, so the answer may not
    // depend on a window system being there.
    const std::function<void(QProcessEnvironment&)> environments[] = {
        WithoutDisplay,
        [](QProcessEnvironment& e) { e.insert("QT_QPA_PLATFORM", "offscreen"); },
    };
    for (const auto& environment : environments) {
        const ProgramRun version = RunProgram({"--version"}, environment);
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.out, QStringLiteral("cardcal " CARDCAL_VERSION "\n"));
        // Nothing on standard error, so a script reading the version gets no warnings beside it.
        EXPECT_EQ(version.err, "");
        const ProgramRun help = RunProgram({"--help"}, environment);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.startsWith("Usage: cardcal")) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains("--version"));
        EXPECT_EQ(help.err, "");
    }
}

TEST(Program, EndsInOneLineWhenItCannotStart)
{
    const struct
    {
        const char* what;
        QStringList arguments;
        std::function<void(QProcessEnvironment&)> environment;
        int exitCode;
        // Only the start of the message is compared, since the text after "cannot start the
        // window: " is not fixed here.
        const char* saying;
    } cases[] = {
        {"no display", {}, WithoutDisplay, 1, "cardcal: no display"},
        {"no display, a card named", {"card.kcrd"}, WithoutDisplay, 1, "cardcal: no display"},
        {"a display nobody serves",
         {},
         [](QProcessEnvironment& e) {
             // The other variables are removed first, so that a Wayland session or a preset
             // platform cannot take the place of the X display set next.
             WithoutDisplay(e);
             e.insert("DISPLAY", ":4093");
         },
         1,
         "cardcal: cannot start the window: "},
        {"an unknown option",
         {"--verison"},
         [](QProcessEnvironment& e) { e.insert("QT_QPA_PLATFORM", "offscreen"); },
         2,
         "cardcal: unknown option \"--verison\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = RunProgram(c.arguments, c.environment);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Failures go to standard error alone; standard output stays empty for whoever reads it.
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(c.saying))) << run.err.toStdString();
        // One line (and, for a usage error, the pointer to --help), no Qt abort text.
        EXPECT_LE(run.err.count('\n'), c.exitCode == 2 ? 2 : 1) << run.err.toStdString();
        // The word comes from Qt's own message when no platform plugin can be started, which Qt
        // follows with an abort. Finding it would mean that Qt ended the program and not the
        // program itself.
        EXPECT_FALSE(run.err.contains("Reinstalling")) << run.err.toStdString();
    }
}

} // namespace

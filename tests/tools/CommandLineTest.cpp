/*
 * Runs the export program as a separate process and checks what a caller sees of it: the exit
 * code, both output streams and the files left behind. Each test has a temporary folder of its
 * own, where input files are built and output files are looked for. The tests expect exit code 0
 * for success, 1 when the work itself fails and 2 for a wrong command line. Runs go through
 * RunTool, except where a test changes the environment and starts a QProcess itself. The last test
 * compares the manual page, rendered by groff, with the option tables of the help texts.
 */
#include "data/MyDataUtils.h"
#include "support/TestPictures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "RunTool.h"

namespace {

// Accepts the characters from space to '~' and the newline. A tab, a carriage return or a Japanese
// character makes it false; an empty text passes.
bool IsAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7e || (c.unicode() < 0x20 && c != u'\n'))
            return false;
    return true;
}

// Brings help text and groff's output to one form so that they can be compared: groff's UTF-8
// output may show a hyphen as U+2010, and both break and indent lines differently. simplified()
// turns every run of white space, newlines included, into one space and trims the ends.
QString Simplified(const QString& text)
{
    return QString(text).replace(QChar(0x2010), u'-').simplified();
}

// The option names and texts of a help text's "Options:" table, continued lines
// joined.
QStringList OptionLines(const QString& help)
{
    QStringList options;
    bool inTable = false;
    for (const QString& line : help.split(u'\n')) {
        if (line == QLatin1String("Options:")) {
            inTable = true;
        } else if (inTable && line.isEmpty()) {
            // An empty line closes the table, so indented lines of later sections, such as the
            // exit codes, are not taken for options.
            inTable = false;
        } else if (inTable && line.startsWith(QLatin1String("  -"))) {
            options << line;
        } else if (inTable) {
            // The continued line keeps its indent here, which the caller has to allow for. It
            // joins the last option found, so the first line below the heading must be an option
            // line.
            options.back() += u' ' + line;
        }
    }
    return options;
}

// googletest makes a new fixture object for each test, so no file passes from one test to the
// next. A fatal failure in SetUp keeps the test body from running without a folder.
class CommandLine : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return dir.filePath(name); }

    // A card file with one picture item whose data is the given bytes.
    QString CardWithPicture(const char* name, const QByteArray& picture)
    {
        // The entry claims to be a PNG picture whatever the bytes are, which lets a test wrap
        // damaged data in a card file that is itself whole.
        TMyData data;
        data.Values().SetValue("ApplicationTitle", "test");
        TMyDataItem& entry = TMyDataItem::Create(data);
        entry.Values().SetValue("ClassName", "TMyCardImage");
        entry.Values().SetValue("FileExt", ".png");
        entry.Data().write(picture.constData(), picture.size());
        // ASSERT_TRUE works only in functions returning void, so a failed save is recorded here
        // and the path is still returned.
        EXPECT_TRUE(data.SaveToFile(Path(name).toStdString()));
        return Path(name);
    }

    QTemporaryDir dir;
};

TEST_F(CommandLine, HelpAndVersionGoToStandardOutput)
{
    // The texts with newlines in them also pin the layout: each exit code must start its own line,
    // indented by two spaces. The case with in.kcrd shows that -h counts after a file name too,
    // even though no output is named.
    const struct
    {
        QStringList args;
        QStringList shows;
    } cases[] = {
        {{"--help"},
         {"Usage: cardcal-export COMMAND", "cardcal-export card --sample OUT",
          "cardcal-export card FILE.kcrd OUT", "cardcal-export calendar [--year Y]",
          "Exit codes:\n  0  ", "\n  1  ", "\n  2  "}},
        {{"-h"}, {"Usage: cardcal-export COMMAND"}},
        {{"card", "--help"},
         {"Usage: cardcal-export card --sample OUT\n       cardcal-export card FILE.kcrd OUT",
          "--sample", "--dpi N", "Exit codes:"}},
        {{"card", "in.kcrd", "-h"}, {"Usage: cardcal-export card --sample OUT"}},
        {{"calendar", "-h"},
         {"Usage: cardcal-export calendar", "--year Y", "--lang en|ja|classic", "--holidays FILE",
          "--dpi N"}},
        {{"--version"}, {QStringLiteral("cardcal-export %1\n").arg(CARDCAL_VERSION)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run = RunTool(c.args, CARDCAL_EXPORT_TOOL, dir.path());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.errors, QString());
        for (const QString& text : c.shows)
            EXPECT_TRUE(run.output.contains(text)) << text.toStdString() << "\n"
                                                   << run.output.toStdString();
        // Help has to fit a terminal of 80 columns, and the limit holds for each line on its own.
        for (const QString& line : run.output.split(u'\n'))
            EXPECT_LE(line.size(), 80) << line.toStdString();
    }
    // Asking for help or the version must leave nothing behind in the folder.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(CommandLine, WrongCommandLineSaysWhatIsWrongInOneLineThenHowToUseIt)
{
    // The cases cover a missing command, an unknown command, an unknown option and a value out of
    // range: 3000 lies beyond the last year, 2099. The first two are answered with the usage of
    // the whole tool, the others with a pointer to the help of their own command.
    const struct
    {
        QStringList args;
        const char* firstLine;
        const char* usage;
    } cases[] = {
        {{}, "cardcal-export: a command is missing", "cardcal-export calendar [--year Y]"},
        {{"--hlep"}, "cardcal-export: unknown command \"--hlep\"", "cardcal-export card --sample"},
        {{"card", "--sampel", "x.pdf"},
         "cardcal-export: card: unknown option --sampel",
         "Run \"cardcal-export card --help\""},
        {{"calendar", "--year", "3000", "x.pdf"},
         "cardcal-export: calendar: --year needs a year from 1900 to 2099, not \"3000\"",
         "Run \"cardcal-export calendar --help\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run = RunTool(c.args, CARDCAL_EXPORT_TOOL, dir.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.output, QString());
        // The first line must match exactly; everything after the first newline must begin with
        // the usage.
        EXPECT_EQ(run.errors.section(u'\n', 0, 0), QString::fromUtf8(c.firstLine));
        EXPECT_TRUE(run.errors.section(u'\n', 1).startsWith(QLatin1String("Usage: ")));
        EXPECT_TRUE(run.errors.contains(c.usage)) << run.errors.toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Each failure is one English line naming the file and the reason, whatever the
// layers below (which speak Japanese, and libpng, which prints its own complaint)
// make of it; a server's missing runtime folder adds nothing.
TEST_F(CommandLine, EveryFailureIsOneEnglishLineNamingTheFileAndTheReason)
{
    const QByteArray png = RedPng(40, 30);
    QByteArray garbled = png;
    // The PNG signature and header chunk fill the first 33 bytes and the closing chunk the last
    // 12, so both stay intact and the file still looks like a 40 x 30 PNG. XOR with a value other
    // than zero changes every byte in between, so the damage shows only when the picture data is
    // read.
    for (qsizetype i = 40; i < garbled.size() - 12; ++i)
        garbled[i] = char(garbled[i] ^ 0x5a);
    {
        // The inner blocks matter: QFile flushes and closes when it goes out of scope, so the
        // files are complete on disk before the tool reads them.
        QFile text(Path("notes.kcrd"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a card file");
    }
    {
        QFile truncated(Path("truncated.kcrd"));
        ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
        QFile whole(CardWithPicture("whole.kcrd", png));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        // Taking 20 bytes off the end leaves the beginning of a real card file, unlike notes.kcrd,
        // which is wrong from its first byte.
        truncated.write(whole.readAll().chopped(20));
    }
    // CardWithPicture writes its file while this table is being built, so every input exists
    // before the first run. The file column names the one to blame, which may be the input, the
    // output or the holiday list.
    const struct
    {
        const char* what;
        QStringList args;
        QString file;
        const char* reason;
    } cases[] = {
        {"damaged PNG",
         {"card", CardWithPicture("cut.kcrd", png.left(png.size() / 2)), Path("sheet.pdf")},
         Path("cut.kcrd"),
         "a picture in it is damaged"},
        {"garbled PNG",
         {"card", CardWithPicture("garbled.kcrd", garbled), Path("sheet.png")},
         Path("garbled.kcrd"),
         "a picture in it is damaged"},
        {"missing card file",
         {"card", Path("missing.kcrd"), Path("sheet.pdf")},
         Path("missing.kcrd"),
         "No such file or directory"},
        {"folder as card file",
         {"card", dir.path(), Path("sheet.pdf")},
         dir.path(),
         "it is a folder, not a card file"},
        {"not a card file",
         {"card", Path("notes.kcrd"), Path("sheet.emf")},
         Path("notes.kcrd"),
         "it is not a card file"},
        {"card file cut short",
         {"card", Path("truncated.kcrd"), Path("sheet.emf")},
         Path("truncated.kcrd"),
         "it is not a card file, or it is damaged"},
        {"EMF in a missing folder",
         {"card", "--sample", Path("missing/sheet.emf")},
         Path("missing/sheet.emf"),
         "No such file or directory"},
        {"PDF in a missing folder",
         {"calendar", Path("missing/page.pdf")},
         Path("missing/page.pdf"),
         "No such file or directory"},
        {"missing holiday file",
         {"calendar", "--holidays", Path("none.txt"), Path("page.png")},
         Path("none.txt"),
         "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = RunTool(c.args, CARDCAL_EXPORT_TOOL, dir.path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, QString());
        // One newline in all, and that at the end, means exactly one complete line.
        EXPECT_EQ(run.errors.count(u'\n'), 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.endsWith(u'\n'));
        EXPECT_TRUE(run.errors.startsWith(QLatin1String("cardcal-export: ")));
        EXPECT_TRUE(run.errors.contains(u'"' + c.file + u'"')) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QLatin1String(c.reason))) << run.errors.toStdString();
        EXPECT_TRUE(IsAscii(run.errors)) << run.errors.toStdString();
    }
    // The cases share these output names, so one check after the loop covers them all: a failed
    // run must not leave an output file, not even a partial one.
    for (const char* output : {"sheet.pdf", "sheet.png", "sheet.emf", "page.png"})
        EXPECT_FALSE(QFile::exists(Path(output))) << output;
}

// A display that has gone away, as after a closed X forwarding, does not matter to
// the tool.
TEST_F(CommandLine, DisplayThatIsGoneDoesNotStopIt)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // TestMain.cpp sets this variable to offscreen and a child process inherits it. Without it the
    // tool has to get by on its own, with a DISPLAY that leads nowhere.
    env.remove("QT_QPA_PLATFORM");
    env.insert("DISPLAY", ":9876");
    process.setProcessEnvironment(env);
    process.start(CARDCAL_EXPORT_TOOL, {"card", "--sample", Path("sheet.pdf")});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardError(), QByteArray());
    EXPECT_TRUE(QFile::exists(Path("sheet.pdf")));
}

// What draws no page starts no GUI platform: under a platform that does not exist,
// where a page cannot be drawn, the holiday list and the help still come, the same
// as without it.
TEST_F(CommandLine, CommandsThatDrawNoPageNeedNoGuiPlatform)
{
    const struct
    {
        QStringList args;
        bool drawsPage;
    } cases[] = {
        {{"holidays", "--year", "2026", "--to", "2027"}, false},
        {{"--version"}, false},
        {{"calendar", "--help"}, false},
        {{"calendar", "--year", "2026", Path("calendar.png")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.insert("QT_QPA_PLATFORM", "no-such-platform");
        process.setProcessEnvironment(env);
        process.start(CARDCAL_EXPORT_TOOL, c.args);
        ASSERT_TRUE(process.waitForFinished(120000));
        // A program that cannot load its platform may abort rather than exit, and exitCode() means
        // nothing after a crash, so both are checked.
        const bool succeeded =
            process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (c.drawsPage) {
            EXPECT_FALSE(succeeded);
            continue;
        }
        EXPECT_TRUE(succeeded);
        // The same command in the usual test environment gives the text to compare with.
        const ToolRun usual = RunTool(c.args);
        ASSERT_EQ(usual.exitCode, 0);
        EXPECT_FALSE(usual.output.isEmpty());
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), usual.output);
    }
}

// The manual page is read by groff without a warning and lists every option the
// help texts list, with the same words.
TEST_F(CommandLine, ManualPageListsEveryOptionOfTheHelp)
{
    const ToolRun manual = RunTool({"--manual"});
    ASSERT_EQ(manual.exitCode, 0);
    {
        QFile page(Path("cardcal-export.1"));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(manual.output.toUtf8());
    }
    QProcess groff;
    // -ww turns on all of groff's warnings, which then show up on standard error. HY=0 stops
    // hyphenation and the line length of 1000n keeps option texts from being broken; -P-cbou makes
    // the terminal driver write plain text, without escape sequences or overstriking for bold and
    // underline.
    groff.start("groff", {"-man", "-Tutf8", "-ww", "-rHY=0", "-rLL=1000n", "-P-cbou",
                          Path("cardcal-export.1")});
    ASSERT_TRUE(groff.waitForFinished(60000));
    EXPECT_EQ(groff.exitCode(), 0);
    EXPECT_EQ(groff.readAllStandardError(), QByteArray());
    const QString rendered = Simplified(QString::fromUtf8(groff.readAllStandardOutput()));

    QStringList options;
    for (const QStringList& args :
         {QStringList{"--help"}, QStringList{"card", "--help"}, QStringList{"calendar", "--help"}})
        options << OptionLines(RunTool(args).output);
    // Guards the loop below, which would check nothing if the tables were not recognised.
    EXPECT_GE(options.size(), 10);
    for (const QString& option : options) {
        // "  NAME  TEXT": the manual shows the name above the text.
        const QStringList parts = option.trimmed().split(QRegularExpression("\\s{2,}"));
        ASSERT_GE(parts.size(), 2) << option.toStdString();
        const QString text = Simplified(parts.mid(1).join(u' '));
        if (text == QLatin1String("show this help"))
            continue; // each command's own; the manual lists the tool's
        // Once simplified, the line break between name and text in the manual is a single space,
        // so the pair must stand together, not merely appear somewhere each.
        EXPECT_TRUE(rendered.contains(Simplified(parts[0]) + u' ' + text)) << option.toStdString();
    }
    EXPECT_TRUE(rendered.contains("card --sample OUT"));
    EXPECT_TRUE(rendered.contains("0 the output was written"));
}

} // namespace

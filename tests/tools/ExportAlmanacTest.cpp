/*
 * Runs the export tool's almanac and calendar commands and judges them by exit code, printed text
 * and the metafile left behind. Almanac output is tab-separated text with one line a day, which
 * the tests count, pick apart by date or hand to a Python script for comparison. Calendar output
 * is loaded as a metafile and searched for its texts, or compared with a recorded file. Files a
 * test writes go into a temporary folder of its own.
 */
#include "support/EmfCheck.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "RunTool.h"

#include <set>

namespace {

QString Fixture(const std::string& name)
{
    return QString::fromStdString(FixturePath(name));
}

// A file that does not open fails the test but still returns an empty array: the fatal ASSERT
// macros cannot be used in a function that returns a value.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The line of a day in the tool's output, without its line break.
QString LineOf(const QString& output, const QString& date)
{
    // The tab belongs to the prefix, so the date has to fill the whole first field. With no match
    // the result is empty and the caller's comparison fails.
    for (const QString& line : output.split('\n'))
        if (line.startsWith(date + '\t'))
            return line;
    return {};
}

TEST(ExportAlmanac, OneLineADayWithTheLunarDateRokuyoAndTheDaysEvents)
{
    const ToolRun run = RunTool({"almanac", "--year", "2033", "--to", "2034"});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.errors, QString());
    // Neither year is a leap year, so 730 line breaks are due; the check for a final line break
    // below shows that the last day is complete too.
    EXPECT_EQ(run.output.count('\n'), 365 + 365);
    EXPECT_TRUE(run.output.startsWith(QStringLiteral("2033-01-01\t")));
    EXPECT_TRUE(run.output.endsWith(QStringLiteral("\n"))) << run.output.right(40).toStdString();
    // The publishers' leap eleventh month; its fourth day.
    EXPECT_EQ(LineOf(run.output, "2033-12-22"),
              QStringLiteral("2033-12-22\t閏11/1\t大安\t新月 03:46"));
    // Rokuyo follows from lunar month plus day, modulo 6: 11 + 4 = 15 leaves 3, 友引, while 11 + 1
    // leaves 0, 大安. A leap month counts with its plain number. A day without events ends after the
    // third field, with no trailing tab.
    EXPECT_EQ(LineOf(run.output, "2033-12-25"), QStringLiteral("2033-12-25\t閏11/4\t友引"));
    // Only the first three fields are compared, so events on this day do not matter here.
    EXPECT_EQ(LineOf(run.output, "2034-02-19").section('\t', 0, 2),
              QStringLiteral("2034-02-19\t1/1\t先勝"));
}

// PyEphem, with its own series and its own TT - UT, and the lunar months counted
// afresh from its instants: the years around the leap month of 2033 in the suite,
// 1950 to 2100 when run by hand.
TEST(ExportAlmanac, AgreesWithAnIndependentEphemeris)
{
    const ToolRun run = RunTool({"almanac", "--year", "2030", "--to", "2036"});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QTemporaryDir dir;
    const QString lines = dir.filePath("almanac.txt");
    QFile file(lines);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(run.output.toUtf8());
    // Closing flushes the text to disk before the script opens the file by name.
    file.close();

    QProcess probe;
    probe.start("/usr/bin/python3", {"-c", "import ephem"});
    // Also true when python3 cannot be started at all. The tool's own run has been checked by
    // then, so its failure is reported even where the comparison is skipped.
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        GTEST_SKIP() << "python3 with ephem is not installed";
    QProcess reference;
    // The years must be the same as those given to the tool above, as the script gets them
    // separately from the lines.
    reference.start("/usr/bin/python3",
                    {Fixture("../tools/almanac_reference.py"), "2030", "2036", lines});
    ASSERT_TRUE(reference.waitForFinished(120000));
    EXPECT_EQ(reference.exitCode(), 0) << reference.readAllStandardOutput().toStdString();
}

TEST(ExportAlmanac, AYearBeyondTheAstronomyGetsOneLineAndExitTwo)
{
    // The second case starts inside the range and leaves it only with its last year; the output
    // must be empty even so, without the lines for 2199.
    for (const QStringList& args : {QStringList{"almanac", "--year", "1899"},
                                    QStringList{"almanac", "--year", "2199", "--to", "2200"}}) {
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_EQ(run.errors.count('\n'), 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains("1900 to 2199")) << run.errors.toStdString();
        EXPECT_EQ(run.output, QString());
    }
    // Plain misuse: no year, a year that is no number, a range running backwards, and an option
    // taken from the calendar command. The wording of the message is left open here.
    for (const QStringList& args : {QStringList{"almanac"}, QStringList{"almanac", "--year", "x"},
                                    QStringList{"almanac", "--year", "2030", "--to", "2029"},
                                    QStringList{"almanac", "--year", "2030", "--moon"}}) {
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_EQ(run.output, QString());
    }
}

TEST(ExportAlmanac, CalendarOptionsDrawTheAlmanacAndTheEra)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("calendar.emf");
    const ToolRun run = RunTool(
        {"calendar", "--year", "2027", "--no-fiscal", "--rokuyo", "--sekki", "--moon", out});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const TEnhMetaFile metafile = TEnhMetaFile::LoadFromFile(out.toStdString());
    EXPECT_TRUE(EmfIsSound(metafile));
    const std::set<std::string> rokuyo = {"先勝", "友引", "先負", "仏滅", "大安", "赤口"};
    int rokuyoTexts = 0;
    std::set<std::string> texts;
    for (const EmfText& text : EmfTexts(metafile)) {
        // Adds 1 only when the whole text is one of the six names, so the total of 365 means one
        // separate text for each day of 2027.
        rokuyoTexts += rokuyo.contains(text.utf8());
        texts.insert(text.utf8());
    }
    EXPECT_EQ(rokuyoTexts, 365);
    for (const char* name : {"2027年（令和9年）", "立春", "春分", "夏至", "秋分", "冬至"})
        EXPECT_TRUE(texts.contains(name)) << name;
}

// Without the new options the page is the one the program drew before them, byte for byte.
TEST(ExportAlmanac, WithoutTheNewOptionsThePageIsAsBefore)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("calendar.emf");
    // Recorded by the version before them.
    const ToolRun run = RunTool({"calendar", "--year", "2026", "--lang", "classic", "--week-start",
                                 "mon", "--no-era", out});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // Raw file bytes are compared, so even a changed record that does not show on the page fails
    // the test.
    EXPECT_EQ(ReadBytes(out), ReadBytes(Fixture("calendar/2026-classic-monday.emf")));
}

} // namespace

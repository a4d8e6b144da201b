/*
 * Runs the calendar command of the export tool and compares the metafile it writes with the
 * recording made inside the test process from equivalent TCalendarSettings. Both sides pass
 * through BytesOf before they are compared. The holiday rules in HolidayList are shared by the
 * whole test process and shape that recording, so the fixture loads the built-in ones before and
 * after each test. Other tests cover wrong usage, unreadable input, an output that cannot be
 * written, and how a second EMF reader sees the page.
 */
#include "calendar/CalendarSettings.h"
#include "calendar/Holidays.h"
#include "platform/Metafile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "RunTool.h"
#include "support/EmfCheck.h"
#include "support/OtherReader.h"

#include <map>

namespace {

using RunResult = ToolRun;

RunResult RunProgram(const QString& program, const QStringList& args,
                     const QString& workingDir = {})
{
    return RunTool(args, program, workingDir);
}

// The relative file names in args are resolved against workingDir, so a test that passes some
// should name its own folder.
RunResult RunCalendar(const QStringList& args, const QString& workingDir = {})
{
    return RunProgram(QStringLiteral(CARDCAL_EXPORT_TOOL), QStringList{"calendar"} + args,
                      workingDir);
}

// A copy of the tool in a folder of its own, so that a Holidays.txt can lie beside it.
QString CopyOfTool(const QTemporaryDir& dir)
{
    // An empty result means the copy failed, and callers assert on it before running the tool. The
    // copy lives only as long as dir, which deletes its folder when destroyed.
    if (!CopyToolInto(dir.path()))
        return {};
    return dir.filePath("cardcal-export");
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write or an error, reported as -1, gives false. The file is closed on return, so its
    // bytes are written out before the tool is started.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::vector<uint8_t> ReadBytes(const QString& path)
{
    return BytesOf(TEnhMetaFile::LoadFromFile(path.toStdString()));
}

// The recording the calendar page makes for these settings today.
std::vector<uint8_t> PageRecording(const TCalendarSettings& settings)
{
    // The result depends on the holiday rules loaded at the moment of the call, not only on the
    // settings.
    return BytesOf(MakeCalendar(settings, QDate::currentDate()).MakeMetafile(std::string()));
}

class ExportCalendar : public testing::Test
{
protected:
    void SetUp() override
    {
        HolidayList.LoadBuiltIn();
        ASSERT_TRUE(dir.isValid());
    }
    // Runs even when an ASSERT ended the test early, so a test may load its own rules without
    // restoring the built-in ones itself.
    void TearDown() override { HolidayList.LoadBuiltIn(); }

    QTemporaryDir dir;
};

TEST_F(ExportCalendar, WrongUsageExitsWithTwoAndNamesTheProblem)
{
    struct Case
    {
        QStringList args;
        // Only a part of the expected error text; where a value was refused, the part includes
        // that value in quotes.
        const char* message;
    };
    // The years 1899 and 2100 lie just outside the accepted range. An option that needs a value is
    // given last, so that nothing follows it that could be taken as one.
    const Case cases[] = {
        {{}, "needs the output file name"},
        {{"--no-fiscal"}, "needs the output file name"},
        {{"a.emf", "b.emf"}, "one output file"},
        {{"--year"}, "--year needs a value"},
        {{"--year", "abc", "a.emf"}, "1900 to 2099, not \"abc\""},
        {{"--year", "1899", "a.emf"}, "not \"1899\""},
        {{"--year", "2100", "a.emf"}, "not \"2100\""},
        {{"--lang", "fr", "a.emf"}, "en, ja or classic, not \"fr\""},
        {{"--lang"}, "--lang needs a value"},
        {{"--holidays"}, "--holidays needs a value"},
        {{"--colour", "a.emf"}, "unknown option --colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // Running inside the empty temporary folder means that a stray a.emf or b.emf would land
        // there, where the check after the loop finds it.
        const RunResult result = RunCalendar(c.args, dir.path());
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.errors.contains(c.message)) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains("cardcal-export calendar [--year Y]"));
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// The file holds the recording the page makes for the same settings; the defaults
// are those of the page at start.
TEST_F(ExportCalendar, WritesThePageRecordingForTheSettings)
{
    struct Case
    {
        QStringList args;
        // In order: year, language (0 en, 1 ja, 2 classic), week numbers, fiscal year. Year 0
        // stands for no year given.
        TCalendarSettings settings;
    };
    // The fourth case gives both forms of two switches: the last one wins, so --no-fiscal followed
    // by --fiscal yields true. The years 1900 and 2099 are the two ends of the accepted range.
    const Case cases[] = {
        {{}, {0, 1, true, true}},
        {{"--year", "2025", "--no-fiscal"}, {2025, 1, true, false}},
        {{"--year", "2024", "--lang", "en", "--no-weeknum"}, {2024, 0, false, true}},
        {{"--lang", "classic", "--no-fiscal", "--fiscal", "--no-weeknum", "--weeknum", "--year",
          "1900"},
         {1900, 2, true, true}},
        {{"--year", "2099", "--lang", "ja", "--no-fiscal"}, {2099, 1, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QString out = dir.filePath("calendar.emf");
        const RunResult result = RunCalendar(c.args + QStringList{out});
        // Has to stop the test here: all cases write to the same path, so after a failed run the
        // file of the case before could still be there to be read.
        ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_EQ(ReadBytes(out), PageRecording(c.settings));
    }
}

TEST_F(ExportCalendar, ReadsHolidaysBesideTheProgramOrTheNamedFile)
{
    // 10 June becomes the only named holiday.
    const QByteArray rules = "テスト=6月10日\n";
    const TCalendarSettings settings{2025, 1, true, false};
    // Must be recorded before the rules are loaded, since loading changes the list that
    // PageRecording draws from.
    const std::vector<uint8_t> builtIn = PageRecording(settings);
    LoadHolidaysFromBytes(rules.toStdString());
    const std::vector<uint8_t> withFile = PageRecording(settings);
    // If the rules left the page unchanged, the comparisons below would also pass for a tool that
    // ignores its holiday file.
    ASSERT_NE(withFile, builtIn);

    const QString named = dir.filePath("rules.txt");
    ASSERT_TRUE(WriteFile(named, rules));
    const QString out = dir.filePath("named.emf");
    RunResult result = RunCalendar({"--year", "2025", "--no-fiscal", "--holidays", named, out});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_EQ(ReadBytes(out), withFile);

    // A separate folder keeps this Holidays.txt away from the tool the other tests run, and away
    // from the named file tried above.
    QTemporaryDir programDir;
    const QString tool = CopyOfTool(programDir);
    ASSERT_FALSE(tool.isEmpty());
    ASSERT_TRUE(WriteFile(programDir.filePath("Holidays.txt"), rules));
    const QString beside = dir.filePath("beside.emf");
    // No --holidays here: the file beside the program has to be found without being named.
    result = RunProgram(tool, {"calendar", "--year", "2025", "--no-fiscal", beside});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_EQ(ReadBytes(beside), withFile);
}

TEST_F(ExportCalendar, UnreadableHolidaysOrOutputFailWithOneAndWriteNothing)
{
    QTemporaryDir programDir;
    const QString tool = CopyOfTool(programDir);
    ASSERT_FALSE(tool.isEmpty());
    ASSERT_TRUE(QDir(programDir.path()).mkdir("Holidays.txt")); // there, but not a file

    struct Case
    {
        const char* name;
        QString program;
        QStringList args;
        // The path that could not be read or written, which the error output has to contain.
        QString message;
    };
    // The first three cases name this file as their output, so its absence shows that the holidays
    // are read before anything is written.
    const QString out = dir.filePath("calendar.emf");
    const Case cases[] = {
        {"named file missing",
         CARDCAL_EXPORT_TOOL,
         {"--holidays", dir.filePath("none.txt"), out},
         dir.filePath("none.txt")},
        {"named file is a folder",
         CARDCAL_EXPORT_TOOL,
         {"--holidays", dir.path(), out},
         dir.path()},
        {"Holidays.txt beside the program unreadable",
         tool,
         {out},
         programDir.filePath("Holidays.txt")},
        {"output folder missing",
         CARDCAL_EXPORT_TOOL,
         {dir.filePath("missing/calendar.emf")},
         dir.filePath("missing/calendar.emf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult result = RunProgram(c.program, QStringList{"calendar"} + c.args);
        // Files that cannot be read or written give 1, whereas wrong usage gives 2.
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.errors.contains(c.message)) << result.errors.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
}

// Another EMF reader shows the calendar year 2025 as one A4 page: the title once and
// every one of the 365 days.
TEST_F(ExportCalendar, CalendarYearOpensInAnotherReader)
{
    const QString emf = dir.filePath("calendar.emf");
    const RunResult result = RunCalendar({"--year", "2025", "--no-fiscal", emf});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();

    const TEnhMetaFile metafile = TEnhMetaFile::LoadFromFile(emf.toStdString());
    EXPECT_TRUE(HasA4Frame(metafile));
    const OtherReading other = ReadInOtherReader(emf);
    // Placed after the frame check, which needs no second reader and so runs in either case.
    SKIP_WITHOUT_OTHER_READER(other);
    const QString& svg = other.svg;
    ASSERT_FALSE(svg.isEmpty());

    // The reader sizes the picture to what is drawn, in reference pixels: inside the
    // A4 page and filling most of it (margins of one grid column and row).
    const QRegularExpression size(R"re(<svg[^>]* width="([0-9.]+)" height="([0-9.]+)")re");
    const QRegularExpressionMatch sizeMatch = size.match(svg);
    ASSERT_TRUE(sizeMatch.hasMatch()) << svg.left(500).toStdString();
    const DeviceCaps device = metafile.referenceDevice();
    // Converts reference pixels to millimetres: the device's width in millimetres divided by its
    // width in pixels is the size of one pixel.
    const double widthMm = sizeMatch.captured(1).toDouble() * device.horzSize / device.horzRes;
    const double heightMm = sizeMatch.captured(2).toDouble() * device.vertSize / device.vertRes;
    EXPECT_LE(widthMm, 210.0);
    EXPECT_LE(heightMm, 297.0);
    EXPECT_GT(widthMm, 180.0);
    EXPECT_GT(heightMm, 260.0);

    std::map<QString, int> texts;
    // The lazy group ends at the first closing CDATA mark, so neighbouring text elements are not
    // joined into one match.
    const QRegularExpression text(R"re(<text[^>]*>\s*<!\[CDATA\[(.*?)\]\]>\s*</text>)re");
    for (auto it = text.globalMatch(svg); it.hasNext();)
        ++texts[it.next().captured(1)];
    // Reiwa 1 is 2019, so 2025 is year 7.
    EXPECT_EQ(texts[QString::fromUtf8("2025年（令和7年）")], 1);
    // Day d appears once in every month that has it.
    int days = 0;
    for (int d = 1; d <= 31; ++d) {
        // In 2025 February has 28 days, so 29 and 30 occur in 11 months and 31 in 7: 28 × 12 + 2 ×
        // 11 + 7 = 365.
        const int months = d <= 28 ? 12 : d <= 30 ? 11 : 7;
        // Whole texts are counted, so a month name such as 12月 adds nothing to day 12. A number
        // that was not drawn reads as 0, because the map creates missing entries with that value.
        EXPECT_EQ(texts[QString::number(d)], months) << "day " << d;
        days += texts[QString::number(d)];
    }
    EXPECT_EQ(days, 365);
    // The single-digit months here are written with full-width digits, 12 with ordinary ones; the
    // strings must match exactly.
    for (const char* month : {"１月", "６月", "７月", "12月"})
        EXPECT_EQ(texts[QString::fromUtf8(month)], 1) << month;
}

} // namespace

/*
 * Runs the export tool's dates and calendar commands and checks how they take in own dates, either
 * from an iCalendar file or from a dates file. Each test passes arguments to RunTool and judges
 * the exit code, the two output streams and, for pages, the written file. Dates lists are compared
 * as text with stored or freshly computed lines. Pages are compared byte for byte with a recording
 * made in the test itself, or converted to SVG by a second EMF reader and searched for texts and
 * colours. Tests that need an outside reader skip when it cannot be used.
 */
#include "calendar/CalendarSettings.h"
#include "calendar/Holidays.h"
#include "platform/Metafile.h"
#include "support/EmfCheck.h"
#include "support/Fixtures.h"
#include "support/OtherReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "RunTool.h"

#include <map>
#include <set>

namespace {

// The name is relative to the dates folder of the fixtures. Tests use the result both as an
// argument and inside the expected message, so the tool has to report the path exactly as it was
// given.
QString Fixture(const char* name)
{
    return QString::fromStdString(FixturePath(std::string("dates/") + name));
}

// EXPECT is used because ASSERT cannot return from a function with a result. If the file does not
// open, the failure is recorded and an empty text goes back to the caller.
QString ReadText(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Each test gets its own instance, so its folder starts empty and is removed with it. The holidays
// are loaded because some tests draw calendars in this process to compare with the tool's. A
// failed ASSERT in SetUp keeps the test body from running.
class ExportOwnDates : public testing::Test
{
protected:
    void SetUp() override
    {
        HolidayList.LoadBuiltIn();
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

// The lines a second iCalendar reader gives for the fixture: stored, and when
// python-icalendar is installed also computed afresh.
TEST_F(ExportOwnDates, DatesOfAnExportedCalendarAreThoseOfASecondReader)
{
    const ToolRun run = RunTool({"dates", "--ics", Fixture("exported.ics"), "--year", "2027"});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // Exit code 0 is not enough: a warning on the error stream fails the test as well.
    EXPECT_EQ(run.errors, QString());
    EXPECT_EQ(run.output, ReadText(Fixture("exported-2027.txt")));

    QProcess reader;
    reader.start("/usr/bin/python3",
                 {QString::fromStdString(FixturePath("../tools/ics_reference.py")),
                  Fixture("exported.ics"), "2027"});
    // A reader that cannot start, needs more than 60 seconds or exits with another code than 0
    // leads to a skip. The comparison with the stored lines stands before this point, so it counts
    // on every machine.
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        GTEST_SKIP() << "python3 with icalendar and dateutil is not installed";
    EXPECT_EQ(run.output, QString::fromUtf8(reader.readAllStandardOutput()));
}

TEST_F(ExportOwnDates, ABrokenCalendarFailsWithOneLineAndWritesNothing)
{
    // One path serves all the runs below. It must still be absent after each of them, so a file
    // left by one run would also fail the later checks.
    const QString out = dir.filePath("calendar.pdf");
    for (const char* name : {"truncated.ics", "not-ical.ics"}) {
        SCOPED_TRACE(name);
        // The same broken file goes through both commands: the one that lists dates and the one
        // that draws a page.
        for (const QStringList& args :
             {QStringList{"dates", "--ics", Fixture(name), "--year", "2027"},
              QStringList{"calendar", "--ics", Fixture(name), out}}) {
            const ToolRun run = RunTool(args);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.errors.count('\n'), 1) << run.errors.toStdString();
            EXPECT_TRUE(run.errors.contains(Fixture(name))) << run.errors.toStdString();
            EXPECT_TRUE(run.errors.contains(QStringLiteral("line "))) << run.errors.toStdString();
            EXPECT_EQ(run.output, QString());
            EXPECT_FALSE(QFileInfo::exists(out));
        }
    }
    const QString badDates = dir.filePath("dates.txt");
    QFile file(badDates);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("2027-06-01\t予定\t創立記念日\n2027-13-01\t休業日\tx\n");
    file.close();
    const ToolRun run = RunTool({"calendar", "--dates", badDates, out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "cardcal-export: cannot read \"" + badDates +
                              "\": line 2: the date is not YYYY-MM-DD or YYYY-MM-DD..YYYY-MM-DD\n");
    EXPECT_FALSE(QFileInfo::exists(out));
}

// What dates --ics writes, dates --dates reads back to the same lines, for every
// calendar of the tests that imports.
TEST_F(ExportOwnDates, TheImportsListIsADatesFile)
{
    const QDir fixtures(QString::fromStdString(FixturePath("dates")));
    int imported = 0;
    for (const QString& name : fixtures.entryList({"*.ics"}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        const ToolRun run = RunTool({"dates", "--ics", fixtures.filePath(name), "--year", "2027"});
        // The tool's own exit code decides which fixtures count as importable, so a new .ics file
        // joins the test without a list to maintain.
        if (run.exitCode != 0)
            continue; // the broken ones
        const QString list = dir.filePath("dates.txt");
        QFile file(list);
        // WriteOnly empties the file on opening, so nothing of the previous calendar's list
        // remains in it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(run.output.toUtf8());
        file.close();
        const ToolRun back = RunTool({"dates", "--dates", list, "--year", "2027"});
        EXPECT_EQ(back.exitCode, 0) << back.errors.toStdString();
        EXPECT_EQ(back.output, run.output);
        ++imported;
    }
    // Without this lower bound the test would pass even if every import failed and the loop
    // skipped each file.
    EXPECT_GE(imported, 3);
}

// Values that are no date, names a save cannot keep: one line naming the file,
// the line and the value, exit 1, nothing written.
TEST_F(ExportOwnDates, AValueThatIsNoDateFailsWithOneLine)
{
    struct Case
    {
        // The option selects the reader, and reason is the part of the message after the quoted
        // file name.
        const char* option;
        const char* fixture;
        const char* reason;
    };
    // In 20274310T220000 the month digits are 43, and in 20271301 they are 13, so a value with a
    // time and an all-day value are both covered.
    const Case cases[] = {
        {"--ics", "month-43.ics",
         "line 6: Invalid date in event \"bad\" (DTSTART 20274310T220000); nothing was imported"},
        {"--ics", "all-day-month-13.ics",
         "line 6: Invalid date in event \"bad\" (DTSTART 20271301); nothing was imported"},
        {"--dates", "name-cr.txt", "line 1: the name holds a control character"},
        {"--dates", "name-nul.txt", "line 1: the name holds a control character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const ToolRun run = RunTool({"dates", c.option, Fixture(c.fixture), "--year", "2027"});
        EXPECT_EQ(run.exitCode, 1);
        // The whole error text is compared, including the final line break, so a second line or a
        // changed prefix fails too.
        EXPECT_EQ(run.errors, "cardcal-export: cannot read \"" + Fixture(c.fixture) +
                                  "\": " + QString::fromUtf8(c.reason) + "\n");
        EXPECT_EQ(run.output, QString());
    }
}

// A wrong argument gives exit code 2, while a file that cannot be read gives 1 in the tests above.
TEST_F(ExportOwnDates, WrongValuesAreUsageErrors)
{
    struct Case
    {
        QStringList args;
        const char* message;
    };
    // The colour cases fail for different reasons: 12345 has five digits instead of six, and
    // 00800G has six characters but G is not a hexadecimal digit.
    const Case cases[] = {
        {{"calendar", "--week-start", "tue", "a.emf"}, "sun or mon, not \"tue\""},
        {{"calendar", "--first-month", "13", "a.emf"}, "1 to 12, not \"13\""},
        {{"calendar", "--first-month", "x", "a.emf"}, "1 to 12, not \"x\""},
        {{"calendar", "--ics-kind", "holiday", "a.emf"}, "event or dayoff, not \"holiday\""},
        {{"dates", "--year", "2027"}, "needs --ics FILE or --dates FILE"},
        {{"dates", "--ics", "a.ics"}, "needs --year"},
        {{"dates", "--ics"}, "--ics needs a value"},
        {{"calendar", "--dayoff-color", "red", "a.emf"}, "RRGGBB (FF0000 is red), not \"red\""},
        {{"calendar", "--event-color", "12345", "a.emf"}, "RRGGBB (FF0000 is red), not \"12345\""},
        {{"calendar", "--event-color", "00800G", "a.emf"}, "not \"00800G\""},
        {{"calendar", "--event-mark", "star", "a.emf"},
         "dot, circle, underline, triangle, not \"star\""},
        {{"calendar", "a.emf", "--dayoff-color"}, "--dayoff-color needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run = RunTool(c.args, CARDCAL_EXPORT_TOOL, dir.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.errors.contains(c.message)) << run.errors.toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// The page is the one the calendar layer records for the same settings and dates.
TEST_F(ExportOwnDates, CalendarWithDatesIsThePageRecording)
{
    // The two true values belong to a run without --no-fiscal and --no-weeknum. The office page
    // below sets both to false and passes both options, so settings and arguments must be changed
    // together.
    TCalendarSettings settings{2027, 1, true, true};
    settings.WeekStart = TWeekStart::Monday;
    settings.FirstMonth = 4;
    const TMyCalendar mondays = MakeCalendar(settings, QDate::currentDate());
    const QString out = dir.filePath("mondays.emf");
    ToolRun run =
        RunTool({"calendar", "--year", "2027", "--week-start", "mon", "--first-month", "4", out});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(BytesOf(TEnhMetaFile::LoadFromFile(out.toStdString())),
              BytesOf(mondays.MakeMetafile({})));

    // Assigning a new object also drops the Monday start and the April first month set above,
    // which the next command line does not ask for.
    settings = TCalendarSettings{2027, 1, false, false};
    TOwnDates dates = LoadOwnDates(FixturePath("dates/company.txt"));
    const TMyCalendar office = MakeCalendar(settings, QDate::currentDate(), dates);
    const QString officeOut = dir.filePath("office.emf");
    run = RunTool({"calendar", "--year", "2027", "--no-fiscal", "--no-weeknum", "--dates",
                   Fixture("company.txt"), officeOut});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(BytesOf(TEnhMetaFile::LoadFromFile(officeOut.toStdString())),
              BytesOf(office.MakeMetafile({})));

    // Colours read as RRGGBB: 800080 purple, 0000FF blue.
    for (const TEventMarkName& mark : kEventMarkNames) {
        // Every mark in the table is tried by its key, so one added there is tested without a
        // change here.
        SCOPED_TRACE(mark.Key);
        // 800080 reads the same with red and blue exchanged, so only the blue event colour can
        // reveal a wrong byte order. Its argument also covers the leading # and small letters.
        settings.DayOffColor = 0x800080;
        settings.EventColor = clBlue;
        settings.EventMark = mark.Mark;
        const TMyCalendar marked = MakeCalendar(settings, QDate::currentDate(), dates);
        run = RunTool({"calendar", "--year", "2027", "--no-fiscal", "--no-weeknum", "--dates",
                       Fixture("company.txt"), "--dayoff-color", "800080", "--event-color",
                       "#0000ff", "--event-mark", mark.Key, officeOut});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(BytesOf(TEnhMetaFile::LoadFromFile(officeOut.toStdString())),
                  BytesOf(marked.MakeMetafile({})));
    }
}

// The texts of an EMF as another reader sees them (its SVG), each with its colour.
std::multimap<QString, QString> ColouredTexts(const QString& svg)
{
    // A multimap is needed because the same text occurs many times on a page: "1" stands in every
    // month. The key is the text and the value its colour, in capitals so that #ff0000 and #FF0000
    // compare equal.
    std::multimap<QString, QString> texts;
    const QRegularExpression text(
        R"re(<text[^>]* fill="([^"]*)"[^>]*>\s*<!\[CDATA\[(.*?)\]\]>\s*</text>)re");
    for (auto it = text.globalMatch(svg); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        texts.emplace(match.captured(2), match.captured(1).toUpper());
    }
    return texts;
}

// Counts how often exactly this text is drawn in red, over the whole page and not for one month.
int RedCount(const std::multimap<QString, QString>& texts, const QString& text)
{
    int count = 0;
    for (auto [it, end] = texts.equal_range(text); it != end; ++it)
        count += it->second == "#FF0000";
    return count;
}

// The office's dates file makes 2 January (a Saturday), 13 August (a Friday), 14
// August (a Saturday) and 16 August (a Monday) red, which were not, and the legend
// holds the names, as another EMF reader reads the file.
TEST_F(ExportOwnDates, AnotherReaderSeesRedDaysOffAndTheLegend)
{
    const QStringList common{"calendar", "--year", "2027", "--no-fiscal", "--no-weeknum"};
    const QString plain = dir.filePath("plain.emf");
    const QString office = dir.filePath("office.emf");
    ASSERT_EQ(RunTool(common + QStringList{plain}).exitCode, 0);
    ASSERT_EQ(RunTool(common + QStringList{"--dates", Fixture("company.txt"), office}).exitCode, 0);
    const OtherReading plainRead = ReadInOtherReader(plain);
    SKIP_WITHOUT_OTHER_READER(plainRead);
    const auto before = ColouredTexts(plainRead.svg);
    const auto after = ColouredTexts(ReadInOtherReader(office).svg);
    for (int day = 1; day <= 31; ++day) {
        const QString text = QString::number(day);
        // Counts are compared with the plain page because Sundays and holidays are red already.
        // For "16" one more red text is expected, for 16 August; "15" gains none, since 15 August
        // 2027 is a Sunday.
        const int added = day == 2 || day == 13 || day == 14 || day == 16 ? 1 : 0;
        EXPECT_EQ(RedCount(after, text), RedCount(before, text) + added) << day;
    }
    // Searches for a part of a text, because a legend entry holds its dates in front of the name.
    const auto legendHas = [&](const char* part) {
        for (const auto& [text, colour] : after)
            if (text.contains(QString::fromUtf8(part)))
                return true;
        return false;
    };
    EXPECT_TRUE(legendHas("創立記念日"));
    EXPECT_TRUE(legendHas("夏季休業"));
    EXPECT_TRUE(legendHas("年末年始休業"));
    EXPECT_TRUE(legendHas("8/13〜8/16 夏季休業"));
}

// The page drawn with an exported calendar lists its dates (the lines of the
// second reader, exported-2027.txt) in the legend, as another EMF reader reads it:
// the weekly meeting, cancelled once, as one entry with its rule.
TEST_F(ExportOwnDates, AnotherReaderSeesTheImportedNamesInTheLegend)
{
    const QString out = dir.filePath("imported.emf");
    const ToolRun run = RunTool(
        {"calendar", "--year", "2027", "--no-fiscal", "--ics", Fixture("exported.ics"), out});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const OtherReading other = ReadInOtherReader(out);
    SKIP_WITHOUT_OTHER_READER(other);
    std::set<QString> texts;
    for (const auto& [text, colour] : ColouredTexts(other.svg))
        texts.insert(text);
    // Here the whole text must match. The meeting's entry spans the Tuesdays 5 to 26 January and
    // names the cancelled 12th, leaving the 5th, 19th and 26th.
    for (const char* entry :
         {"1/1 年越しの集まり", "1/5〜1/26 毎週火曜 定例会議（1/12 を除く）",
          "3/11 NY支社と電話会議", "3/12 山田さん誕生日", "6/1 創立記念日", "8/13〜8/15 夏季休業"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(entry))) << entry;
    // The meeting must not appear a second time as an entry for its first date alone.
    EXPECT_FALSE(texts.contains(QStringLiteral("1/5 定例会議")));
}

// The chosen colours and mark as another reader sees them: the days off 1 to 3
// January and 13 to 16 August in purple and nothing else, and the event's ring
// on 1 June in teal, filled as one outline, with those of the legend's key and
// entry.
TEST_F(ExportOwnDates, AnotherReaderSeesTheChosenColoursAndMark)
{
    const QString out = dir.filePath("office.emf");
    const ToolRun run = RunTool({"calendar", "--year", "2027", "--no-fiscal", "--no-weeknum",
                                 "--dates", Fixture("company.txt"), "--dayoff-color", "800080",
                                 "--event-color", "008080", "--event-mark", "circle", out});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const OtherReading other = ReadInOtherReader(out);
    SKIP_WITHOUT_OTHER_READER(other);
    // A multiset keeps repeats, so a purple "1" in a second month would make the comparison fail,
    // as would any legend text in purple.
    std::multiset<QString> purple;
    for (const auto& [text, colour] : ColouredTexts(other.svg))
        if (colour == "#800080")
            purple.insert(text);
    EXPECT_EQ(purple, (std::multiset<QString>{"1", "2", "3", "13", "14", "15", "16"}));
    const QString& svg = other.svg;
    EXPECT_EQ(svg.count(QRegularExpression(R"re(<path [^>]*fill="#008080")re")), 3);
}

} // namespace

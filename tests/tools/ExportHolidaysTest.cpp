/*
 * Checks the holidays command against a table of published days, and the colours of the exported
 * calendar page against the same table. The command's output, one date and name per line with a
 * tab between, is parsed into a map by year. The fixture points the configuration folder into a
 * temporary one, so the tool sees a user's holiday file only when a test puts it there. For the
 * colours, the exported EMF is replayed into a logging device and its texts are matched to dates.
 */
#include "calendar/CalendarPage.h"
#include "calendar/PublishedHolidays.h"
#include "platform/EmfPlayer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "RunTool.h"

#include <map>
#include <set>

namespace {

ToolRun RunHolidays(const QStringList& args, const QString& program = CARDCAL_EXPORT_TOOL)
{
    return RunTool(QStringList{"holidays"} + args, program);
}

// Does not create missing folders: the caller must make the path first, or the result is false.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The listed days by year, as the fixture of published days holds them.
std::map<int, std::vector<PublishedHoliday>> ListedHolidays(const QString& output)
{
    std::map<int, std::vector<PublishedHoliday>> years;
    // Skipping empty parts drops the piece after the final line break.
    for (const QString& line : output.split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split('\t');
        EXPECT_EQ(fields.size(), 2) << line.toStdString();
        // value() gives an empty string for a missing field, so a malformed line is reported as a
        // test failure instead of reading past the list. Parsing then goes on, with an invalid
        // date filed under year 0.
        const QDate date = QDate::fromString(fields.value(0), Qt::ISODate);
        EXPECT_TRUE(date.isValid()) << line.toStdString();
        years[date.year()].push_back({date, fields.value(1).toStdString()});
    }
    return years;
}

// Points the tool's configuration folder somewhere else while it lives.
class ScopedConfigHome
{
public:
    // The old value is saved in the initializer list, before the body overwrites the variable.
    explicit ScopedConfigHome(const QString& path) : old_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", path.toUtf8());
    }
    ~ScopedConfigHome() { qputenv("XDG_CONFIG_HOME", old_); }
    // A copy would put the old value back a second time, perhaps while another object still relies
    // on its own.
    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

private:
    QByteArray old_;
};

class ExportHolidays : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // No Holidays.txt of another test in the way.
        config = std::make_unique<ScopedConfigHome>(dir.filePath("config"));
    }

    QTemporaryDir dir;
    // Created in SetUp because its path depends on dir. Being declared after dir, it is destroyed
    // first, so the environment is restored before the folder is removed.
    std::unique_ptr<ScopedConfigHome> config;
};

TEST_F(ExportHolidays, ListsThePublishedDaysInDateOrder)
{
    // The listing runs to 2027, but the total below stops at 2026. The table's own years are
    // compared in full at the end.
    const ToolRun result = RunHolidays({"--year", "1955", "--to", "2027"});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    auto listed = ListedHolidays(result.output);

    size_t count = 0;
    // A default QDate is invalid and sorts before every valid date, so the first comparison holds.
    QDate previous;
    for (int year = 1955; year <= 2026; ++year) {
        count += listed[year].size();
        for (const PublishedHoliday& day : listed[year]) {
            // Strictly less, so a day listed twice fails as well as one out of order, also across
            // the turn of a year.
            EXPECT_LT(previous, day.date);
            previous = day.date;
        }
    }
    EXPECT_EQ(count, 1050u);
    for (const auto& [year, days] : PublishedHolidays())
        EXPECT_EQ(listed[year], days) << year;
}

TEST_F(ExportHolidays, OneYearAndFileRules)
{
    const QString rules = dir.filePath("rules.txt");
    // The file names only 3 and 5 May. The expected list adds 4 May, the day between two holidays,
    // and both equinox days, which need no rule in the file. The CRLF line ends must not leave a
    // carriage return in the names.
    ASSERT_TRUE(WriteFile(rules, "憲法記念日=5月3日\r\nこどもの日=5月5日\r\n"));
    const ToolRun result = RunHolidays({"--holidays", rules, "--year", "2028"});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_EQ(result.output, QString::fromUtf8("2028-03-20\t春分の日\n"
                                               "2028-05-03\t憲法記念日\n"
                                               "2028-05-04\t休日\n"
                                               "2028-05-05\tこどもの日\n"
                                               "2028-09-22\t秋分の日\n"));
}

// The user's configuration folder first, then beside the program, as the window.
TEST_F(ExportHolidays, ReadsTheUsersFileFirstThenTheOneBesideTheProgram)
{
    QTemporaryDir programDir;
    const QString tool = programDir.filePath("cardcal-export");
    ASSERT_TRUE(CopyToolInto(programDir.path()));
    ASSERT_TRUE(WriteFile(programDir.filePath("Holidays.txt"), "beside=6月10日\n"));
    const QString users = dir.filePath("config/cardcal/Holidays.txt");
    const QStringList args{"--year", "2030"};
    // The tool lists the two equinox days whatever file it reads. Their names share the ending
    // filtered out here, so only days that come from the file remain.
    const auto namedDays = [](const ToolRun& run) {
        QStringList named;
        for (const QString& line : run.output.split('\n', Qt::SkipEmptyParts))
            if (!line.contains(QString::fromUtf8("分の日")))
                named << line;
        return named;
    };

    // The configuration folder is still empty, so the file beside the program is used.
    ToolRun result = RunHolidays(args, tool);
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_EQ(namedDays(result), QStringList{"2030-06-10\tbeside"});

    ASSERT_TRUE(QDir().mkpath(QFileInfo(users).path()));
    ASSERT_TRUE(WriteFile(users, "users=7月10日\n"));
    // Both files exist now. Only the user's day may appear: the files are not merged.
    result = RunHolidays(args, tool);
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_EQ(namedDays(result), QStringList{"2030-07-10\tusers"});

    // An unreadable file of the user's is an error, not a reason to take another.
    ASSERT_TRUE(QFile::remove(users));
    // A folder in the file's place exists but can't be read as a file. The readable file beside
    // the program is still there, so a tool that wrongly fell back to it would exit with 0.
    ASSERT_TRUE(QDir().mkdir(users));
    result = RunHolidays(args, tool);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.errors.contains(users)) << result.errors.toStdString();
    EXPECT_TRUE(result.output.isEmpty());
}

TEST_F(ExportHolidays, WrongUsageExitsWithTwoAndNamesTheProblem)
{
    struct Case
    {
        QStringList args;
        const char* message;
    };
    // The year limits are tried from both sides, 1899 and 2100, and a range that ends before it
    // begins is refused, not listed as empty.
    const Case cases[] = {
        {{}, "needs --year"},
        {{"--to", "2020"}, "needs --year"},
        {{"--year"}, "--year needs a value"},
        {{"--year", "1899"}, "--year needs a year from 1900 to 2099, not \"1899\""},
        {{"--year", "2020", "--to", "2100"}, "--to needs a year from 1900 to 2099"},
        {{"--year", "2020", "--to", "2019"}, "--to 2019 lies before --year 2020"},
        {{"--year", "2020", "--holidays"}, "--holidays needs a value"},
        {{"--year", "2020", "out.txt"}, "holidays does not take out.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun result = RunHolidays(c.args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.errors.contains(c.message)) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains("cardcal-export holidays --year Y"));
        // Nothing may reach standard output on an error, so a reader of the list never takes a
        // message for a day.
        EXPECT_TRUE(result.output.isEmpty());
    }
}

TEST_F(ExportHolidays, UnreadableFileFailsWithOne)
{
    const QString missing = dir.filePath("none.txt");
    const ToolRun result = RunHolidays({"--year", "2026", "--holidays", missing});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.errors.contains(missing)) << result.errors.toStdString();
    EXPECT_TRUE(result.output.isEmpty());
}

// The exported calendar page colours the published holidays red and no other day
// but Sundays; Saturdays that are no holiday are blue.
TEST_F(ExportHolidays, CalendarExportColoursExactlyThePublishedHolidays)
{
    // One set over all years, because a fiscal page crosses into the next: the one for 2026 ends
    // on 31 March 2027.
    std::set<QDate> published;
    for (const auto& [year, days] : PublishedHolidays())
        for (const PublishedHoliday& day : days)
            published.insert(day.date);

    struct Case
    {
        int year;
        bool fiscal;
    };
    for (const Case c : {Case{2019, false}, Case{2020, false}, Case{2021, false}, Case{2025, true},
                         Case{2026, true}}) {
        SCOPED_TRACE(std::to_string(c.year) + (c.fiscal ? " fiscal" : ""));
        const QString out = dir.filePath("calendar.emf");
        const ToolRun result = RunTool({"calendar", "--year", QString::number(c.year),
                                        c.fiscal ? "--fiscal" : "--no-fiscal", out});
        ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();

        LoggingDevice replayed;
        ReplayEnhMetaFile(replayed, TEnhMetaFile::LoadFromFile(out.toStdString()));
        // Must have the same year and fiscal setting as the export, since ReadPage uses it to tell
        // which date each drawn text belongs to.
        TMyCalendar calendar(c.year);
        calendar.SetJpnFiscalYear(c.fiscal);
        const DrawnPage page = ReadPage(replayed, calendar);
        const QDate first(c.year, c.fiscal ? 4 : 1, 1);
        // From the first day to the same day a year later: 365 days for 2019, 366 for the leap
        // year 2020. The check is fatal because the loop below looks only at days that were found.
        ASSERT_EQ(page.days.size(), size_t(first.daysTo(first.addYears(1))));
        int red = 0;
        for (const auto& [date, text] : page.days) {
            const bool holiday = published.contains(date) || date.dayOfWeek() == Qt::Sunday;
            // The holiday test comes first, so a holiday on a Saturday is expected in red, not
            // blue.
            const TColor expected = holiday                            ? clRed
                                    : date.dayOfWeek() == Qt::Saturday ? clBlue
                                                                       : clBlack;
            EXPECT_EQ(text.color, expected) << date.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(text.text, std::to_string(date.day()));
            red += holiday;
        }
        // A year has 52 or 53 Sundays, so more than 64 red days can't come from Sundays alone.
        // With an empty table the colour checks could still pass, but this one would fail.
        EXPECT_GT(red, 52 + 12);
    }
}

} // namespace

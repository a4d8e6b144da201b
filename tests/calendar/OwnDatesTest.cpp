/*
 * Checks how a list of dated entries is parsed from text, written back and narrowed to a range of
 * days. A hand-written list says what the fixture files hold, and what loading and saving give is
 * compared with it. Bad input must throw an error that carries the line number and the sort of
 * problem. Tests that save do so in a temporary folder that is removed with its object.
 */
#include "calendar/OwnDates.h"

#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QDate D(int year, int month, int day)
{
    return QDate(year, month, day);
}

std::string ReadFixture(const std::string& name)
{
    // EXPECT rather than ASSERT, which cannot be used in a function returning a value; a file that
    // does not open gives an empty string. Text mode is not asked for, so carriage returns come
    // through unchanged.
    QFile file(QString::fromStdString(FixturePath(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().toStdString();
}

// The office's year: the three lines of tests/fixtures/dates/company.txt, by hand.
const TOwnDates kCompanyDates = {
    {D(2026, 12, 29), D(2027, 1, 3), TDateKind::DayOff, "年末年始休業"},
    {D(2027, 6, 1), D(2027, 6, 1), TDateKind::Event, "創立記念日"},
    {D(2027, 8, 13), D(2027, 8, 16), TDateKind::DayOff, "夏季休業"},
};

TEST(OwnDates, ReadsTheFileInUtf8AndShiftJis)
{
    EXPECT_EQ(LoadOwnDates(FixturePath("dates/company.txt")), kCompanyDates);
    // The call names no encoding, so the loader has to tell the two apart by the bytes.
    EXPECT_EQ(LoadOwnDates(FixturePath("dates/company-sjis.txt")), kCompanyDates);
    // Windows line ends and a byte order mark, as Notepad writes.
    std::string windows = "\xEF\xBB\xBF";
    for (const TOwnDate& date : kCompanyDates)
        windows += OwnDateLine(date) + "\r\n";
    EXPECT_EQ(ParseOwnDates(windows), kCompanyDates);
}

TEST(OwnDates, WritesWhatItReads)
{
    const std::string text = OwnDatesText(kCompanyDates);
    EXPECT_EQ(text, "2026-12-29..2027-01-03\t休業日\t年末年始休業\n"
                    "2027-06-01\t予定\t創立記念日\n"
                    "2027-08-13..2027-08-16\t休業日\t夏季休業\n");
    // The fixture less its comment line is the same text.
    const std::string fixture = ReadFixture("dates/company.txt");
    EXPECT_EQ(fixture.substr(fixture.find('\n') + 1), text);

    QTemporaryDir dir;
    const std::string fileName = QDir(dir.path()).filePath("dates.txt").toStdString();
    SaveOwnDates(fileName, kCompanyDates);
    EXPECT_EQ(LoadOwnDates(fileName), kCompanyDates);
}

TEST(OwnDates, ALineThatIsNotADateIsReportedByNumber)
{
    struct Case
    {
        std::string contents;
        // Counted from 1 with blank and comment lines included: the second case has one of each
        // before its bad line, which is 3.
        size_t line;
        TDatesProblem problem;
    };
    // Spans count both end days: 2027-01-01 to 2028-01-02 is 365 + 2 = 367 and refused, while the
    // 366 days of 2028 are accepted below. A wrong number of tabs is a problem of shape, but
    // nothing after ".." is a bad date.
    const Case cases[] = {
        {"2027-06-01\t予定\n", 1, TDatesProblem::Shape},
        {"\n# comment\n2027-06-01 予定 創立記念日\n", 3, TDatesProblem::Shape},
        {"2027-6-1\t予定\tx\n", 1, TDatesProblem::Date},
        {"2027-02-29\t予定\tx\n", 1, TDatesProblem::Date}, // not a leap year
        {"2027-06-01..\t予定\tx\n", 1, TDatesProblem::Date},
        {"２０２７-06-01\t予定\tx\n", 1, TDatesProblem::Date},
        {"2027-06-02..2027-06-01\t予定\tx\n", 1, TDatesProblem::Span},
        {"2027-01-01..2028-01-02\t休業日\tx\n", 1, TDatesProblem::Span}, // 367 days
        {"2027-06-01\t祝日\tx\n", 1, TDatesProblem::Kind},
        {"2027-06-01\t予定\tx\n2027-06-02\t予定\ta\tb\n", 2, TDatesProblem::Shape},
        {"2027-06-01\t予定\tx\n\xFF\xFF\n", 2, TDatesProblem::Encoding},
        // A name the next save could not keep as it is.
        {ReadFixture("dates/name-cr.txt"), 1, TDatesProblem::Name},
        {ReadFixture("dates/name-nul.txt"), 1, TDatesProblem::Name},
        {"2027-06-01\t予定\tx\x01y\n", 1, TDatesProblem::Name},
        {"2027-06-01\t予定\tx\x7f\n", 1, TDatesProblem::Name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        try {
            ParseOwnDates(c.contents);
            // Reached when nothing was thrown; an exception of another type leaves the loop and
            // fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const OwnDatesError& error) {
            EXPECT_EQ(error.Line, c.line);
            EXPECT_EQ(error.Problem, c.problem);
            EXPECT_NE(std::string(error.what()).find(std::to_string(c.line) + " 行目"),
                      std::string::npos)
                << error.what();
        }
    }
    // A leap day and a span of a full leap year are dates.
    EXPECT_EQ(ParseOwnDates("2028-02-29\t予定\tx\n2028-01-01..2028-12-31\t休業日\ty").size(), 2u);
}

// Whatever a name holds that a line can keep comes back exactly after a save.
TEST(OwnDates, NamesAreKeptExactly)
{
    // The names use what the format itself uses: "#", ".." and blanks at the ends. The empty name
    // still has a tab before it, unlike the refused line with a field missing.
    const TOwnDates dates = {
        {D(2027, 6, 1), D(2027, 6, 1), TDateKind::Event, " 前後に空白 "},
        {D(2027, 6, 1), D(2027, 6, 1), TDateKind::Event, "# 記号 \\ .. \"引用\""},
        {D(2027, 6, 2), D(2027, 6, 2), TDateKind::DayOff, ""},
        {D(2027, 6, 3), D(2027, 6, 3), TDateKind::Event, "全角　空白と絵文字🎌"},
    };
    QTemporaryDir dir;
    const std::string fileName = QDir(dir.path()).filePath("dates.txt").toStdString();
    SaveOwnDates(fileName, dates);
    EXPECT_EQ(LoadOwnDates(fileName), dates);
    // Control characters are what a name cannot keep: they become spaces.
    EXPECT_EQ(OwnDateName(std::string("a\tb\r\nc\0d\x1f", 9)), "a b  c d ");
}

TEST(OwnDates, AFailedSaveLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString fileName = QDir(dir.path()).filePath("dates.txt");
    SaveOwnDates(fileName.toStdString(), kCompanyDates);
    EXPECT_THROW(SaveOwnDates(QDir(dir.path()).filePath("missing/dates.txt").toStdString(), {}),
                 OwnDatesError);
    // A folder where the file should be.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    EXPECT_THROW(SaveOwnDates(QDir(dir.path()).filePath("folder").toStdString(), {}),
                 OwnDatesError);
    EXPECT_EQ(LoadOwnDates(fileName.toStdString()), kCompanyDates);
}

TEST(OwnDates, DatesWithinMonthsKeepTheirSpanInDateOrder)
{
    TOwnDates dates = kCompanyDates;
    std::swap(dates[0], dates[2]);
    dates.push_back(kCompanyDates[1]); // also in an imported calendar
    // The closing that begins in 2026 reaches into the range and comes back whole, not cut to 1
    // January. The second copy of the June day is dropped.
    const TOwnDates within = OwnDatesWithin(dates, D(2027, 1, 1), D(2027, 12, 31));
    EXPECT_EQ(within, kCompanyDates);
    // From the day after one closing to the day before the next: a limit one day too wide would
    // bring one in.
    EXPECT_EQ(OwnDatesWithin(dates, D(2027, 1, 4), D(2027, 8, 12)), TOwnDates{kCompanyDates[1]});
    EXPECT_TRUE(OwnDatesWithin(dates, D(2027, 8, 17), D(2027, 12, 28)).empty());

    // Of the same date given many times, among others of its day, the first stays.
    TOwnDates repeated;
    // Equal entries lie three apart, so comparing neighbours as given would leave copies. The
    // order within the day must stay a, b, c.
    for (int copy = 0; copy < 1000; ++copy)
        for (const char* name : {"a", "b", "c"})
            repeated.push_back({D(2027, 5, 1), D(2027, 5, 1), TDateKind::Event, name});
    repeated.push_back({D(2027, 5, 1), D(2027, 5, 1), TDateKind::DayOff, "a"});
    const TOwnDates once = OwnDatesWithin(repeated, D(2027, 1, 1), D(2027, 12, 31));
    const TOwnDates expected = {{D(2027, 5, 1), D(2027, 5, 1), TDateKind::Event, "a"},
                                {D(2027, 5, 1), D(2027, 5, 1), TDateKind::Event, "b"},
                                {D(2027, 5, 1), D(2027, 5, 1), TDateKind::Event, "c"},
                                {D(2027, 5, 1), D(2027, 5, 1), TDateKind::DayOff, "a"}};
    EXPECT_EQ(once, expected);
}

} // namespace

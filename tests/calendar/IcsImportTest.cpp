/*
 * Runs iCalendar text through the importer, from a fixture with LoadIcs or from a string built
 * here with ImportIcs, each given a first day, a last day and the kind to put on the dates.
 * Accepted calendars are compared as a list or as the text OwnDatesText makes of it; refused ones
 * must throw IcsError with the expected problem and line.
 */
#include "calendar/IcsImport.h"

#include "support/Fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A file that can't be opened fails the test but doesn't stop it: the caller goes on with an empty
// string. Without text mode the bytes arrive unchanged, line ends included.
std::string ReadFixture(const std::string& name)
{
    QFile file(QString::fromStdString(FixturePath(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().toStdString();
}

QDate D(int year, int month, int day)
{
    return QDate(year, month, day);
}

// A calendar program's export: time zones, a birthday repeating since 1990, a weekly
// meeting of four with one left out, a call at 22:00 in New York, all-day events
// and moments near midnight in UTC. The expected lines come from a second reader
// (tests/tools/ics_reference.py, python-icalendar and dateutil) and agree with the
// list worked out by hand.
TEST(IcsImport, ExportedCalendarGivesTheDatesASecondReaderGives)
{
    const TOwnDates dates = LoadIcs(FixturePath("dates/exported.ics"), D(2027, 1, 1),
                                    D(2027, 12, 31), TDateKind::Event);
    EXPECT_EQ(OwnDatesText(dates), ReadFixture("dates/exported-2027.txt"));
}

TEST(IcsImport, MonthsFromAprilAndTheKindChosen)
{
    // The window crosses New Year, so a yearly event can fall in its second part: the birthday is
    // expected on 12 March 2028.
    const TOwnDates dates = LoadIcs(FixturePath("dates/exported.ics"), D(2027, 4, 1),
                                    D(2028, 3, 31), TDateKind::DayOff);
    const TOwnDates expected = {
        {D(2027, 6, 1), D(2027, 6, 1), TDateKind::DayOff, "創立記念日"},
        {D(2027, 8, 13), D(2027, 8, 15), TDateKind::DayOff, "夏季休業"},
        // 16:00 UTC on 31 December is 1:00 on New Year's Day in Japan.
        {D(2028, 1, 1), D(2028, 1, 1), TDateKind::DayOff, "来年の仕事始め準備"},
        {D(2028, 3, 12), D(2028, 3, 12), TDateKind::DayOff, "山田さん誕生日"},
    };
    EXPECT_EQ(dates, expected);
}

std::string Calendar(const std::string& body)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + body + "END:VCALENDAR\r\n";
}

TEST(IcsImport, RepetitionsAndExceptions)
{
    // Every second Monday from 4 January 2027 until 1 March, less 1 February, one
    // moved to the Tuesday; and an extra date; and a cancelled event.
    const std::string text =
        Calendar("BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20270104\r\n"
                 "RRULE:FREQ=WEEKLY;INTERVAL=2;UNTIL=20270301\r\n"
                 "EXDATE;VALUE=DATE:20270201\r\nRDATE;VALUE=DATE:20270310\r\n"
                 "SUMMARY:隔週\r\nEND:VEVENT\r\n"
                 "BEGIN:VEVENT\r\nUID:a\r\nRECURRENCE-ID;VALUE=DATE:20270118\r\n"
                 "DTSTART;VALUE=DATE:20270119\r\nSUMMARY:隔週（火）\r\nEND:VEVENT\r\n"
                 "BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20270105\r\n"
                 "STATUS:CANCELLED\r\nSUMMARY:中止\r\nEND:VEVENT\r\n");
    const TOwnDates dates = ImportIcs(text, D(2027, 1, 1), D(2027, 12, 31), TDateKind::Event);
    // The rule gives 4 and 18 January, 1 and 15 February and 1 March, the UNTIL day included. The
    // second VEVENT shares UID a, so it replaces the 18 January repetition instead of adding to
    // it.
    EXPECT_EQ(OwnDatesText(dates), "2027-01-04\t予定\t隔週\n"
                                   "2027-01-19\t予定\t隔週（火）\n"
                                   "2027-02-15\t予定\t隔週\n"
                                   "2027-03-01\t予定\t隔週\n"
                                   "2027-03-10\t予定\t隔週\n");
}

TEST(IcsImport, ABrokenOrHostileFileNamesTheLineAndImportsNothing)
{
    struct Case
    {
        const char* name;
        // A std::string built with its length keeps the two NUL bytes of the binary case: 15 + 2 +
        // 2 = 19.
        std::string contents;
        TIcsProblem problem;
        size_t line;
    };
    const std::string event = "BEGIN:VEVENT\r\nUID:x\r\nDTSTART;VALUE=DATE:20270601\r\n";
    const Case cases[] = {
        {"truncated export", ReadFixture("dates/truncated.ics"), TIcsProblem::Truncated, 52},
        {"not iCalendar", ReadFixture("dates/not-ical.ics"), TIcsProblem::NotICalendar, 1},
        {"empty", "", TIcsProblem::NotICalendar, 0},
        {"binary", std::string("BEGIN:VCALENDAR\r\n\0\0", 19), TIcsProblem::NotICalendar, 0},
        {"line without a name", Calendar(event + "SUMMARY:x\r\nJUNK\r\nEND:VEVENT\r\n"),
         TIcsProblem::BadLine, 8},
        {"date that is not one", Calendar(event + "DTEND:2027013\r\nEND:VEVENT\r\n"),
         TIcsProblem::BadLine, 7},
        {"rule that is not one", Calendar(event + "RRULE:FREQ=SOMETIMES\r\nEND:VEVENT\r\n"),
         TIcsProblem::BadLine, 7},
        {"END of another", Calendar(event + "END:VTODO\r\n"), TIcsProblem::BadLine, 7},
        {"text after the end", Calendar("") + "BEGIN:VEVENT\r\n", TIcsProblem::BadLine, 5},
        {"every second since 1970",
         Calendar("BEGIN:VEVENT\r\nUID:s\r\nDTSTART:19700101T000000Z\r\nRRULE:FREQ=SECONDLY\r\n"
                  "END:VEVENT\r\n"),
         TIcsProblem::TooMany, 7},
        {"nesting",
         Calendar(std::string() +
                  [] {
                      std::string deep;
                      for (int i = 0; i < 40; ++i)
                          deep += "BEGIN:X-A\r\n";
                      for (int i = 0; i < 40; ++i)
                          deep += "END:X-A\r\n";
                      return deep;
                  }()),
         TIcsProblem::TooMany, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ImportIcs(c.contents, D(2027, 1, 1), D(2027, 12, 31), TDateKind::Event);
            ADD_FAILURE() << "accepted";
        } catch (const IcsError& error) {
            EXPECT_EQ(error.Problem, c.problem) << error.what();
            EXPECT_EQ(error.Line, c.line) << error.what();
        }
    }
}

} // namespace

#include "calendar/IcsImport.h"

#include "platform/TextCodes.h"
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

// An older Japanese program's export in Shift-JIS reads as the same in UTF-8.
TEST(IcsImport, ShiftJisReadsAsUtf8)
{
    const std::string utf8 = ReadFixture("dates/exported.ics");
    const std::optional<std::string> sjis = Utf8ToCp932(utf8);
    ASSERT_TRUE(sjis);
    ASSERT_NE(*sjis, utf8);
    EXPECT_EQ(ImportIcs(*sjis, D(2027, 1, 1), D(2027, 12, 31), TDateKind::Event),
              ImportIcs(utf8, D(2027, 1, 1), D(2027, 12, 31), TDateKind::Event));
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
        {"month 43 with a real end", ReadFixture("dates/month-43.ics"), TIcsProblem::BadDate, 6},
        {"all-day month 13", ReadFixture("dates/all-day-month-13.ics"), TIcsProblem::BadDate, 6},
        {"excluded day 32",
         Calendar(event + "RRULE:FREQ=DAILY\r\nEXDATE:20270132T100000\r\n"
                          "END:VEVENT\r\n"),
         TIcsProblem::BadDate, 8},
        {"extra date at hour 25", Calendar(event + "RDATE:20270105T250000\r\nEND:VEVENT\r\n"),
         TIcsProblem::BadDate, 7},
        {"rule until February 30",
         Calendar(event + "RRULE:FREQ=DAILY;UNTIL=20270230\r\nEND:VEVENT\r\n"),
         TIcsProblem::BadDate, 7},
        {"a name in neither UTF-8 nor Shift-JIS",
         ReadFixture("fuzz/IcsImportFuzz/summary-not-utf8.ics"), TIcsProblem::BadLine, 50},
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

// The message names the event and the value as written, for the window and the
// export tool alike.
TEST(IcsImport, AValueThatIsNoDateIsNamedWithItsEvent)
{
    try {
        ImportIcs(ReadFixture("dates/month-43.ics"), D(2027, 1, 1), D(2027, 12, 31),
                  TDateKind::Event);
        ADD_FAILURE() << "accepted";
    } catch (const IcsError& error) {
        EXPECT_EQ(error.Detail, "Invalid date in event \"bad\" (DTSTART 20274310T220000)");
        EXPECT_NE(std::string(error.what()).find("6 行目"), std::string::npos) << error.what();
    }
}

// Hourly, minutely and secondly rules with their day, hour, minute and second
// lists and a rule whose days never come. The expected lines are those of the
// second reader (tests/tools/ics_reference.py), each day once.
TEST(IcsImport, RulesFinerThanADayGiveTheDaysASecondReaderGives)
{
    const TOwnDates dates = LoadIcs(FixturePath("dates/finer-rules.ics"), D(2027, 1, 1),
                                    D(2027, 12, 31), TDateKind::Event);
    EXPECT_EQ(OwnDatesText(dates), ReadFixture("dates/finer-rules-2027.txt"));
}

// 30 February and 31 April never come: every frequency gives no date, at once
// (libical's own iterator looks at every second up to a far year for a rule
// finer than a day).
TEST(IcsImport, ARuleThatNeverMatchesGivesNoDates)
{
    for (const char* frequency :
         {"SECONDLY", "MINUTELY", "HOURLY", "DAILY", "WEEKLY", "MONTHLY", "YEARLY"}) {
        for (const char* days : {"BYMONTH=2;BYMONTHDAY=30", "BYMONTH=4;BYMONTHDAY=31;COUNT=3"}) {
            SCOPED_TRACE(std::string(frequency) + " " + days);
            const std::string text =
                Calendar("BEGIN:VEVENT\r\nUID:n\r\nDTSTART:20270101T100000Z\r\nRRULE:FREQ=" +
                         std::string(frequency) + ";" + days + "\r\nSUMMARY:n\r\nEND:VEVENT\r\n");
            EXPECT_TRUE(ImportIcs(text, D(2027, 1, 1), D(2027, 12, 31), TDateKind::Event).empty());
        }
    }
}

// Many EXDATEs and RDATEs on one event: each occurrence is looked up among them,
// a date excluding the whole day, a time its moment only.
TEST(IcsImport, ManyExclusionsAndExtraDates)
{
    std::string body = "BEGIN:VEVENT\r\nUID:m\r\nDTSTART:20270101T100000\r\n"
                       "RRULE:FREQ=DAILY;UNTIL=20271231T235959\r\nSUMMARY:毎日\r\n";
    // Every day but 10 March and 20 October left out, one of them by date.
    for (QDate day = D(2027, 1, 1); day <= D(2027, 12, 31); day = day.addDays(1))
        if (day != D(2027, 3, 10) && day != D(2027, 10, 20))
            body += (day.day() % 2 ? "EXDATE;VALUE=DATE:" : "EXDATE:") +
                    day.toString("yyyyMMdd").toStdString() + (day.day() % 2 ? "" : "T100000") +
                    "\r\n";
    // An exclusion at another moment of the day leaves the occurrence.
    body += "EXDATE:20271020T110000\r\n";
    for (int year = 1990; year < 2027; ++year)
        body += "RDATE:" + std::to_string(year) + "0601T100000\r\n";
    // 2 June is left out at 10:00 only (by time), 1 June as a whole (by date).
    body += "RDATE:20270602T150000\r\nRDATE:20270601T150000\r\nEND:VEVENT\r\n";
    const TOwnDates dates =
        ImportIcs(Calendar(body), D(2027, 1, 1), D(2027, 12, 31), TDateKind::Event);
    const TOwnDates expected = {
        {D(2027, 3, 10), D(2027, 3, 10), TDateKind::Event, "毎日"},
        {D(2027, 6, 2), D(2027, 6, 2), TDateKind::Event, "毎日"},
        {D(2027, 10, 20), D(2027, 10, 20), TDateKind::Event, "毎日"},
    };
    EXPECT_EQ(dates, expected);
}

// What the import writes, the dates file reads: a span longer than the file
// allows is the part of it shown, and control characters in a name are spaces.
TEST(IcsImport, WhatItGivesTheDatesFileReads)
{
    const TOwnDates long20 = LoadIcs(FixturePath("dates/twenty-years.ics"), D(2027, 4, 1),
                                     D(2028, 3, 31), TDateKind::DayOff);
    const TOwnDates clipped = {{D(2027, 4, 1), D(2028, 3, 31), TDateKind::DayOff, "long"}};
    EXPECT_EQ(long20, clipped);
    EXPECT_EQ(ParseOwnDates(OwnDatesText(long20)), long20);

    const std::string text = Calendar("BEGIN:VEVENT\r\nUID:c\r\nDTSTART;VALUE=DATE:20270601\r\n"
                                      "SUMMARY:a\\nb\x01"
                                      "c\tde\x7f\r\nEND:VEVENT\r\n");
    const TOwnDates named = ImportIcs(text, D(2027, 1, 1), D(2027, 12, 31), TDateKind::Event);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].Name, "a b c de ");
    EXPECT_EQ(ParseOwnDates(OwnDatesText(named)), named);
}

// Alarms, to-dos, descriptions and extensions are not read: the event's dates come
// from its own date lines in its time zone, whatever the rest holds. Extra and
// excluded dates beyond reason refuse the file.
TEST(IcsImport, WhatItDoesNotUseIsNotRead)
{
    const std::string zone = "BEGIN:VTIMEZONE\r\nTZID:Tokyo\r\nBEGIN:STANDARD\r\n"
                             "DTSTART:19700101T000000\r\nTZOFFSETFROM:+0900\r\n"
                             "TZOFFSETTO:+0900\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    std::string event = "BEGIN:VEVENT\r\nUID:w\r\nDTSTART;TZID=Tokyo:20270601T003000\r\n"
                        "SUMMARY:朝礼\r\nDESCRIPTION:長い説明\r\nATTENDEE:mailto:a@example.com\r\n"
                        "BEGIN:VALARM\r\nTRIGGER:not a trigger\r\nACTION:DISPLAY\r\nEND:VALARM\r\n";
    for (int i = 0; i < 1000; ++i)
        event += "X-EXTENSION-" + std::to_string(i) + ";X-P=1:" + std::to_string(i) + "\r\n";
    event += "END:VEVENT\r\nBEGIN:VTODO\r\nUID:t\r\nDTSTART:20279999\r\nEND:VTODO\r\n";
    const TOwnDates dates =
        ImportIcs(Calendar(zone + event), D(2027, 1, 1), D(2027, 12, 31), TDateKind::Event);
    // 0:30 in Tokyo's own zone is 1 June, not 31 May as in UTC.
    const TOwnDates expected = {{D(2027, 6, 1), D(2027, 6, 1), TDateKind::Event, "朝礼"}};
    EXPECT_EQ(dates, expected);

    std::string many = "RDATE;VALUE=DATE:19000101";
    for (int i = 1; i <= 200000; ++i)
        many += ",19000102";
    try {
        ImportIcs(Calendar("BEGIN:VEVENT\r\nUID:r\r\nDTSTART;VALUE=DATE:20270601\r\n" + many +
                           "\r\nEND:VEVENT\r\n"),
                  D(2027, 1, 1), D(2027, 12, 31), TDateKind::Event);
        ADD_FAILURE() << "accepted";
    } catch (const IcsError& error) {
        EXPECT_EQ(error.Problem, TIcsProblem::TooMany);
        EXPECT_EQ(error.Line, 7u);
    }
}

// A name of a megabyte, folded as calendar programs fold their lines, arrives whole.
TEST(IcsImport, AVeryLongFoldedNameArrivesWhole)
{
    std::string name;
    for (int i = 0; name.size() < 1024 * 1024; ++i)
        name += "名前" + std::to_string(i);
    std::string folded = "SUMMARY:";
    for (size_t at = 0; at < name.size(); at += 60)
        folded += (at ? "\r\n " : "") + name.substr(at, 60);
    const std::string text = Calendar("BEGIN:VEVENT\r\nUID:l\r\nDTSTART;VALUE=DATE:20270601\r\n" +
                                      folded + "\r\nEND:VEVENT\r\n");
    const TOwnDates dates = ImportIcs(text, D(2027, 1, 1), D(2027, 12, 31), TDateKind::Event);
    ASSERT_EQ(dates.size(), 1u);
    EXPECT_EQ(dates[0].Name, name);
}

} // namespace

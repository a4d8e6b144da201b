// The calendar's own inputs at a size and at twice that size: an iCalendar file with
// many extra dates, with many unrelated properties beside an hourly rule, with many
// exclusions, with a very long name, and with many rules that never match; a dates
// file of many distinct dates; the page drawn with a very long name. Each pair shows
// whether the time grows as the input does (bench/report.py prints the ratios).

#include "calendar/Calendar.h"
#include "calendar/IcsImport.h"

#include <QDate>
#include <benchmark/benchmark.h>

#include <string>

namespace {

const QDate kFirst(2027, 1, 1);
const QDate kLast(2027, 12, 31);

std::string Calendar(const std::string& body)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n" + body + "END:VCALENDAR\r\n";
}

std::string Event(const std::string& lines)
{
    return "BEGIN:VEVENT\r\nUID:e\r\n" + lines + "END:VEVENT\r\n";
}

// Two digits of a number.
std::string Two(int value)
{
    return std::string(1, char('0' + value / 10 % 10)) + char('0' + value % 10);
}

// Extra dates on days of the years before the months shown.
std::string ExtraDates(int count)
{
    std::string lines = "DTSTART:19000101T100000Z\r\nSUMMARY:extra\r\n";
    for (int i = 0; i < count; ++i)
        lines += "RDATE:" + std::to_string(1900 + i / 3000) + Two(1 + i % 12) + Two(1 + i % 28) +
                 "T100000Z\r\n";
    return Calendar(Event(lines));
}

std::string UnrelatedProperties(int count)
{
    std::string lines = "DTSTART:20270101T000000Z\r\nRRULE:FREQ=HOURLY;UNTIL=20270110T000000Z\r\n"
                        "SUMMARY:hourly\r\n";
    for (int i = 0; i < count; ++i)
        lines += "X-UNRELATED-" + std::to_string(i) + ":" + std::to_string(i) + "\r\n";
    return Calendar(Event(lines));
}

// Every six minutes for two days, and exclusions at moments of the year before.
std::string Exclusions(int count)
{
    std::string lines = "DTSTART:20270101T000000Z\r\n"
                        "RRULE:FREQ=MINUTELY;INTERVAL=6;UNTIL=20270103T000000Z\r\nSUMMARY:six\r\n";
    for (int i = 0; i < count; ++i)
        lines += "EXDATE:2026" + Two(1 + i % 12) + Two(1 + i % 28) + "T" + Two(i % 24) +
                 Two(i / 24 % 60) + "00Z\r\n";
    return Calendar(Event(lines));
}

std::string LongSummary(int bytes)
{
    return Calendar(Event(
        "DTSTART;VALUE=DATE:20270105\r\nSUMMARY:" + std::string(size_t(bytes), 'y') + "\r\n"));
}

std::string NeverMatching(int events)
{
    std::string body;
    for (int i = 0; i < events; ++i)
        body += "BEGIN:VEVENT\r\nUID:n" + std::to_string(i) +
                "\r\nDTSTART:20270101T100000Z\r\nRRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30\r\n"
                "SUMMARY:never\r\nEND:VEVENT\r\n";
    return Calendar(body);
}

void Import(benchmark::State& state, const std::string& file)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ImportIcs(file, kFirst, kLast, TDateKind::Event));
    state.counters["file_bytes"] = double(file.size());
}

void IcsExtraDates(benchmark::State& state)
{
    Import(state, ExtraDates(int(state.range(0))));
}
BENCHMARK(IcsExtraDates)->Arg(75000)->Arg(150000)->Unit(benchmark::kMillisecond);

void IcsUnrelatedProperties(benchmark::State& state)
{
    Import(state, UnrelatedProperties(int(state.range(0))));
}
BENCHMARK(IcsUnrelatedProperties)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void IcsExclusions(benchmark::State& state)
{
    Import(state, Exclusions(int(state.range(0))));
}
BENCHMARK(IcsExclusions)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void IcsLongSummary(benchmark::State& state)
{
    Import(state, LongSummary(int(state.range(0))));
}
BENCHMARK(IcsLongSummary)->Arg(4 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

void IcsNeverMatching(benchmark::State& state)
{
    Import(state, NeverMatching(int(state.range(0))));
}
BENCHMARK(IcsNeverMatching)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// Distinct dates, each over a span, read and the page recorded with them.
void DatesFileDistinct(benchmark::State& state)
{
    std::string file;
    for (int i = 0; i < int(state.range(0)); ++i)
        file += "2027-" + Two(1 + i % 12) + "-" + Two(1 + i % 28) + "..2027-12-31\t予定\t" +
                std::to_string(i) + "\n";
    for (auto _ : state) {
        TMyCalendar calendar(2027, kFirst);
        calendar.OwnDates = ParseOwnDates(file);
        benchmark::DoNotOptimize(calendar.MakeMetafile({}));
    }
    state.counters["file_bytes"] = double(file.size());
}
BENCHMARK(DatesFileDistinct)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond);

// The page recorded with one date whose name is very long: the legend cuts it.
void LegendLongName(benchmark::State& state)
{
    TMyCalendar calendar(2027, kFirst);
    calendar.OwnDates = {{QDate(2027, 3, 1), QDate(2027, 3, 1), TDateKind::Event,
                          std::string(size_t(state.range(0)), 'x')}};
    for (auto _ : state)
        benchmark::DoNotOptimize(calendar.MakeMetafile({}));
}
BENCHMARK(LegendLongName)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

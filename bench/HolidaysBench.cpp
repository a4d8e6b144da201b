// The calendar page drawn right after reading a large Holidays.txt (as the window
// does at start), against the same with the built-in rules.

#include "BenchSupport.h"

#include "calendar/Calendar.h"
#include "calendar/Holidays.h"
#include "platform/PainterDevice.h"

#include <QPainter>
#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kDrawnYear = 2025; // fiscal year 2025

// A Holidays.txt of rules with names of their own, dates and weekday rules mixed
// over every day of the year, and one-off dates in the drawn year that move each
// rule that has one to another day of its month. The one-offs follow all rules, in
// reverse order, so each one's rule stands far from it.
std::string HolidaysFile(int rules, int oneOffs)
{
    static const char* const weekdays[] = {"日", "月", "火", "水", "木", "金", "土"};
    const auto name = [](int i) { return "記念日" + std::to_string(i); };
    std::string text;
    for (int i = 0; i < rules; ++i) {
        const int month = i % 12 + 1;
        const int step = i / 12;
        text += name(i) + '=' + std::to_string(month) + "月";
        if (i % 3)
            text += std::to_string(step % 28 + 1) + "日\r\n";
        else
            text += "第" + std::to_string(step % 4 + 1) + weekdays[step / 4 % 7] + "曜日\r\n";
    }
    for (int i = oneOffs - 1; i >= 0; --i) {
        const int rule = i % rules;
        const int code = kDrawnYear * 10000 + (rule % 12 + 1) * 100 + (rule / 12 + 3) % 28 + 1;
        text += name(rule) + '=' + std::to_string(code) + "\r\n";
    }
    return text;
}

TMyCalendar DrawnCalendar()
{
    TMyCalendar calendar(kDrawnYear, QDate(kDrawnYear, 6, 1));
    calendar.Lang = 1;
    calendar.WeekNum = true;
    calendar.SetJpnFiscalYear(true);
    return calendar;
}

// load() runs before each drawing; both are timed, as at the window's start.
template <typename Load> void LoadAndDraw(benchmark::State& state, const Load& load)
{
    const TMyCalendar calendar = DrawnCalendar();
    QImage image = NewImage(kPageImageWidth, kPageImageHeight);
    for (auto _ : state) {
        load();
        QPainter painter(&image);
        PainterDevice dc(painter, PageImageCaps());
        calendar.Draw(&dc);
    }
}

void CalendarBuiltInHolidays(benchmark::State& state)
{
    LoadAndDraw(state, [] { HolidayList.LoadBuiltIn(); });
}
BENCHMARK(CalendarBuiltInHolidays)->Unit(benchmark::kMillisecond);

// Arguments: rules, one-off dates.
void CalendarHolidaysFile(benchmark::State& state)
{
    const std::string file = HolidaysFile(int(state.range(0)), int(state.range(1)));
    LoadAndDraw(state, [&] { LoadHolidaysFromBytes(file); });
    state.counters["file_bytes"] = double(file.size());
    // The file's rules fall on nearly every day of the year.
    state.counters["holidays"] = double(HolidaysOfYear(kDrawnYear)->size());
    HolidayList.LoadBuiltIn();
}
BENCHMARK(CalendarHolidaysFile)
    ->Args({10000, 0})
    ->Args({8000, 8000})
    ->Args({10000, 10000})
    ->Unit(benchmark::kMillisecond);

} // namespace

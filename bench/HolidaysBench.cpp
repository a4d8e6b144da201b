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

// A Holidays.txt of rules with names of their own, dates and weekday rules mixed,
// and one-off dates in the drawn year that move every rule with a one-off, each to
// a day of its own month; the one-offs follow all rules, in reverse order, so
// each one's rule stands far from it.
std::string HolidaysFile(int rules, int oneOffs)
{
    std::string text;
    const auto name = [](int i) { return "記念日" + std::to_string(i); };
    for (int i = 0; i < rules; ++i) {
        const int month = i % 12 + 1;
        text += name(i) + '=' + std::to_string(month) + "月" +
                (i % 3 ? std::to_string(i % 28 + 1) + "日"
                       : "第" + std::to_string(i % 4 + 1) + "月曜日") +
                "\r\n";
    }
    for (int i = oneOffs - 1; i >= 0; --i)
        text += name(i % rules) + '=' +
                std::to_string(kDrawnYear * 10000 + (i % 12 + 1) * 100 + (i * 7) % 28 + 1) + "\r\n";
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
    HolidayList.LoadBuiltIn();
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
    state.counters["holidays"] = double(HolidaysOfYear(kDrawnYear)->size());
}
BENCHMARK(CalendarHolidaysFile)
    ->Args({10000, 0})
    ->Args({8000, 8000})
    ->Args({10000, 10000})
    ->Unit(benchmark::kMillisecond);

} // namespace

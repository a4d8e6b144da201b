// The calendar page with 六曜, the solar terms and the moon: drawn for a year not
// worked out before (the almanac computed), drawn again (the almanac kept), against
// the same page without them.

#include "BenchSupport.h"

#include "calendar/Almanac.h"
#include "calendar/Calendar.h"
#include "calendar/Holidays.h"
#include "platform/PainterDevice.h"

#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

TMyCalendar AlmanacCalendar(int year, bool almanac)
{
    TMyCalendar calendar(year, QDate(year, 6, 1));
    calendar.Lang = 1;
    calendar.WeekNum = true;
    calendar.SetJpnFiscalYear(true);
    calendar.EraYear = almanac;
    calendar.Rokuyo = calendar.SolarTerms = calendar.MoonPhases = almanac;
    return calendar;
}

void DrawPage(const TMyCalendar& calendar, QImage& image)
{
    QPainter painter(&image);
    PainterDevice dc(painter, PageImageCaps());
    calendar.Draw(&dc);
}

void CalendarWithoutAlmanac(benchmark::State& state)
{
    HolidayList.LoadBuiltIn();
    const TMyCalendar calendar = AlmanacCalendar(2025, false);
    QImage image = NewImage(kPageImageWidth, kPageImageHeight);
    for (auto _ : state)
        DrawPage(calendar, image);
}
BENCHMARK(CalendarWithoutAlmanac)->Unit(benchmark::kMillisecond);

// Another year every time, so that none is kept from before.
void CalendarAlmanacNewYear(benchmark::State& state)
{
    HolidayList.LoadBuiltIn();
    QImage image = NewImage(kPageImageWidth, kPageImageHeight);
    int year = 1900;
    for (auto _ : state) {
        DrawPage(AlmanacCalendar(year, true), image);
        year = year == 2099 ? 1900 : year + 1;
    }
}
BENCHMARK(CalendarAlmanacNewYear)->Unit(benchmark::kMillisecond);

void CalendarAlmanacKept(benchmark::State& state)
{
    HolidayList.LoadBuiltIn();
    const TMyCalendar calendar = AlmanacCalendar(2025, true);
    QImage image = NewImage(kPageImageWidth, kPageImageHeight);
    DrawPage(calendar, image);
    for (auto _ : state)
        DrawPage(calendar, image);
}
BENCHMARK(CalendarAlmanacKept)->Unit(benchmark::kMillisecond);

} // namespace

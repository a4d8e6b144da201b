#pragma once

#include "calendar/Calendar.h"

#include <QDate>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

// The settings every calendar drawing reads. The calendar page keeps them in its
// controls; the export tool takes them from its command line.
struct TCalendarSettings
{
    // Outside 1900..2099 (0 for a year text that is not a number): the fiscal year
    // of today.
    int Year = 0;
    // The item index of the language list: 0 English, 1 Japanese, 2 classical.
    int Lang = 1;
    bool WeekNum = true;
    bool JpnFiscalYear = true;
    // 1..12, or 0 for the year form's own first month.
    int FirstMonth = 0;
    TWeekStart WeekStart = TWeekStart::Sunday;
    TColor DayOffColor = kDefaultDayOffColor;
    TColor EventColor = kDefaultEventColor;
    TEventMark EventMark = TEventMark::Dot;
    // The era years in the title; 六曜, the solar terms and the moon's phases in
    // the day cells (TMyCalendar).
    bool EraYear = true;
    bool Rokuyo = false;
    bool SolarTerms = false;
    bool MoonPhases = false;
    friend bool operator==(const TCalendarSettings&, const TCalendarSettings&) = default;
};

// The integer value of a year text, or notANumber when the text is not one.
int YearOfText(const QString& text, int notANumber);

// A colour as the settings and the export tool write it: six hexadecimal
// digits RRGGBB, as "FF0000" for red.
std::string RgbTextOf(TColor color);
// The colour of such a text, with or without a leading '#' and in either case;
// nothing for anything else.
std::optional<TColor> ColorOfRgbText(std::string_view text);

// The calendar drawn for these settings and own dates; today stands for the local
// date.
TMyCalendar MakeCalendar(const TCalendarSettings& settings, const QDate& today,
                         const TOwnDates& dates = {});

// Holidays.txt in directory.
QString HolidaysFileIn(const QString& directory);

// The holiday file the program reads at start: Holidays.txt in the user's
// configuration folder, or else beside the program in programDir; empty when
// neither exists. The first that exists counts, also when it cannot be read.
QString FindHolidaysFile(const QString& programDir);

// Loads a holiday file when it exists; false when there is none. One that exists
// but cannot be read raises PlatformError and leaves HolidayList as it was.
bool LoadHolidaysIfPresent(const QString& fileName);

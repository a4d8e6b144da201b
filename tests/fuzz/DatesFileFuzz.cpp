// libFuzzer target: arbitrary bytes read as a dates file, then, when they read,
// the calendar page of 2027 drawn with those dates and its legend, and the list
// written and read again as the same dates.

#include "FuzzSupport.h"

#include "calendar/Calendar.h"

#include <QDate>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TOwnDates dates;
    try {
        dates = ParseOwnDates(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const OwnDatesError&) {
        return 0; // the window names the line
    }
    // What is read is what a save writes back.
    if (ParseOwnDates(OwnDatesText(dates)) != dates)
        std::abort();
    TMyCalendar calendar(2027, QDate(2027, 1, 1));
    calendar.Lang = 1;
    calendar.OwnDates = std::move(dates);
    // Recorded, not played: the player has a target of its own.
    calendar.MakeMetafile({});
    return 0;
}

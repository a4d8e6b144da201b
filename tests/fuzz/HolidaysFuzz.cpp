// libFuzzer target: arbitrary bytes read as Holidays.txt, then the calendar page of
// the year drawn with those rules: the calendar year or, by the first byte, the
// fiscal year.

#include "FuzzSupport.h"

#include "calendar/Calendar.h"

#include <QDate>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoadHolidaysFromBytes(std::string(reinterpret_cast<const char*>(data), size));
    TMyCalendar calendar(2025, QDate(2025, 6, 1));
    calendar.Lang = 1;
    calendar.SetJpnFiscalYear(size > 0 && data[0] % 2 == 1);
    // Recorded, not played: the player has a target of its own, and the page's
    // text makes a playback slow.
    calendar.MakeMetafile({});
    HolidayList.LoadBuiltIn();
    return 0;
}

// libFuzzer target: arbitrary bytes read as Holidays.txt, then the calendar pages
// of two years drawn with those rules.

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
    for (const int year : {2025, 2024}) {
        TMyCalendar calendar(year, QDate(2025, 6, 1));
        calendar.Lang = 1;
        calendar.JpnFiscalYear = year == 2024;
        PlayOntoSmallPage(calendar.MakeMetafile({}));
    }
    HolidayList.LoadBuiltIn();
    return 0;
}

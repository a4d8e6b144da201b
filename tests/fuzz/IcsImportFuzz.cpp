// libFuzzer target: arbitrary bytes imported as an iCalendar file for the twelve
// months from April 2027 (a first byte with its low bit set: from January), then
// the dates written as a dates file, which must read back as the same dates, and
// drawn on the calendar page.

#include "FuzzSupport.h"

#include "calendar/Calendar.h"
#include "calendar/IcsImport.h"

#include <QDate>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int firstMonth = size > 0 && data[0] % 2 == 1 ? 1 : 4;
    const QDate first(2027, firstMonth, 1);
    TOwnDates dates;
    try {
        dates = ImportIcs(std::string(reinterpret_cast<const char*>(data), size), first,
                          first.addYears(1).addDays(-1), TDateKind::Event);
    } catch (const IcsError&) {
        return 0; // refused as a whole
    }
    if (ParseOwnDates(OwnDatesText(dates)) != dates)
        std::abort();
    TMyCalendar calendar(2027, first);
    calendar.FirstMonth = firstMonth;
    calendar.OwnDates = std::move(dates);
    calendar.MakeMetafile({});
    return 0;
}

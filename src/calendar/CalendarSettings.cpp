#include "calendar/CalendarSettings.h"

#include "calendar/Holidays.h"
#include "platform/ConfigFolder.h"

#include <QDir>
#include <QFileInfo>

int YearOfText(const QString& text, int notANumber)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : notANumber;
}

TMyCalendar MakeCalendar(const TCalendarSettings& settings, const QDate& today,
                         const TOwnDates& dates)
{
    TMyCalendar calendar(settings.Year, today);
    calendar.Lang = settings.Lang;
    calendar.WeekNum = settings.WeekNum;
    calendar.SetJpnFiscalYear(settings.JpnFiscalYear);
    calendar.FirstMonth = settings.FirstMonth;
    calendar.WeekStart = settings.WeekStart;
    calendar.DayOffColor = settings.DayOffColor;
    calendar.EventColor = settings.EventColor;
    calendar.OwnDates = dates;
    return calendar;
}

QString HolidaysFileIn(const QString& directory)
{
    return QDir(directory).filePath(QStringLiteral("Holidays.txt"));
}

QString FindHolidaysFile(const QString& programDir)
{
    // The user's own file first: beside an installed program nobody but the
    // administrator can write.
    for (const QString& directory : {CardcalConfigFolder(), programDir}) {
        const QString fileName = HolidaysFileIn(directory);
        if (QFileInfo::exists(fileName))
            return fileName;
    }
    return {};
}

bool LoadHolidaysIfPresent(const QString& fileName)
{
    // Anything of that name counts: a folder or an unreadable file is reported by
    // the loader rather than passed over in silence.
    if (!QFileInfo::exists(fileName))
        return false;
    LoadHolidays(fileName.toStdString());
    return true;
}

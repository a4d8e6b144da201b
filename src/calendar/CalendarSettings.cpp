/*
 * Turns year and colour texts into values, builds a calendar from the settings, and finds and
 * loads the holiday file. The two colour functions mirror each other, both swapping red and blue
 * between the written RRGGBB and GDI's order. Text that cannot be read comes back as a value the
 * caller can test. FindHolidaysFile and LoadHolidaysIfPresent go by existence alone, so an
 * unreadable file in the first folder still hides one in the second.
 */
#include "calendar/CalendarSettings.h"

#include "calendar/Holidays.h"
#include "platform/ConfigFolder.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

int YearOfText(const QString& text, int notANumber)
{
    // ok decides, not the value: toInt returns 0 both for a failed conversion and for the text
    // "0".
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : notANumber;
}

std::string RgbTextOf(TColor color)
{
    const auto rgb = static_cast<unsigned>(ColorToRGB(color)); // GDI order: 0x00BBGGRR
    // Room for six digits and the terminating null; the masks below hold each %02X to two digits.
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", rgb & 0xFFu, (rgb >> 8) & 0xFFu,
                  (rgb >> 16) & 0xFFu);
    return text;
}

std::optional<TColor> ColorOfRgbText(std::string_view text)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    if (text.size() != 6)
        return std::nullopt;
    TColor rgb = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0)
            return std::nullopt;
        // Six digits fill 24 bits: "FF8000" becomes 0xFF8000 here and 0x0080FF once red and blue
        // change places.
        rgb = rgb << 4 | digit;
    }
    // RRGGBB as read, BBGGRR as GDI keeps it.
    return TColor((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF));
}

TMyCalendar MakeCalendar(const TCalendarSettings& settings, const QDate& today,
                         const TOwnDates& dates)
{
    // The year goes in through the constructor, which puts the fiscal year of today in place of
    // one out of range.
    TMyCalendar calendar(settings.Year, today);
    calendar.Lang = settings.Lang;
    calendar.WeekNum = settings.WeekNum;
    calendar.SetJpnFiscalYear(settings.JpnFiscalYear);
    calendar.FirstMonth = settings.FirstMonth;
    calendar.WeekStart = settings.WeekStart;
    calendar.DayOffColor = settings.DayOffColor;
    calendar.EventColor = settings.EventColor;
    calendar.EventMark = settings.EventMark;
    calendar.EraYear = settings.EraYear;
    calendar.Rokuyo = settings.Rokuyo;
    calendar.SolarTerms = settings.SolarTerms;
    calendar.MoonPhases = settings.MoonPhases;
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

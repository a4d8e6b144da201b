#pragma once

#include "calendar/Almanac.h"
#include "calendar/Holidays.h"
#include "calendar/LegendEntries.h"
#include "calendar/OwnDates.h"
#include "platform/Canvas.h"
#include "platform/Metafile.h"

#include <QDate>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// The fiscal year a date lies in: its year, or the year before from January to March.
int FiscalYearOf(const QDate& date);
// The fiscal year of the local date.
int CurrentFiscalYear();

enum class TWeekStart
{
    Sunday,
    Monday,
};

// The colour of the user's days off unless chosen otherwise: the holiday red.
inline constexpr TColor kDefaultDayOffColor = clRed;
// The colour of the mark on a day with an event.
inline constexpr TColor kDefaultEventColor = 0x008000;

// How a day with an event is marked, in the event colour: a dot below the day
// number, a ring around it, a bar under it or a small triangle at its top right.
// The legend shows the same mark.
enum class TEventMark
{
    Dot,
    Circle,
    Underline,
    Triangle,
};

struct TEventMarkName
{
    TEventMark Mark;
    const char* Key;  // in the settings and on the export tool's command line
    const char* Text; // in the window
};
// Every mark, in the order the window lists them.
inline constexpr TEventMarkName kEventMarkNames[] = {
    {TEventMark::Dot, "dot", "点"},
    {TEventMark::Circle, "circle", "丸囲み"},
    {TEventMark::Underline, "underline", "下線"},
    {TEventMark::Triangle, "triangle", "三角"},
};
const TEventMarkName& EventMarkName(TEventMark mark);
// The mark of a key; nothing for a key that names none.
std::optional<TEventMark> EventMarkOfKey(std::string_view key);

// One entry of the legend's key line: a mark drawn in a page-space square, and what
// it means.
struct TLegendKey
{
    std::function<void(TCanvas&, const TRect&)> DrawMark;
    std::string Text;
};

// Twelve months of days on an A4 portrait page, laid out in 0.01 mm with y
// downwards: a 21 x 32 grid of cells, two half-year blocks side by side, each a
// run of week rows from Sunday (or Monday) to Saturday (or Sunday). The user's own
// dates colour and mark their days and are listed below the months.
class TMyCalendar
{
public:
    static constexpr int PageWidth = 21000;
    static constexpr int PageHeight = 29700;
    static constexpr int Columns = 21;
    static constexpr int Rows = 32;

    // 1 Japanese, 2 classical Japanese, anything else English.
    int32_t Lang = 0;
    bool WeekNum = false;
    // Japanese fiscal year (1 April to 31 March) instead of the calendar year.
    bool JpnFiscalYear = false;
    // The year shown; for a fiscal year, the year it begins in.
    uint16_t Year = 0;
    // The first month shown, 1..12; 0 for the year form's own (April for a fiscal
    // year, otherwise January).
    int FirstMonth = 0;
    TWeekStart WeekStart = TWeekStart::Sunday;
    TOwnDates OwnDates;
    TColor DayOffColor = kDefaultDayOffColor;
    TColor EventColor = kDefaultEventColor;
    TEventMark EventMark = TEventMark::Dot;
    // The year of the Japanese era beside the western one in the title.
    bool EraYear = false;
    // What Japanese calendars print beside the days (Almanac.h): 六曜 under every
    // day, the solar terms' names on their days, the moon's four phases beside the
    // day number. Drawn only for months the almanac covers.
    bool Rokuyo = false;
    bool SolarTerms = false;
    bool MoonPhases = false;

    // today stands for the local date; tests pass their own.
    explicit TMyCalendar(int year, const QDate& today = QDate::currentDate());

    // A year outside 1900..2099 (0 for a text that is not a number) becomes the
    // fiscal year of today.
    void SetYear(int value, const QDate& today = QDate::currentDate());
    void SetJpnFiscalYear(bool value);

    // "" for a month outside 1..12.
    static std::string GetMonthName(int month, int lang);
    // Each decimal digit as one kanji digit: 2024 -> 二〇二四.
    static std::string YearToKanji(int year);
    // The year title in the present language and year form; twelve months that
    // start in another month are named by their first and last month. With
    // EraYear the era years follow in brackets: 2027年度（令和9年度）.
    std::string GetTitle() const;
    // The title without the era years.
    std::string WesternTitle() const;
    // The month the page starts with, 1..12.
    int StartMonth() const;
    // The first day shown and the day after the last.
    QDate FirstDay() const;
    QDate EndDay() const;
    // The own dates of the months shown, in date order: what the legend lists.
    TOwnDates DatesShown() const;
    // The legend's key line for the dates shown: each mark the page uses, in order.
    std::vector<TLegendKey> LegendKeys(const TOwnDates& shown) const;

    static TRect CellRect(int column, int row);
    static TRect SpanRect(int column, int row, int columnCount, int rowCount);

    // Sets MM_HIMETRIC on dc and draws the page (y of the page negated).
    void Draw(HDC dc) const;

    // Records the page into an A4 metafile; with a file name the metafile is also
    // written to that file.
    TEnhMetaFile MakeMetafile(const std::string& fileName) const;
    // Writes the page as a metafile file. The file is replaced only once it is
    // complete; a file that cannot be created raises PlatformError before anything
    // is drawn.
    void SaveToMetafile(const std::string& fileName) const;

    // One line of text centred both ways in a page-space rectangle, not clipped.
    static void DrawCellText(TCanvas& canvas, const TRect& rect, const std::string& text);

    // Whether the page shows any of the almanac's items: one asked for, and every
    // month shown within the years the almanac covers.
    bool AlmanacShown() const;
    // The almanac's items can be drawn for the months shown.
    bool AlmanacCovered() const;

    // The column of a date within its block, 1..7 from the first day of the week.
    int ColumnOfDay(const QDate& date) const;
    // The grid row of the last week row either block uses.
    int LastWeekRow() const;

private:
    struct DayMarks; // the own dates by day
    void DrawBlock(TCanvas& canvas, const QDate& first, const QDate& end, const QDate& yearStart,
                   int baseColumn, int xEnd, const DayMarks& marks, const TAlmanac* almanac) const;
    // The box of a day's number and event mark: the cell, less the line below it
    // for the almanac's names when those are shown (CalendarAlmanac.cpp).
    static TRect NumberBox(const TRect& dayCell, bool almanacShown);
    // The almanac's items of a day around its number (CalendarAlmanac.cpp).
    void DrawAlmanacDay(TCanvas& canvas, const TRect& dayCell, const TRect& numberBox,
                        const TAlmanac& almanac, const QDate& date) const;
    // The key line's entries for the almanac's items shown (CalendarAlmanac.cpp).
    void AddAlmanacKeys(std::vector<TLegendKey>& keys) const;
    // A moon phase's mark filling a page-space box.
    static void DrawMoonMark(TCanvas& canvas, const TRect& box, int phase);
    void DrawSeparator(TCanvas& canvas, int baseColumn, int row, const TRect& dayCell,
                       bool startsOnWeekStart, int xEnd) const;
    bool IsFirstMonthOfBlock(int month) const;
    void DrawEventMark(TCanvas& canvas, const TRect& dayCell) const;
    // The key line and the entries below the months (CalendarLegend.cpp).
    void DrawLegend(TCanvas& canvas, const std::vector<TLegendKey>& keys,
                    const std::vector<TLegendEntry>& entries) const;
    // The legend's mark of a kind in a page-space square.
    void DrawKindMark(TCanvas& canvas, TDateKind kind, const TRect& square) const;
    // The mark of a kind filling a page-space box: EventMark in the event colour
    // for events, a square in the day-off colour for days off.
    void DrawMarkShape(TCanvas& canvas, TDateKind kind, const TRect& box) const;
};

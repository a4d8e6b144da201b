#pragma once

#include "calendar/Holidays.h"
#include "platform/Canvas.h"
#include "platform/Metafile.h"

#include <QDate>

#include <cstdint>
#include <string>

// The fiscal year a date lies in: its year, or the year before from January to March.
int FiscalYearOf(const QDate& date);
// The fiscal year of the local date.
int CurrentFiscalYear();

// One year of days on an A4 portrait page, laid out in 0.01 mm with y downwards:
// a 21 x 32 grid of cells, two half-year blocks side by side, each a run of week
// rows from Sunday to Saturday.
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
    // The year title in the present language and year form.
    std::string GetTitle() const;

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

private:
    void DrawBlock(TCanvas& canvas, const QDate& first, const QDate& end, const QDate& yearStart,
                   int baseColumn, int xEnd) const;
    void DrawSeparator(TCanvas& canvas, int baseColumn, int row, const TRect& dayCell,
                       bool startsOnSunday, int xEnd) const;
    bool IsFirstMonthOfBlock(int month) const;
};

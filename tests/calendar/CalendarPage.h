#pragma once

#include "calendar/Calendar.h"
#include "support/LoggingDevice.h"

#include <QDate>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// What a drawing of the calendar page put where, read back from the logged calls
// in page space (0.01 mm, y downwards).
struct DrawnText
{
    std::string text;
    int column = -1; // the grid cell that holds the text's centre
    int row = -1;
    TColor color = 0;
    int fontHeight = 0;
    friend bool operator==(const DrawnText&, const DrawnText&) = default;
};

struct DrawnPage
{
    std::vector<DrawnText> texts; // in drawing order
    // Texts in the day columns of each block, in reading order (row, then column).
    std::vector<DrawnText> blockDays[2];
    // The same paired with the dates of the year in order.
    std::map<QDate, DrawnText> days;
    std::vector<DrawnText> monthNames;
    std::vector<DrawnText> weekNumbers;
    std::vector<DrawnText> legend; // below the last week row
    std::vector<std::vector<TPoint>> polylines; // page space, y downwards
    std::vector<LoggingDevice::Call> calls;
};

// Centre of a logged text line in logical units (MM_HIMETRIC: y upwards).
inline TPoint TextCentre(const LoggingDevice::Call& call)
{
    LoggingDevice measure;
    SetMapMode(&measure, call.state.mapMode);
    measure.selectFont(call.state.font);
    int width = 0;
    for (int advance : call.dx)
        width += advance;
    const double height = measure.textMetrics().height();
    const int yDirection = call.state.mapMode == MM_HIMETRIC ? -1 : 1;
    return TPoint{call.points[0].X + width / 2,
                  static_cast<int>(call.points[0].Y + yDirection * height / 2)};
}

// The cell whose rectangle holds a page-space point, (-1, -1) outside the grid.
inline std::pair<int, int> CellAt(TPoint page)
{
    for (int row = 0; row < TMyCalendar::Rows; ++row)
        for (int column = 0; column < TMyCalendar::Columns; ++column) {
            const TRect r = TMyCalendar::CellRect(column, row);
            if (page.X >= r.Left && page.X < r.Right && page.Y >= r.Top && page.Y < r.Bottom)
                return {column, row};
        }
    return {-1, -1};
}

// Reads the calls a drawing of calendar left on dc.
inline DrawnPage ReadPage(const LoggingDevice& dc, const TMyCalendar& calendar)
{
    DrawnPage page;
    page.calls = dc.calls;
    for (const LoggingDevice::Call& call : dc.calls) {
        if (call.op == "text") {
            const TPoint centre = TextCentre(call);
            const auto [column, row] = CellAt({centre.X, -centre.Y});
            DrawnText text{call.textUtf8(), column, row, call.state.textColor,
                           call.state.font.height};
            page.texts.push_back(text);
            const int inBlock = column % 10; // 1 names, 2..8 days, 9 week numbers
            if (row > calendar.LastWeekRow())
                page.legend.push_back(text);
            else if (row >= 3 && (inBlock >= 2 && inBlock <= 8))
                page.blockDays[column / 10].push_back(text);
            else if (row >= 3 && inBlock == 1)
                page.monthNames.push_back(text);
            else if (row >= 3 && inBlock == 9)
                page.weekNumbers.push_back(text);
        } else if (call.op == "lineTo") {
            const TPoint from{call.from.X, -call.from.Y};
            const TPoint to{call.points[0].X, -call.points[0].Y};
            if (page.polylines.empty() || page.polylines.back().back() != from)
                page.polylines.push_back({from});
            page.polylines.back().push_back(to);
        }
    }
    QDate date = calendar.FirstDay();
    for (auto& block : page.blockDays) {
        std::stable_sort(block.begin(), block.end(), [](const DrawnText& a, const DrawnText& b) {
            return std::pair(a.row, a.column) < std::pair(b.row, b.column);
        });
        for (const DrawnText& text : block) {
            page.days[date] = text;
            date = date.addDays(1);
        }
    }
    return page;
}

inline DrawnPage DrawPage(const TMyCalendar& calendar)
{
    LoggingDevice dc;
    calendar.Draw(&dc);
    return ReadPage(dc, calendar);
}

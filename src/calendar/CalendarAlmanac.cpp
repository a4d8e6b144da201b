#include "calendar/Calendar.h"
#include "calendar/CalendarShapes.h"

namespace {

// In 0.01 mm: the line for 六曜 and the solar terms along the foot of a day cell,
// and their type in it.
constexpr int kNamesLineHeight = 210;
constexpr int kNamesTextHeight = 170;
// The moon's mark: its size, and its place from the cell's left edge, clear of
// the event ring around the number.
constexpr int kMoonSize = 140;
constexpr int kMoonLeft = 40;
constexpr double kMoonRingWidth = 14;

constexpr TColor kRokuyoColor = clGray;
constexpr TColor kMoonColor = clBlack;

} // namespace

TRect TMyCalendar::NumberBox(const TRect& dayCell, bool almanacShown)
{
    if (!almanacShown)
        return dayCell;
    return Rect(dayCell.Left, dayCell.Top, dayCell.Right, dayCell.Bottom - kNamesLineHeight);
}

void TMyCalendar::DrawAlmanacDay(TCanvas& canvas, const TRect& dayCell, const TRect& numberBox,
                                 const TAlmanac& almanac, const QDate& date) const
{
    const std::optional<TLunarDate> lunar = almanac.LunarDateOf(date);
    const std::string rokuyo = Rokuyo && lunar ? RokuyoName(RokuyoOf(*lunar)) : "";
    std::string term;
    for (const TAlmanacEvent& event : almanac.EventsOn(date)) {
        if (event.Kind == TAlmanacEventKind::SolarTerm && SolarTerms)
            term = AlmanacEventName(event);
        if (event.Kind == TAlmanacEventKind::MoonPhase && MoonPhases) {
            const int middle = (numberBox.Top + numberBox.Bottom) / 2;
            const int left = dayCell.Left + kMoonLeft;
            DrawMoonMark(
                canvas,
                Rect(left, middle - kMoonSize / 2, left + kMoonSize, middle + kMoonSize / 2),
                event.Index);
        }
    }

    // Side by side when a day has both, each centred in its half.
    const TRect line = Rect(dayCell.Left, numberBox.Bottom, dayCell.Right, dayCell.Bottom);
    const int middle = (line.Left + line.Right) / 2;
    canvas.Font.SetHeight(kNamesTextHeight);
    const bool both = !rokuyo.empty() && !term.empty();
    if (!rokuyo.empty()) {
        canvas.Font.Color = kRokuyoColor;
        DrawCellText(canvas, both ? Rect(line.Left, line.Top, middle, line.Bottom) : line, rokuyo);
    }
    if (!term.empty()) {
        canvas.Font.Color = EventColor;
        DrawCellText(canvas, both ? Rect(middle, line.Top, line.Right, line.Bottom) : line, term);
    }
}

void TMyCalendar::AddAlmanacKeys(std::vector<TLegendKey>& keys) const
{
    if (!AlmanacShown())
        return;
    // The names are keyed by a sample of their type in their colour.
    const auto sample = [](const char* text, TColor color) {
        return [text, color](TCanvas& canvas, const TRect& square) {
            canvas.Font.SetHeight(square.Height());
            canvas.Font.Color = color;
            DrawCellText(canvas, square, text);
        };
    };
    if (Rokuyo)
        keys.push_back({sample("六", kRokuyoColor), "六曜"});
    if (SolarTerms)
        keys.push_back({sample("節", EventColor), "二十四節気"});
    if (MoonPhases)
        for (int phase = 0; phase < 4; ++phase)
            keys.push_back({[phase](TCanvas& canvas, const TRect& square) {
                                DrawMoonMark(canvas, square, phase);
                            },
                            AlmanacEventName({TAlmanacEventKind::MoonPhase, phase, {}, 0})});
}

// ● new, ◐ first quarter (the left half dark), ○ full, ◑ last quarter.
void TMyCalendar::DrawMoonMark(TCanvas& canvas, const TRect& box, int phase)
{
    const TRect flipped = Rect(box.Left, -box.Top, box.Right, -box.Bottom);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = kMoonColor;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Color = kMoonColor;
    if (phase == 0) {
        canvas.Ellipse(flipped);
    } else {
        canvas.Polygon(RingOutline(flipped, kMoonRingWidth));
        if (phase != 2)
            canvas.Polygon(HalfEllipseOutline(flipped, phase == 1));
    }
    canvas.Brush.Style = bsClear;
}

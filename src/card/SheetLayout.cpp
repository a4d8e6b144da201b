/*
 * Describes how cards lie on a printed sheet, converts the measures to and from text, and checks a
 * layout and a print request before use. Layout measures are whole tenths of a millimetre, and
 * PlaceRect turns them into hundredths. Places are numbered from 1 in a print request and from 0
 * in PlaceRect; FirstPlace and EndPlace convert between the two. SheetPrintProblem runs
 * LayoutProblem first and checks the request only on a layout that passed.
 */
#include "card/SheetLayout.h"

#include <cstdlib>

namespace {

const char* const kDefaultStockName = "A4 10面 91×55 (余白 14/11 mm)";

// One message in both languages, picked by language.
std::string Say(TLanguage language, const std::string& japanese, const std::string& english)
{
    return language == TLanguage::Japanese ? japanese : english;
}

} // namespace

// Takes an optional minus, at least one digit and at most one decimal: "12.5" gives 125 and "-3"
// gives -30. Empty text, "+1", ".5", "1." and "1.25" are all refused.
std::optional<int32_t> ParseTenths(const std::string& text)
{
    constexpr int64_t kLimit = 10000000; // 1 km: far beyond any page, far below overflow
    const auto digit = [&](size_t i) {
        return i < text.size() && text[i] >= '0' && text[i] <= '9';
    };
    // The sign is kept apart from the number, as "-0.5" has a whole part of 0 that could not carry
    // it.
    const bool negative = text.starts_with('-');
    size_t i = negative ? 1 : 0;
    if (!digit(i))
        return std::nullopt;
    int64_t value = 0;
    // The limit is tested after every digit, so a long run of digits stops before the 64-bit value
    // can overflow. The largest result, 100000009, still fits int32_t.
    for (; digit(i); ++i)
        if ((value = value * 10 + (text[i] - '0')) > kLimit)
            return std::nullopt;
    value *= 10;
    if (i < text.size()) {
        if (text[i] != '.' || i + 2 != text.size() || !digit(i + 1))
            return std::nullopt;
        value += text[i + 1] - '0';
    }
    return int32_t(negative ? -value : value);
}

std::string Mm01Text(int64_t value)
{
    // Working on the magnitude keeps the sign of small values: -5 / 10 is 0 in integers, yet the
    // text must be "-0.5".
    const int64_t magnitude = value < 0 ? -value : value;
    return (value < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." +
           std::to_string(magnitude % 10);
}

void PageSizeOf(TPageKind kind, int32_t& width, int32_t& height)
{
    switch (kind) {
    case TPageKind::Letter:
        width = 2159;
        height = 2794;
        return;
    case TPageKind::B5:
        width = 1820;
        height = 2570;
        return;
    // Custom has no size of its own and gets that of A4, so both outputs are set for every kind.
    case TPageKind::A4:
    case TPageKind::Custom:
        break;
    }
    width = 2100;
    height = 2970;
}

const char* PageKindKey(TPageKind kind)
{
    switch (kind) {
    case TPageKind::A4:
        return "A4";
    case TPageKind::Letter:
        return "Letter";
    case TPageKind::B5:
        return "B5";
    case TPageKind::Custom:
        break;
    }
    return "custom";
}

bool PageKindFromKey(const std::string& key, TPageKind& kind)
{
    // Searching with PageKindKey keeps reading and writing in agreement. A new page kind must be
    // added to this list too, or its key will not be recognised; kind is left alone when nothing
    // matches.
    for (TPageKind k : {TPageKind::A4, TPageKind::Letter, TPageKind::B5, TPageKind::Custom}) {
        if (key == PageKindKey(k)) {
            kind = k;
            return true;
        }
    }
    return false;
}

void TSheetLayout::SetPage(TPageKind kind)
{
    Page = kind;
    // Custom keeps the present width and height, so switching to it starts from the last page
    // size.
    if (kind != TPageKind::Custom)
        PageSizeOf(kind, PageWidth, PageHeight);
}

TRect TSheetLayout::PlaceRect(int index) const
{
    // Places run left to right, then down: with 2 columns, index 3 is column 1 of row 1. Without
    // columns the first place is used, which avoids a division by zero.
    const int32_t column = Columns > 0 ? index % Columns : 0;
    const int32_t row = Columns > 0 ? index / Columns : 0;
    const int32_t left = (Left + PitchX * column) * 10;
    const int32_t top = (Top + PitchY * row) * 10;
    return TRect{left, top, left + kCardWidth01Mm * 10, top + kCardHeight01Mm * 10};
}

TSheetLayout DefaultSheetLayout()
{
    TSheetLayout layout;
    layout.Name = kDefaultStockName;
    return layout;
}

std::vector<TSheetLayout> BuiltInStocks()
{
    return {DefaultSheetLayout()};
}

bool IsBuiltInStock(const std::string& name)
{
    for (const TSheetLayout& stock : BuiltInStocks())
        if (stock.Name == name)
            return true;
    return false;
}

// Returns the first problem found, or an empty string when the layout is usable. Ranges are tested
// before the geometry, so the axis checks below can rely on at least one card each way.
std::string LayoutProblem(const TSheetLayout& layout, TLanguage language)
{
    const auto inRange = [](int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; };
    if (!inRange(layout.PageWidth, kMinPage01Mm, kMaxPage01Mm) ||
        !inRange(layout.PageHeight, kMinPage01Mm, kMaxPage01Mm))
        return Say(language, "用紙の幅と高さは 50.0～1000.0 mm にしてください。",
                   "the page must be 50.0 to 1000.0 mm wide and high");
    if (!inRange(layout.Columns, 1, kMaxGrid) || !inRange(layout.Rows, 1, kMaxGrid))
        return Say(language, "列数と行数は 1～20 にしてください。",
                   "columns and rows must be 1 to 20");
    if (layout.Left < 0 || layout.Top < 0)
        return Say(language, "名刺が用紙の左端か上端からはみ出します。",
                   "the cards leave the page at its left or top edge");
    // One axis: its names in both languages, the cards' count, pitch and size along
    // it, their first edge and the page's length.
    struct Axis
    {
        const char *across, *size, *edge, *length; // Japanese
        const char *acrossEn, *sizeEn, *edgeEn, *lengthEn;
        int32_t count, pitch, card, first, page;
    };
    const Axis axes[] = {
        {"横", "幅", "右端", "幅", "horizontal", "width", "right", "wide", layout.Columns,
         layout.PitchX, kCardWidth01Mm, layout.Left, layout.PageWidth},
        {"縦", "高さ", "下端", "高さ", "vertical", "height", "bottom", "high", layout.Rows,
         layout.PitchY, kCardHeight01Mm, layout.Top, layout.PageHeight},
    };
    // A single card has no neighbour, so its pitch is ignored; a pitch equal to the card size is
    // allowed and lets cards touch. Both axes are tested for overlap before either is tested
    // against the page.
    for (const Axis& a : axes)
        if (a.count > 1 && a.pitch < a.card)
            return Say(language,
                       std::string("名刺が") + a.across + "に重なります（" + a.across + "の間隔 " +
                           Mm01Text(a.pitch) + " mm が名刺の" + a.size + " " + Mm01Text(a.card) +
                           " mm より狭い）。",
                       std::string("the cards overlap: the ") + a.acrossEn + " pitch of " +
                           Mm01Text(a.pitch) + " mm is less than the card " + a.sizeEn + " of " +
                           Mm01Text(a.card) + " mm");
    // Overlap is ruled out by now, so the last card reaches furthest. Three cards of 910 at a
    // pitch of 910 from 140 end at 140 + 1820 + 910 = 2870, beyond a page of 2100.
    for (const Axis& a : axes) {
        // In 64 bits: a pitch typed far too large must not wrap around.
        const int64_t end = int64_t{a.first} + int64_t{a.pitch} * (a.count - 1) + a.card;
        if (end > a.page)
            return Say(
                language,
                std::string("名刺が用紙の") + a.edge + "からはみ出します（名刺の" + a.edge + " " +
                    Mm01Text(end) + " mm、用紙の" + a.length + " " + Mm01Text(a.page) + " mm）。",
                std::string("the cards leave the page: their ") + a.edgeEn + " edge lies at " +
                    Mm01Text(end) + " mm, the page is " + Mm01Text(a.page) + " mm " + a.lengthEn);
    }
    return {};
}

int TSheetPrint::FirstPlace() const
{
    return Start - 1;
}

// The end is exclusive. On a sheet of 10 places, Start 3 and Count 4 give places 2 to 5 and an end
// of 6; Count 0 runs on to 10.
int TSheetPrint::EndPlace() const
{
    const int places = Layout.PlaceCount();
    // Returning FirstPlace makes the range empty, so a loop from first to end does nothing. Start
    // is tested first and Count is compared with the places left, which avoids adding a huge Count
    // to Start.
    if (Start < 1 || Start > places || Count < 0 || Count > places - Start + 1)
        return FirstPlace(); // nothing
    return Count == 0 ? places : Start - 1 + Count;
}

std::string SheetPrintProblem(const TSheetPrint& print, TLanguage language)
{
    if (std::string problem = LayoutProblem(print.Layout, language); !problem.empty())
        return problem;
    const int places = print.Layout.PlaceCount();
    const std::string placesText = std::to_string(places);
    if (print.Start < 1 || print.Start > places)
        return Say(language, "開始位置は 1～" + placesText + " にしてください。",
                   "the start place must be 1 to " + placesText + " on this sheet");
    const std::string left = std::to_string(places - print.Start + 1);
    // These are the same bounds as in EndPlace and must change with them, or an accepted request
    // could print nothing. A count of 0 passes because EndPlace reads it as the rest of the sheet.
    if (print.Count < 0 || print.Count > places - print.Start + 1)
        return Say(language,
                   "枚数は 1～" + left + " にしてください（開始位置 " +
                       std::to_string(print.Start) + " から用紙の最後まで）。",
                   "the count must be 1 to " + left + " from place " + std::to_string(print.Start) +
                       " on this sheet");
    const TPageAdjust& a = print.Adjust;
    // Offsets are limited by size in either direction, and the limit itself is still accepted, as
    // are both ends of the scale range below.
    if (std::abs(a.OffsetX) > kMaxOffset01Mm || std::abs(a.OffsetY) > kMaxOffset01Mm)
        return Say(language, "印刷位置の補正は -10.0～10.0 mm にしてください。",
                   "the offset must be -10.0 to 10.0 mm");
    const auto scaleOk = [](int32_t s) { return s >= kMinScale && s <= kMaxScale; };
    if (!scaleOk(a.ScaleX) || !scaleOk(a.ScaleY))
        return Say(language, "倍率の補正は 95.0～105.0 % にしてください。",
                   "the scale must be 95.0 to 105.0 %");
    return {};
}

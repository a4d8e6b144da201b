/*
 * Turns the GUI library's pen, brush, font and text settings into GDI-style calls on an attached
 * device context. The canvas caches nothing about what is selected there: its properties are plain
 * fields a caller may change at any moment, so drawing calls convert and select what they need
 * just before they draw. Shapes go straight to the device after that, while text is first split,
 * cleaned, wrapped, measured and placed here, and reaches the device as single lines with their
 * advances. Measuring depends on the selected font, so the font has to be selected before any
 * width or height is asked for.
 */
#include "platform/Canvas.h"

#include "platform/Picture.h"
#include "platform/SvgGraphic.h"
#include "platform/TextLines.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <numeric>

// ToLogFont prefers a height other than 0 to the size, so a caller who wants an explicit height
// must set it after the size.
void TFont::SetSize(int size)
{
    size_ = size;
    height_ = 0;
}

LogPen ToLogPen(const TPen& pen)
{
    LogPen result;
    switch (pen.Style) {
    case psDash:
        result.style = PS_DASH;
        break;
    case psDot:
        result.style = PS_DOT;
        break;
    case psDashDot:
        result.style = PS_DASHDOT;
        break;
    case psDashDotDot:
        result.style = PS_DASHDOTDOT;
        break;
    case psInsideFrame:
        result.style = PS_INSIDEFRAME;
        break;
    case psClear:
        result.style = PS_NULL;
        break;
    default: // psSolid, and psPattern, which has no pattern set
        result.style = PS_SOLID;
        break;
    }
    // A negative width from the caller counts as 0.
    result.width = std::max(0, pen.Width);
    result.color = ColorToRGB(pen.Color);
    return result;
}

LogBrush ToLogBrush(const TBrush& brush)
{
    LogBrush result;
    result.color = ColorToRGB(brush.Color);
    if (brush.Style == bsSolid) {
        result.style = BS_SOLID;
    } else if (brush.Style == bsClear) {
        result.style = BS_NULL;
    } else {
        result.style = BS_HATCHED;
        // Relies on both number series running in the same order without gaps: bsHorizontal is 2,
        // so bsCross, 6, gives hatch 4.
        result.hatch = brush.Style - bsHorizontal; // HS_HORIZONTAL ... HS_DIAGCROSS
    }
    return result;
}

// An explicit height passes through with its sign. Otherwise the size in points becomes a negative
// height, which means character height: 12 points give -16, and 10 points give 13.33, rounded to
// -13.
LogFont ToLogFont(const TFont& font)
{
    LogFont result;
    // Size follows the GUI library's screen font resolution of 96 pixels per inch.
    result.height = font.Height() != 0 ? font.Height()
                                       : -static_cast<int>(std::lround(font.Size() * 96.0 / 72.0));
    result.weight = (font.Style & fsBold) ? FW_BOLD : FW_NORMAL;
    result.italic = font.Style & fsItalic;
    result.underline = font.Style & fsUnderline;
    result.strikeOut = font.Style & fsStrikeOut;
    result.faceName = font.Name;
    return result;
}

// The single check for a detached canvas. The drawing methods call it, directly or through a
// realise method, before they touch dc_, which is why they may then use dc_ unchecked.
HDC TCanvas::requireDc() const
{
    if (!dc_)
        throw PlatformError("Canvas does not allow drawing");
    return dc_;
}

void TCanvas::realisePen() const
{
    HDC dc = requireDc();
    dc->selectPen(ToLogPen(Pen));
    // The mode is set for each pen, copy mode included, so an earlier pmNotXor does not linger on
    // the device. With pmNotXor, drawing the same line a second time restores what was beneath.
    dc->setROP2(Pen.Mode == pmNotXor ? R2_NOTXORPEN : R2_COPYPEN);
}

void TCanvas::realiseBrush() const
{
    HDC dc = requireDc();
    dc->selectBrush(ToLogBrush(Brush));
    // Hatch gaps stay transparent, so a hatched fill shows what lies beneath.
    dc->setBkMode(TRANSPARENT);
}

// The system font replaces only the face and its attributes; the text colour still comes from
// Font.
void TCanvas::realiseFont(bool systemFont) const
{
    HDC dc = requireDc();
    dc->selectFont(systemFont ? LogFont{} : ToLogFont(Font));
    dc->setTextColor(ColorToRGB(Font.Color));
}

// The position is handed to the device context and not kept in the canvas, so a LineTo that
// follows must go to the same context.
void TCanvas::MoveTo(int x, int y)
{
    requireDc()->moveTo(x, y);
}

void TCanvas::LineTo(int x, int y)
{
    realisePen();
    dc_->lineTo(x, y);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    realiseShape();
    dc_->rectangle(TRect{left, top, right, bottom});
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int rx, int ry)
{
    realiseShape();
    dc_->roundRect(TRect{left, top, right, bottom}, rx, ry);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    realiseShape();
    dc_->ellipse(TRect{left, top, right, bottom});
}

void TCanvas::Polygon(const std::vector<TPoint>& points)
{
    realiseShape();
    dc_->setPolyFillMode(WINDING);
    dc_->polygon(points);
}

void TCanvas::PolyPolygon(const std::vector<TPoint>& points, const std::vector<int>& counts)
{
    realiseShape();
    dc_->setPolyFillMode(WINDING);
    dc_->polyPolygon(points, counts);
}

void TCanvas::PolyBezier(const std::vector<TPoint>& points)
{
    realiseShape();
    dc_->setPolyFillMode(WINDING);
    dc_->bezierPath(points);
}

// The brush goes along with the call instead of being selected, and no pen is realised, so the
// rectangle gets no outline from Pen.
void TCanvas::FillRect(const TRect& r)
{
    requireDc()->fillRect(r, ToLogBrush(Brush));
}

void TCanvas::DrawFocusRect(const TRect& r)
{
    requireDc()->drawFocusRect(r);
}

// A vector picture draws itself on the device, and a raster one is stretched into dest. An empty
// raster picture draws nothing, though a detached canvas still raises the error first.
void TCanvas::StretchDraw(const TRect& dest, const TPicture& picture)
{
    HDC dc = requireDc();
    if (picture.IsVector())
        picture.Vector()->Draw(*dc, dest);
    else if (!picture.Empty())
        dc->stretchImage(dest, picture.Image());
}

namespace {

// A single-line text runs its lines together, as DT_SINGLELINE does.
std::vector<std::u16string> splitLines(const std::u16string& text, bool singleLine)
{
    std::vector<std::u16string> lines = SplitTextLines(text);
    if (!singleLine)
        return lines;
    // Nothing is put between the joined lines, and the result is one line even when the text is
    // empty.
    std::u16string joined;
    for (const std::u16string& line : lines)
        joined += line;
    return {joined};
}

// A lone ampersand at the end of the line has nothing to mark and is kept: "E&xit &" becomes "Exit
// &".
std::u16string removePrefixes(const std::u16string& line)
{
    std::u16string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == u'&' && i + 1 < line.size())
            ++i; // "&x" shows x, "&&" shows one "&"
        out.push_back(line[i]);
    }
    return out;
}

// Tab stops lie every 8 UTF-16 units, not at measured widths. After 3 units a tab adds 5 spaces;
// after 8 it adds a full 8.
std::u16string expandTabs(const std::u16string& line)
{
    std::u16string out;
    for (char16_t c : line) {
        if (c == u'\t')
            out.append(8 - out.size() % 8, u' ');
        else
            out.push_back(c);
    }
    return out;
}

// In 64 bits: a long caption in a large font is wider than 32 bits can count.
int64_t sum(const std::vector<int>& values)
{
    // The type of the starting value sets the type of the running total, so a plain 0 here would
    // add up in int.
    return std::accumulate(values.begin(), values.end(), int64_t{0});
}

// Halves away from zero; a line far wider than 32 bits saturates.
int RoundedCoordinate(double value)
{
    return static_cast<int>(std::lround(std::clamp(value, double(INT32_MIN), double(INT32_MAX))));
}

// The longest start of line that fits width with an ellipsis after it, and the
// ellipsis. The advances of a start are those of the whole line, up to the rounding
// of the ellipsis' own advance: one measured pass finds the length, and a few short
// measurements settle the rounding, so a very long line costs no more than measuring it.
std::u16string withEndEllipsis(const DeviceContext& dc, const std::u16string& line,
                               const std::vector<int>& dx, int width)
{
    const auto fits = [&](size_t length) {
        return sum(dc.charAdvances(line.substr(0, length) + u"\u2026")) <= width;
    };
    const int64_t ellipsis = sum(dc.charAdvances(u"\u2026"));
    size_t length = 0;
    // With width 100, an ellipsis of 10 and advances of 30, placed runs 10, 40, 70, 100 and length
    // stops at 3.
    for (int64_t placed = ellipsis; length < dx.size() && placed + dx[length] <= width; ++length)
        placed += dx[length];
    while (length < line.size() && fits(length + 1))
        ++length;
    // If not even one unit fits, length reaches 0 and the ellipsis is returned alone, even where
    // it is wider than the rectangle.
    while (length > 0 && !fits(length))
        --length;
    return line.substr(0, length) + u"\u2026";
}

} // namespace

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text,
                       const TTextStyle& style)
{
    HDC dc = requireDc();
    realiseFont(style.SystemFont);
    // A clear brush has no colour to fill with, so it overrides the Opaque switch.
    const bool opaque = style.Opaque && Brush.Style != bsClear;
    dc->setBkMode(opaque ? OPAQUE : TRANSPARENT);
    if (opaque)
        dc->setBkColor(ColorToRGB(Brush.Color));
    dc->setTextAlign(TA_LEFT | TA_TOP);

    // Prefixes go before tabs are expanded, so that a removed "&" does not count towards the tab
    // column.
    std::vector<std::u16string> lines =
        splitLines(QString::fromStdString(text).toStdU16String(), style.SingleLine);
    for (auto& line : lines) {
        if (style.ShowPrefix)
            line = removePrefixes(line);
        if (style.ExpandTabs)
            line = expandTabs(line);
    }

    // Work in the device's visual directions: under MM_HIMETRIC logical y grows
    // upwards, and "top" is then the larger y.
    const int xDir = dc->scaleX() < 0 ? -1 : 1;
    const int yDir = dc->scaleY() < 0 ? -1 : 1;
    const int rectWidth = std::abs(rect.Width());
    const int rectHeight = std::abs(rect.Height());
    const int visualLeft =
        xDir > 0 ? std::min(rect.Left, rect.Right) : std::max(rect.Left, rect.Right);
    // With y growing upwards, a rectangle from 0 down to -500 has its visual top at 0, the larger
    // value.
    const int visualTop =
        yDir > 0 ? std::min(rect.Top, rect.Bottom) : std::max(rect.Top, rect.Bottom);

    // Wraps greedily, measuring the line again with each added unit. At width 50 with advances of
    // 10, "ab cdef" overflows at "e": "ab" is stored, the space is dropped and "cde" carries on. A
    // word without a space to break at is cut where it overflows. The first unit of a line is
    // accepted unmeasured, so even a rectangle of no width makes progress.
    if (style.Wordbreak) {
        std::vector<std::u16string> wrapped;
        for (const auto& line : lines) {
            std::u16string current;
            for (char16_t c : line) {
                std::u16string candidate = current + c;
                if (!current.empty() && sum(dc->charAdvances(candidate)) > rectWidth) {
                    const size_t space = current.find_last_of(u' ');
                    if (space != std::u16string::npos && space > 0) {
                        wrapped.push_back(current.substr(0, space));
                        current = current.substr(space + 1) + c;
                    } else {
                        wrapped.push_back(current);
                        current = std::u16string(1, c);
                    }
                } else {
                    current = candidate;
                }
            }
            // Stores the rest of the line; an empty line stays as an empty one and keeps its
            // height in the block.
            wrapped.push_back(current);
        }
        lines = wrapped;
    }

    const double lineHeight = dc->textMetrics().height();
    const double blockHeight = lineHeight * lines.size();
    double top;
    // Two lines of 20 centred in a height of 100 start 30 below the visual top. A block taller
    // than the rectangle gives a negative offset and sticks out above it, on both sides alike when
    // centred.
    switch (style.Layout) {
    case tlCenter:
        top = visualTop + yDir * (rectHeight - blockHeight) / 2.0;
        break;
    case tlBottom:
        top = visualTop + yDir * (rectHeight - blockHeight);
        break;
    default:
        top = y;
        break;
    }

    unsigned options = 0;
    if (style.Clipping)
        options |= ETO_CLIPPED;
    if (opaque)
        options |= ETO_OPAQUE;
    // Right-to-left text swaps left and right and leaves centred text alone. Left-aligned text is
    // then placed by the rectangle's right edge, and x is ignored.
    TAlignment alignment = style.Alignment;
    if (style.RightToLeft && alignment != taCenter)
        alignment = alignment == taLeftJustify ? taRightJustify : taLeftJustify;

    for (size_t i = 0; i < lines.size(); ++i) {
        std::u16string line = lines[i];
        std::vector<int> dx = dc->charAdvances(line);
        if (style.EndEllipsis && sum(dx) > rectWidth) {
            line = withEndEllipsis(*dc, line, dx, rectWidth);
            // The advances must belong to the text actually drawn, so the shortened line is
            // measured anew.
            dx = dc->charAdvances(line);
        }
        const int64_t width = sum(dx);
        double left;
        switch (alignment) {
        case taRightJustify:
            // A line wider than the rectangle keeps its right edge and runs out on the left: width
            // 130 in 100 starts 30 before the visual left.
            left = visualLeft + xDir * (rectWidth - width);
            break;
        case taCenter:
            left = visualLeft + xDir * (rectWidth - width) / 2.0;
            break;
        default:
            left = x;
            break;
        }
        // Counted from the unrounded top, so rounding errors do not add up from line to line.
        const double lineTop = top + yDir * lineHeight * i;
        // The rectangle is filled once; later lines only fill their own cells.
        const unsigned lineOptions = i == 0 ? options : (options & ~ETO_OPAQUE);
        dc->extTextOut(RoundedCoordinate(left), RoundedCoordinate(lineTop), lineOptions, &rect,
                       line, dx);
    }
}

void TCanvas::TextRuns(const TRect& rect, const std::vector<TTextRun>& runs)
{
    HDC dc = requireDc();
    realiseFont();
    dc->setBkMode(TRANSPARENT);
    dc->setTextAlign(TA_LEFT | TA_TOP);
    // Matches the upright font realiseFont has just selected. The font is selected again only
    // where the direction changes, so neighbouring runs of one direction share it.
    bool turned = false;
    for (const TTextRun& run : runs) {
        if (run.Turned != turned) {
            turned = run.Turned;
            LogFont font = ToLogFont(Font);
            font.escapement = turned ? kTurnedEscapement : 0;
            dc->selectFont(font);
        }
        // With no options set, the rectangle neither clips nor fills.
        dc->extTextOut(run.X, run.Y, 0, &rect, run.Text, run.Dx);
    }
}

// Measures with Font, not the system font, and leaves that font and its colour selected on the
// device. The text is not split, so line breaks are measured along with the rest.
int64_t TCanvas::TextWidth(const std::string& text)
{
    HDC dc = requireDc();
    realiseFont();
    return sum(dc->charAdvances(QString::fromStdString(text).toStdU16String()));
}

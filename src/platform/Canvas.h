#pragma once

#include "platform/DeviceContext.h"

#include <string>
#include <vector>

class TPicture;

// Style numbers of the GUI library (stored in card files, offered by the shape
// dialog); the canvas turns them into GDI's numbers when it draws.
enum TPenStyle : int
{
    psSolid = 0,
    psDash = 1,
    psDot = 2,
    psDashDot = 3,
    psDashDotDot = 4,
    psInsideFrame = 5,
    psPattern = 6,
    psClear = 7,
};
enum TPenMode : int
{
    pmCopy = 0,
    pmNotXor = 1
};
enum TBrushStyle : int
{
    bsSolid = 0,
    bsClear = 1,
    bsHorizontal = 2,
    bsVertical = 3,
    bsFDiagonal = 4,
    bsBDiagonal = 5,
    bsCross = 6,
    bsDiagCross = 7,
};
// Font style bits, the mask the card file stores.
enum TFontStyle : int
{
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8
};
using TFontStyles = int;

enum TAlignment : int
{
    taLeftJustify = 0,
    taRightJustify = 1,
    taCenter = 2
};
enum TTextLayout : int
{
    tlTop = 0,
    tlCenter = 1,
    tlBottom = 2
};

// Pen, brush and font are plain values: assignment copies every property.
struct TPen
{
    TColor Color = clBlack;
    TPenStyle Style = psSolid;
    int Width = 1; // logical units
    TPenMode Mode = pmCopy;
    void Assign(const TPen& source) { *this = source; }
    friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush
{
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    void Assign(const TBrush& source) { *this = source; }
    friend bool operator==(const TBrush&, const TBrush&) = default;
};

class TFont
{
public:
    std::string Name; // UTF-8 face name; empty = the default face
    TColor Color = clDefault;
    TFontStyles Style = 0;

    void Assign(const TFont& source) { *this = source; }
    // Size in points (the card's label font stores half-points here). Setting it
    // makes the height follow it again.
    int Size() const { return size_; }
    void SetSize(int size);
    // Height in logical units as in a LogFont: negative is the character height,
    // positive the cell height, 0 follows Size at 96 dpi.
    int Height() const { return height_; }
    void SetHeight(int height) { height_ = height; }

    friend bool operator==(const TFont&, const TFont&) = default;

private:
    int size_ = 0;
    int height_ = 0;
};

// Switches of the text-in-rectangle operation, as the GUI library's TTextStyle.
struct TTextStyle
{
    TAlignment Alignment = taLeftJustify;
    TTextLayout Layout = tlTop;
    bool SingleLine = false;
    bool Clipping = false;
    bool ExpandTabs = false;
    bool ShowPrefix = false;
    bool Wordbreak = false;
    bool Opaque = false;
    bool SystemFont = false;
    bool RightToLeft = false;
    bool EndEllipsis = false;
};

// Text placed by its caller: (X, Y) is the top left of its first cell, Dx the
// advance of every UTF-16 unit in logical units. A turned run goes top to bottom
// with its glyphs turned a quarter clockwise; (X, Y) is then the cell's top right
// as the page shows it.
struct TTextRun
{
    int X = 0;
    int Y = 0;
    std::u16string Text;
    std::vector<int> Dx;
    bool Turned = false;
    friend bool operator==(const TTextRun&, const TTextRun&) = default;
};

// The object the drawing code draws with: it realises Pen, Brush and Font on the
// attached device context each time it draws.
class TCanvas
{
public:
    TCanvas() = default;
    explicit TCanvas(HDC dc) : dc_(dc) {}

    HDC Handle() const { return dc_; }
    void SetHandle(HDC dc) { dc_ = dc; } // nullptr detaches

    TPen Pen;
    TBrush Brush;
    TFont Font;

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    // rx, ry: width and height of the corner ellipse.
    void RoundRect(int left, int top, int right, int bottom, int rx, int ry);
    void Ellipse(int left, int top, int right, int bottom);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    // Closed automatically, filled with the non-zero winding rule.
    void Polygon(const std::vector<TPoint>& points);
    // counts[k] points of points make polygon k; all are filled as one figure.
    void PolyPolygon(const std::vector<TPoint>& points, const std::vector<int>& counts);
    // Filled and continuous: the first point, then three points per cubic segment.
    void PolyBezier(const std::vector<TPoint>& points);
    void FillRect(const TRect& r);
    void DrawFocusRect(const TRect& r);
    void StretchDraw(const TRect& dest, const TPicture& picture);
    // Text in a rectangle: (x, y) is where a left-aligned or top-laid-out text
    // starts; centred and right/bottom placement use the rectangle.
    void TextRect(const TRect& rect, int x, int y, const std::string& text,
                  const TTextStyle& style);
    // Runs laid out by the caller, transparent, each with the rectangle they were
    // laid out in (not clipped to it).
    void TextRuns(const TRect& rect, const std::vector<TTextRun>& runs);
    // The advance of one line of text in the font, in logical units.
    int64_t TextWidth(const std::string& text);

private:
    HDC requireDc() const;
    void realisePen() const;
    void realiseBrush() const;
    void realiseFont(bool systemFont = false) const;
    void realiseShape() const
    {
        realisePen();
        realiseBrush();
    }

    HDC dc_ = nullptr;
};

// GDI form of the canvas objects (style numbering, colours resolved to RGB).
LogPen ToLogPen(const TPen& pen);
LogBrush ToLogBrush(const TBrush& brush);
LogFont ToLogFont(const TFont& font);

#include "platform/PainterDevice.h"
#include "platform/Canvas.h"
#include "platform/Fonts.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>

namespace {

// An image with a painter device on it, at 96 dpi.
struct Surface
{
    explicit Surface(int width, int height, QColor fill = Qt::white)
        : image(makeImage(width, height, fill)), painter(&image), dc(painter, DeviceCapsOf(image))
    {
    }
    const QImage& finish()
    {
        painter.end();
        return image;
    }
    static QImage makeImage(int width, int height, QColor fill)
    {
        QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
        result.setDotsPerMeterX(3780);
        result.setDotsPerMeterY(3780);
        result.fill(fill);
        return result;
    }

    QImage image;
    QPainter painter;
    PainterDevice dc;
};

bool isDark(QRgb pixel)
{
    return qAlpha(pixel) > 128 && qGray(pixel) < 128;
}

// A row or column as '#' (dark) and '.' characters.
std::string row(const QImage& image, int y, int from, int to)
{
    std::string out;
    for (int x = from; x < to; ++x)
        out += isDark(image.pixel(x, y)) ? '#' : '.';
    return out;
}

std::string column(const QImage& image, int x, int from, int to)
{
    std::string out;
    for (int y = from; y < to; ++y)
        out += isDark(image.pixel(x, y)) ? '#' : '.';
    return out;
}

// Lengths of the alternating dark and light runs of a row, starting with dark.
std::vector<int> runs(const std::string& pixels)
{
    std::vector<int> lengths;
    char current = '#';
    int length = 0;
    for (char c : pixels) {
        if (c == current) {
            ++length;
        } else {
            lengths.push_back(length);
            current = c;
            length = 1;
        }
    }
    lengths.push_back(length);
    return lengths;
}

// How many pixels of ink a row holds, partial coverage counted in part.
double inkAlongRow(const QImage& image, int y)
{
    double sum = 0;
    for (int x = 0; x < image.width(); ++x)
        sum += (255 - qGray(image.pixel(x, y))) / 255.0;
    return sum;
}

QRect inkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isDark(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Number of separate bands of rows that hold ink.
int inkBands(const QImage& image)
{
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        const bool ink = row(image, y, 0, image.width()).find('#') != std::string::npos;
        if (ink && !inBand)
            ++bands;
        inBand = ink;
    }
    return bands;
}

void setScale(DeviceContext& dc, int window, int viewport)
{
    SetMapMode(&dc, MM_ANISOTROPIC);
    SetWindowExtEx(&dc, window, window);
    SetViewportExtEx(&dc, viewport, viewport);
}

struct BoxCase
{
    const char* name;
    LogPen pen;
    LogBrush brush;
    bool ellipse;
    const char* profile; // row 8 and column 8 of a box (2, 2, 14, 14), pixels 0..15
};

TEST(PainterDevice, BoxShapesExcludeRightAndBottomEdges)
{
    const LogBrush clear{BS_NULL, clWhite, 0};
    const BoxCase cases[] = {
        {"one-pixel outline", {PS_SOLID, 1, clBlack}, clear, false, "..#..........#.."},
        {"pen width 0 is one pixel", {PS_SOLID, 0, clBlack}, clear, false, "..#..........#.."},
        {"wide pen centred on the edge pixels",
         {PS_SOLID, 3, clBlack},
         clear,
         false,
         ".###........###."},
        {"inside frame stays in the box",
         {PS_INSIDEFRAME, 3, clBlack},
         clear,
         false,
         "..###......###.."},
        {"fill without pen is one pixel smaller",
         {PS_NULL, 1, clBlack},
         {BS_SOLID, clBlack, 0},
         false,
         "..###########..."},
        {"filled with outline",
         {PS_SOLID, 1, clBlack},
         {BS_SOLID, clBlack, 0},
         false,
         "..############.."},
        {"ellipse outline", {PS_SOLID, 1, clBlack}, clear, true, "..#..........#.."},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(16, 16);
        s.dc.selectPen(c.pen);
        s.dc.selectBrush(c.brush);
        if (c.ellipse)
            s.dc.ellipse(Rect(2, 2, 14, 14));
        else
            s.dc.rectangle(Rect(2, 2, 14, 14));
        const QImage& image = s.finish();
        EXPECT_EQ(row(image, 8, 0, 16), c.profile);
        EXPECT_EQ(column(image, 8, 0, 16), c.profile);
    }
}

TEST(PainterDevice, OuterTransformScalesAndShiftsTheBox)
{
    Surface s(40, 40);
    s.dc.setOuterTransform(2, 2, 5, 5);
    s.dc.selectBrush(LogBrush{BS_NULL, clWhite, 0});
    s.dc.rectangle(Rect(0, 0, 10, 10)); // painter pixels 5 .. 24, a one-pixel pen
    const QImage& image = s.finish();
    EXPECT_EQ(row(image, 15, 3, 27), "..#..................#..");
}

TEST(PainterDevice, RoundRectCornerIsTheGivenEllipse)
{
    Surface s(40, 40);
    s.dc.selectPen(LogPen{PS_NULL, 0, clBlack});
    s.dc.selectBrush(LogBrush{BS_SOLID, clBlack, 0});
    s.dc.roundRect(Rect(0, 0, 40, 40), 20, 20);
    const QImage& image = s.finish();
    EXPECT_FALSE(isDark(image.pixel(1, 1)));  // corner cut away by the 10-pixel radius
    EXPECT_TRUE(isDark(image.pixel(10, 1)));  // where the corner arc ends
    EXPECT_TRUE(isDark(image.pixel(20, 20))); // filled
}

TEST(PainterDevice, LineToExcludesTheEndPixelAndMovesThePosition)
{
    Surface s(20, 20);
    s.dc.moveTo(2, 5);
    s.dc.lineTo(12, 5);
    s.dc.lineTo(12, 15);
    EXPECT_EQ(s.dc.state().currentPos, (TPoint{12, 15}));
    const QImage& image = s.finish();
    EXPECT_EQ(row(image, 5, 0, 20), "..###########......."); // the second line starts at 12
    EXPECT_EQ(column(image, 12, 0, 20), ".....##########.....");
}

struct WidthCase
{
    const char* name;
    int window, viewport; // anisotropic scale viewport / window
    double outerScale;
    int penWidth; // logical units
    double pixels;
};

TEST(PainterDevice, PenWidthFollowsTheMapping)
{
    const WidthCase cases[] = {
        {"one to one", 1, 1, 1.0, 4, 4},
        {"scale 2", 100, 200, 1.0, 5, 10},
        {"scale one half", 100, 50, 1.0, 6, 3},
        {"outer scale", 1, 1, 0.5, 8, 4},
        {"width 0 is one pixel", 100, 300, 1.0, 0, 1},
        {"thinner than a pixel is one pixel", 10, 1, 1.0, 3, 1},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(60, 60);
        setScale(s.dc, c.window, c.viewport);
        s.dc.setOuterTransform(c.outerScale, c.outerScale, 0, 0);
        s.dc.selectPen(LogPen{PS_SOLID, c.penWidth, clBlack});
        // A vertical line through the middle of the image, in logical units.
        const double perLogical = double(c.viewport) / c.window * c.outerScale;
        const int x = int(30 / perLogical), top = int(5 / perLogical),
                  bottom = int(55 / perLogical);
        s.dc.moveTo(x, top);
        s.dc.lineTo(x, bottom);
        EXPECT_NEAR(inkAlongRow(s.finish(), 30), c.pixels, 0.3);
    }
}

// On a printer, in a PDF and in a fine PNG a line is at least about 0.1 mm wide; on
// a 96 dpi screen a pixel is already wider.
TEST(PainterDevice, LinesAreNeverThinnerThanATenthOfAMillimetre)
{
    const struct
    {
        int dpi;
        int penStyle;
        double pixels;
    } cases[] = {
        {96, PS_SOLID, 1},      {150, PS_SOLID, 1},   {300, PS_SOLID, 1.18},
        {1200, PS_SOLID, 4.72}, {1200, PS_DOT, 4.72},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, style " + std::to_string(c.penStyle));
        QImage image = Surface::makeImage(200, 200, Qt::white);
        image.setDotsPerMeterX(int(std::lround(c.dpi / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(c.dpi / 0.0254)));
        QPainter painter(&image);
        PainterDevice dc(painter, DeviceCapsOf(image));
        for (int width : {0, 1}) {
            dc.selectPen(LogPen{c.penStyle, width, clBlack});
            dc.moveTo(100, 10);
            dc.lineTo(100, 190);
        }
        painter.end();
        // The thickest row across the line: the dots of a dotted pen are as thick.
        double thickest = 0;
        for (int y = 10; y < 190; ++y)
            thickest = std::max(thickest, inkAlongRow(image, y));
        EXPECT_NEAR(thickest, c.pixels, 0.3);
    }
}

TEST(PainterDevice, NotXorPenInvertsWhatIsBeneathAndUndoesItself)
{
    Surface s(40, 40);
    s.painter.fillRect(0, 0, 20, 40, QColor(200, 30, 30));
    s.painter.fillRect(20, 0, 20, 40, QColor(30, 60, 220));
    const QImage before = s.image.copy();
    s.dc.setROP2(R2_NOTXORPEN);
    s.dc.selectBrush(LogBrush{BS_NULL, clWhite, 0});
    s.dc.rectangle(Rect(5, 5, 35, 35));
    const QImage once = s.image.copy();
    EXPECT_EQ(QColor(once.pixel(5, 20)), QColor(55, 225, 225));
    EXPECT_EQ(QColor(once.pixel(34, 20)), QColor(225, 195, 35));
    EXPECT_EQ(once.pixel(20, 20), before.pixel(20, 20)); // inside the outline
    s.dc.rectangle(Rect(5, 5, 35, 35));
    EXPECT_EQ(s.finish(), before);
}

TEST(PainterDevice, FocusRectIsDottedAndUndoesItself)
{
    Surface s(20, 20);
    const QImage before = s.image.copy();
    s.dc.drawFocusRect(Rect(2, 2, 12, 12));
    EXPECT_EQ(row(s.image, 2, 0, 14), "..#.#.#.#.#...");
    EXPECT_EQ(row(s.image, 7, 0, 14), "...........#..");
    s.dc.drawFocusRect(Rect(2, 2, 12, 12));
    EXPECT_EQ(s.finish(), before);
}

TEST(PainterDevice, PenStylesDrawDistinctPatterns)
{
    const struct
    {
        int style;
        std::vector<int> firstRuns; // dark, light, dark, ... of a one-pixel pen
    } cases[] = {
        {PS_SOLID, {100}},
        {PS_DASH, {18, 6, 18, 6}},
        {PS_DOT, {3, 3, 3, 3}},
        {PS_DASHDOT, {9, 6, 3, 6, 9, 6}},
        {PS_DASHDOTDOT, {9, 3, 3, 3, 3, 3, 9}},
        {PS_NULL, {0, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        Surface s(100, 10);
        s.dc.selectPen(LogPen{c.style, 1, clBlack});
        s.dc.moveTo(0, 5);
        s.dc.lineTo(101, 5);
        const std::vector<int> found = runs(row(s.finish(), 5, 0, 100));
        ASSERT_GE(found.size(), c.firstRuns.size());
        EXPECT_EQ(std::vector<int>(found.begin(), found.begin() + c.firstRuns.size()), c.firstRuns);
    }
}

TEST(PainterDevice, WideDashesScaleWithThePenWidth)
{
    for (int width : {4, 8}) {
        SCOPED_TRACE(width);
        Surface s(200, 20);
        s.dc.selectPen(LogPen{PS_DASH, width, clBlack});
        s.dc.moveTo(0, 10);
        s.dc.lineTo(200, 10);
        const std::vector<int> found = runs(row(s.finish(), 10, 1, 200)); // pixel 0 is half ink
        ASSERT_GE(found.size(), 3u);
        EXPECT_NEAR(found[0], 3 * width, 1);
        EXPECT_NEAR(found[1], width, 1);
    }
}

TEST(PainterDevice, HatchesAreEightPixelTilesWithBackgroundGaps)
{
    const struct
    {
        int hatch;
        const char* tile; // 8 rows of 8 pixels
    } cases[] = {
        {HS_HORIZONTAL, "........"
                        "........"
                        "........"
                        "........"
                        "........"
                        "........"
                        "........"
                        "########"},
        {HS_VERTICAL, ".......#"
                      ".......#"
                      ".......#"
                      ".......#"
                      ".......#"
                      ".......#"
                      ".......#"
                      ".......#"},
        {HS_FDIAGONAL, "#......."
                       ".#......"
                       "..#....."
                       "...#...."
                       "....#..."
                       ".....#.."
                       "......#."
                       ".......#"},
        {HS_BDIAGONAL, ".......#"
                       "......#."
                       ".....#.."
                       "....#..."
                       "...#...."
                       "..#....."
                       ".#......"
                       "#......."},
        {HS_CROSS, ".......#"
                   ".......#"
                   ".......#"
                   ".......#"
                   ".......#"
                   ".......#"
                   ".......#"
                   "########"},
        {HS_DIAGCROSS, "#......#"
                       ".#....#."
                       "..#..#.."
                       "...##..."
                       "...##..."
                       "..#..#.."
                       ".#....#."
                       "#......#"},
    };
    const QColor beneath(30, 200, 30), background(250, 220, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hatch);
        for (int bkMode : {TRANSPARENT, OPAQUE}) {
            Surface s(32, 32, beneath);
            s.dc.setBkMode(bkMode);
            s.dc.setBkColor(0x00DCFA); // background as a GDI colour
            s.dc.fillRect(Rect(0, 0, 32, 32), LogBrush{BS_HATCHED, clBlack, c.hatch});
            const QImage& image = s.finish();
            const QColor gap = bkMode == OPAQUE ? background : beneath;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    const bool line = c.tile[(y % 8) * 8 + x % 8] == '#';
                    ASSERT_EQ(QColor(image.pixel(x, y)), line ? QColor(Qt::black) : gap)
                        << "pixel " << x << "," << y;
                }
        }
    }
}

// The screen's hatch is 8 pixels at 96 dpi: lines 2.12 mm apart, 0.26 mm wide. A
// printer and a playback at any scale keep that look instead of counting their own
// pixels: at 600 dpi lines 50 pixels apart and 6 wide, at 1200 dpi 100 and 13.
TEST(PainterDevice, HatchesKeepTheirPitchInMillimetresOnEveryDevice)
{
    const struct
    {
        int dpi;
        double outerScale;
        int pitch, width;
    } cases[] = {{600, 1, 50, 6}, {1200, 1, 100, 13}, {1200, 0.5, 50, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, scale " << c.outerScale);
        QImage image(220, 220, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        PainterDevice dc(painter, DeviceCaps{210, 297, 0, 0, c.dpi, c.dpi});
        dc.setOuterTransform(c.outerScale, c.outerScale, 0, 0);
        dc.setBkMode(TRANSPARENT);
        dc.fillRect(Rect(0, 0, 440, 440), LogBrush{BS_HATCHED, clBlack, HS_HORIZONTAL});
        painter.end();
        std::vector<int> lineRows;
        for (int y = 0; y < 220; ++y)
            if (QColor(image.pixel(10, y)) == QColor(Qt::black))
                lineRows.push_back(y);
        std::vector<int> expected;
        for (int y = 0; y < 220; ++y)
            if (y % c.pitch >= c.pitch - c.width)
                expected.push_back(y);
        EXPECT_EQ(lineRows, expected);
    }
}

TEST(PainterDevice, PolygonFillRuleFollowsTheContext)
{
    // A five-pointed star drawn in one stroke: its centre is inside twice.
    const std::vector<TPoint> star{{50, 5}, {76, 90}, {8, 35}, {92, 35}, {24, 90}};
    for (int mode : {ALTERNATE, WINDING}) {
        Surface s(100, 100);
        s.dc.selectPen(LogPen{PS_NULL, 0, clBlack});
        s.dc.selectBrush(LogBrush{BS_SOLID, clBlack, 0});
        s.dc.setPolyFillMode(mode);
        s.dc.polygon(star);
        const QImage& image = s.finish();
        EXPECT_EQ(isDark(image.pixel(50, 50)), mode == WINDING);
        EXPECT_TRUE(isDark(image.pixel(50, 20))); // in a point
    }
}

TEST(PainterDevice, BezierPathIsClosedAndFilled)
{
    Surface s(60, 60);
    s.dc.selectBrush(LogBrush{BS_SOLID, clBlack, 0});
    // A lens from (10, 30) to (50, 30) and back.
    s.dc.bezierPath({{10, 30}, {20, 5}, {40, 5}, {50, 30}, {40, 55}, {20, 55}, {10, 30}});
    const QImage& image = s.finish();
    EXPECT_TRUE(isDark(image.pixel(30, 30)));
    EXPECT_TRUE(isDark(image.pixel(30, 12)));
    EXPECT_FALSE(isDark(image.pixel(30, 5)));
}

TEST(PainterDevice, LeavesTheCallersPainterStateAlone)
{
    Surface s(20, 20);
    s.painter.translate(3, 4);
    s.painter.setPen(QPen(Qt::red, 5));
    s.painter.setBrush(Qt::green);
    s.dc.extTextOut(0, 0, 0, nullptr, u"A", {});
    s.dc.setROP2(R2_NOTXORPEN);
    s.dc.rectangle(Rect(1, 1, 5, 5));
    EXPECT_EQ(s.painter.transform(), QTransform::fromTranslate(3, 4));
    EXPECT_EQ(s.painter.pen(), QPen(Qt::red, 5));
    EXPECT_EQ(s.painter.brush(), QBrush(Qt::green));
    EXPECT_EQ(s.painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    // The device itself ignores the painter's transform.
    EXPECT_TRUE(isDark(s.finish().pixel(1, 1)));
}

TEST(PainterDevice, StretchedImageKeepsItsTransparency)
{
    QImage picture(20, 20, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            picture.setPixelColor(x, y, Qt::red);
    Surface s(80, 40, Qt::transparent);
    setScale(s.dc, 10, 20);
    s.dc.stretchImage(Rect(0, 0, 40, 20), picture);
    const QImage& image = s.finish();
    EXPECT_EQ(qAlpha(image.pixel(10, 20)), 0);
    EXPECT_EQ(QColor(image.pixel(70, 20)), QColor(Qt::red));
    EXPECT_EQ(qAlpha(image.pixel(79, 39)), 255);
}

// A picture with a different colour in each quarter, so a shifted or stale copy
// shows.
QImage Quarters(QColor topLeft)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x < 4) == (y < 4))
                picture.setPixelColor(x, y, x < 4 ? topLeft : QColor(Qt::black));
    return picture;
}

TEST(PainterDevice, StretchedImageMatchesASmoothDrawAtEveryRepaint)
{
    QImage picture = Quarters(Qt::red);
    const QRect target(10, 6, 64, 40);
    QImage expected = Surface::makeImage(90, 60, Qt::white);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(target), picture);
    }
    const auto draw = [&] {
        Surface s(90, 60);
        s.dc.stretchImage(Rect(10, 6, 74, 46), picture);
        return s.finish().copy();
    };
    // The second draw of the same picture at the same size must look like the first.
    for (int repaint = 0; repaint < 2; ++repaint) {
        const QImage image = draw();
        for (const QPoint& p : {QPoint(10, 6), QPoint(73, 45), QPoint(20, 12), QPoint(60, 40),
                                QPoint(9, 5), QPoint(74, 46)}) {
            const QColor got = image.pixelColor(p), want = expected.pixelColor(p);
            EXPECT_LE(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                          std::abs(got.blue() - want.blue()),
                      24)
                << "repaint " << repaint << " at " << p.x() << "," << p.y();
        }
    }
    // The same picture changed in place is drawn as it now is.
    picture.setPixelColor(0, 0, Qt::blue);
    picture.fill(Qt::blue);
    EXPECT_EQ(draw().pixelColor(20, 12), QColor(Qt::blue));
}

TEST(PainterDevice, StretchedImageEdgesGoToTheNearestPixelBoundary)
{
    // Under a playback's outer transform the edges fall between pixels: 10.4 -> 10,
    // 42.8 -> 43 across, 5.2 -> 5, 30.8 -> 31 down. The picture covers those pixels
    // fully and nothing beyond them.
    QImage black(8, 8, QImage::Format_RGB32);
    black.fill(Qt::black);
    Surface s(60, 40);
    s.dc.setOuterTransform(0.4, 0.4, 10.4, 5.2);
    s.dc.stretchImage(Rect(0, 0, 81, 64), black);
    const QImage& image = s.finish();
    EXPECT_EQ(row(image, 8, 8, 46), "..#################################...");
    EXPECT_EQ(column(image, 12, 3, 34), "..##########################...");
    for (const auto& [x, y, colour] : {std::tuple{10, 20, Qt::black},
                                       {42, 20, Qt::black},
                                       {9, 20, Qt::white},
                                       {43, 20, Qt::white},
                                       {20, 5, Qt::black},
                                       {20, 30, Qt::black},
                                       {20, 4, Qt::white},
                                       {20, 31, Qt::white}})
        EXPECT_EQ(image.pixelColor(x, y), QColor(colour)) << x << "," << y;
}

TEST(PainterDevice, ImageBlownUpFarBeyondTheDeviceIsDrawnClipped)
{
    // Scaled whole this would need over a hundred gigabytes. Each picture pixel
    // covers 25000 device pixels; the device sees the middle of pixel (4, 4).
    Surface s(40, 40);
    s.dc.stretchImage(Rect(-112500, -112500, 87500, 87500), Quarters(Qt::red));
    const QImage& image = s.finish();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::black));
}

TEST(PainterDevice, DeviceCapsOfAnImage)
{
    const QImage image = Surface::makeImage(960, 480, Qt::white);
    EXPECT_EQ(DeviceCapsOf(image), (DeviceCaps{254, 127, 960, 480, 96, 96}));
}

// Text ---------------------------------------------------------------------------

LogFont arial(int height)
{
    LogFont font;
    font.faceName = "Arial";
    font.height = height;
    return font;
}

// Cap height and ascent of a font per unit of em.
double capHeightPerEm(const LogFont& font)
{
    return QFontMetricsF(QFontFor(font, kMeasureEm)).capHeight() / kMeasureEm;
}

struct HeightCase
{
    const char* name;
    int height; // LogFont height, logical units
    int yScale; // device pixels per logical unit along y
    double emPixels;
};

TEST(PainterDevice, FontHeightSignSelectsEmOrCellHeight)
{
    const FontShape shape = MeasureFontShape(arial(-100));
    const HeightCase cases[] = {
        {"negative: em height", -60, 1, 60},
        {"positive: cell height", 60, 1, 60 / (shape.ascent + shape.descent)},
        {"em follows the y scale", -30, 2, 60},
    };
    for (const HeightCase& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(200, 200);
        SetMapMode(&s.dc, MM_ANISOTROPIC);
        SetWindowExtEx(&s.dc, 1, 1);
        SetViewportExtEx(&s.dc, 1, c.yScale);
        s.dc.selectFont(arial(c.height));
        s.dc.setBkMode(TRANSPARENT);
        const int top = 20 / c.yScale;
        s.dc.extTextOut(20, top, 0, nullptr, u"H", {});
        const QRect ink = inkBounds(s.finish());
        const double cap = capHeightPerEm(arial(c.height)) * c.emPixels;
        EXPECT_NEAR(ink.height(), cap, 1.5);
        // TA_TOP: the cell top at the reference point, the H standing on the baseline.
        EXPECT_NEAR(ink.bottom() + 1, 20 + shape.ascent * c.emPixels, 1.5);
        // The glyph keeps its own aspect: width against height as at one to one.
        EXPECT_NEAR(double(ink.width()) / ink.height(), 0.82, 0.1);
    }
}

TEST(PainterDevice, TextAlignPlacesTheReferencePoint)
{
    const LogFont font = arial(-40);
    const FontShape shape = MeasureFontShape(font);
    const struct
    {
        unsigned align;
        double baselineBelowReference; // em units
        double leftOfReference;        // fraction of the text's width
    } cases[] = {
        {TA_LEFT | TA_TOP, shape.ascent, 0},
        {TA_LEFT | TA_BASELINE, 0, 0},
        {TA_RIGHT | TA_BOTTOM, -shape.descent, 1},
        {TA_CENTER | TA_BASELINE, 0, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        Surface s(300, 200);
        s.dc.selectFont(font);
        s.dc.setBkMode(TRANSPARENT);
        s.dc.setTextAlign(c.align);
        const std::u16string text = u"HH";
        const std::vector<int> dx{40, 40}; // wider than the glyphs: Dx decides
        s.dc.extTextOut(150, 100, 0, nullptr, text, dx);
        const QRect ink = inkBounds(s.finish());
        EXPECT_NEAR(ink.bottom() + 1, 100 + c.baselineBelowReference * 40, 1.5);
        // The H's side bearings are equal: its ink is centred in its natural advance.
        const double textLeft = 150 - c.leftOfReference * 80;
        const double advance = AdvancesPerEm(font, u"H")[0] * 40;
        EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, textLeft + (40 + advance) / 2, 1.5);
    }
}

TEST(PainterDevice, OpaqueAndClippedText)
{
    Surface s(200, 100);
    s.dc.selectFont(arial(-40));
    s.dc.setBkMode(TRANSPARENT);
    s.dc.setBkColor(0x00FFFF); // yellow
    const TRect box = Rect(10, 10, 60, 60);
    s.dc.extTextOut(10, 10, ETO_OPAQUE | ETO_CLIPPED, &box, u"HHHHHH", {});
    const QImage& image = s.finish();
    EXPECT_EQ(QColor(image.pixel(11, 58)), QColor(Qt::yellow)); // opaque rectangle
    EXPECT_EQ(QColor(image.pixel(60, 30)), QColor(Qt::white));  // clipped away
    EXPECT_LE(inkBounds(image).right(), 59);
}

TEST(PainterDevice, UnderlineAndStrikeOutRunAcrossTheText)
{
    const QFontMetricsF metrics(QFontFor(arial(-40), kMeasureEm));
    const double scale = 40.0 / kMeasureEm;
    const struct
    {
        bool underline;
        double lineY; // below the baseline at 50
    } cases[] = {
        {true, 50 + metrics.underlinePos() * scale},
        {false, 50 - metrics.strikeOutPos() * scale},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.underline ? "underline" : "strike-out");
        Surface s(160, 100);
        LogFont font = arial(-40);
        font.underline = c.underline;
        font.strikeOut = !c.underline;
        s.dc.selectFont(font);
        s.dc.setBkMode(TRANSPARENT);
        s.dc.setTextAlign(TA_BASELINE);
        s.dc.extTextOut(20, 50, 0, nullptr, u"H H", {40, 40, 40});
        const QImage& image = s.finish();
        // Also under the space between the two H's, and no further than the text.
        EXPECT_EQ(row(image, int(c.lineY), 19, 141), "." + std::string(120, '#') + ".");
    }
}

// A text drawn by TCanvas::TextRect, with where its rectangle and em landed.
struct TextRectResult
{
    QRect ink;
    QImage image;
    QRectF deviceRect;
    double emPixels = 0;
};

TextRectResult drawTextRect(int mapMode, const TRect& rect, int fontHeight, const std::string& text,
                            const TTextStyle& style)
{
    Surface s(400, 300);
    SetMapMode(&s.dc, mapMode);
    TCanvas canvas(&s.dc);
    canvas.Font.Name = "Arial";
    canvas.Font.SetHeight(fontHeight);
    canvas.TextRect(rect, rect.Left, rect.Top, text, style);
    const TPoint a = s.dc.LPtoDP({rect.Left, rect.Top}), b = s.dc.LPtoDP({rect.Right, rect.Bottom});
    const QRectF deviceRect = QRectF(QPointF(a.X, a.Y), QPointF(b.X, b.Y)).normalized();
    const double em = std::abs(fontHeight * s.dc.scaleY());
    const QImage& image = s.finish();
    return {inkBounds(image), image, deviceRect, em};
}

TTextStyle centred()
{
    TTextStyle style;
    style.Alignment = taCenter;
    style.Layout = tlCenter;
    return style;
}

TEST(PainterDevice, TextRectCentresOneLineInItsRectangle)
{
    const struct
    {
        const char* name;
        int mapMode;
        TRect rect;
        int fontHeight;
    } cases[] = {
        {"MM_TEXT", MM_TEXT, Rect(20, 30, 320, 230), -40},
        {"MM_HIMETRIC, y up", MM_HIMETRIC, Rect(500, -1000, 8500, -6000), -1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextRectResult r = drawTextRect(c.mapMode, c.rect, c.fontHeight, "T", centred());
        ASSERT_FALSE(r.ink.isEmpty());
        const FontShape shape = MeasureFontShape(arial(c.fontHeight));
        const double cellTop =
            r.deviceRect.center().y() - (shape.ascent + shape.descent) * r.emPixels / 2;
        const double baseline = cellTop + shape.ascent * r.emPixels;
        const double cap = capHeightPerEm(arial(c.fontHeight)) * r.emPixels;
        EXPECT_NEAR((r.ink.left() + r.ink.right() + 1) / 2.0, r.deviceRect.center().x(), 1.5);
        EXPECT_NEAR(r.ink.bottom() + 1, baseline, 1.5);
        EXPECT_NEAR(r.ink.top(), baseline - cap, 1.5);
        // Upright: the T's bar is its top row.
        const std::string topRow = row(r.image, r.ink.top() + 1, r.ink.left(), r.ink.right() + 1);
        EXPECT_EQ(topRow.find('.'), std::string::npos);
    }
}

TEST(PainterDevice, TextRectDrawsAmpersandsAndLineBreaksAsTheStyleSays)
{
    TTextStyle label = centred(); // prefix processing off, as card labels draw
    TTextStyle prefixed = centred();
    prefixed.ShowPrefix = true;
    const TRect rect = Rect(0, 0, 400, 300);
    const int one = drawTextRect(MM_TEXT, rect, -40, "&", label).ink.width();
    EXPECT_GT(drawTextRect(MM_TEXT, rect, -40, "&&", label).ink.width(), 1.8 * one);
    EXPECT_NEAR(drawTextRect(MM_TEXT, rect, -40, "&&", prefixed).ink.width(), one, 1);

    EXPECT_EQ(inkBands(drawTextRect(MM_TEXT, rect, -40, "HH", label).image), 1);
    const TextRectResult twoLines = drawTextRect(MM_TEXT, rect, -40, "H\nH", label);
    EXPECT_EQ(inkBands(twoLines.image), 2);
    // The block of two lines is centred as a whole.
    EXPECT_NEAR((twoLines.ink.top() + twoLines.ink.bottom() + 1) / 2.0, 150, 5);
}

} // namespace

namespace {

// A Latin letter and a kanji in a face at 40 pixels, black on white.
QImage DrawW(const std::string& face)
{
    Surface s(120, 80);
    LogFont font = arial(-40);
    font.faceName = face;
    s.dc.selectFont(font);
    s.dc.extTextOut(10, 10, 0, nullptr, u"W\u6F22", {});
    return s.finish().copy();
}

} // namespace

TEST(PainterDevice, TextFollowsTheFontSubstitutionsInstalledAfterItWasDrawn)
{
    // Without its substitutes the Windows face falls to some default font; once
    // they are installed, the text must be measured and drawn in the substitute
    // however often it was drawn before.
    const QString face = QString::fromUtf8("ＭＳ Ｐ明朝");
    const QStringList substitutes = QFont::substitutes(face);
    ASSERT_FALSE(substitutes.isEmpty());
    QFont::removeSubstitutions(face);
    const QImage before = DrawW("ＭＳ Ｐ明朝");
    InstallFontSubstitutions();
    EXPECT_NE(before, DrawW("ＭＳ Ｐ明朝")) << "the default font looked like the substitute";
    EXPECT_EQ(DrawW("ＭＳ Ｐ明朝"), DrawW(substitutes.first().toStdString()));
}

// A face is asked for by the installed family that stands in for it, which spares
// the font database a search for fallbacks of a face that is not installed; the
// choice follows the substitutions as they change.
TEST(Fonts, AFaceIsAskedForByItselfOrItsFirstInstalledSubstitute)
{
    const struct
    {
        const char* face;
        QStringList substitutes; // empty: as installed at start
        const char* expected;
    } cases[] = {
        {"ＭＳ Ｐ明朝", {}, "IPAPMincho"},
        {"MS PGothic", {}, "IPAPGothic"},
        {"Cardcal Test Face", {"Not Installed Either", "DejaVu Serif"}, "DejaVu Serif"},
        {"Cardcal Test Face", {"Liberation Mono"}, "Liberation Mono"}, // changed since
        {"Cardcal Test Face", {"Nothing Of That Name"}, "Cardcal Test Face"},
        {"DejaVu Sans", {"Liberation Serif"}, "DejaVu Sans"}, // installed itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        const QString face = QString::fromUtf8(c.face);
        if (!c.substitutes.isEmpty()) {
            QFont::removeSubstitutions(face);
            QFont::insertSubstitutions(face, c.substitutes);
        }
        LogFont font;
        font.faceName = c.face;
        EXPECT_EQ(QFontFor(font, kMeasureEm).family().toStdString(), c.expected);
        if (c.expected != std::string(c.face)) { // what is drawn is that family
            EXPECT_EQ(QFontInfo(QFontFor(font, kMeasureEm)).family().toStdString(), c.expected);
        }
    }
    QFont::removeSubstitutions("Cardcal Test Face");
    QFont::removeSubstitutions("DejaVu Sans");
}

namespace {

// Sum of darkness (0..255 per pixel) of a text drawn at em pixels, and its ink box.
struct Ink
{
    double darkness = 0;
    QRect box;
};

Ink TextInk(const LogFont& font, int em)
{
    Surface s(12 * em, 3 * em);
    LogFont sized = font;
    sized.height = -em;
    s.dc.selectFont(sized);
    s.dc.setBkMode(TRANSPARENT);
    s.dc.extTextOut(em / 2, em / 2, 0, nullptr, u"山田太郎 ABC", {});
    const QImage& image = s.finish();
    Ink ink{0, inkBounds(image)};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink.darkness += 255 - qGray(image.pixel(x, y));
    return ink;
}

} // namespace

// The IPA fonts have no bold and no italic face: the painter thickens and slants the
// glyphs itself, at small sizes and at the large ones drawn through the glyph images.
TEST(PainterDevice, BoldAndItalicAreSynthesisedWhereTheFamilyHasNoSuchFace)
{
    LogFont gothic;
    gothic.faceName = "ＭＳ Ｐゴシック";
    ASSERT_TRUE(SynthesisFor(LogFont{gothic}).bold == false);
    LogFont bold = gothic;
    bold.weight = FW_BOLD;
    LogFont italic = gothic;
    italic.italic = true;
    EXPECT_TRUE(SynthesisFor(bold).bold);
    EXPECT_TRUE(SynthesisFor(italic).italic);
    LogFont arialBold = arial(-20);
    arialBold.weight = FW_BOLD;
    EXPECT_FALSE(SynthesisFor(arialBold).bold); // Liberation Sans has a bold face

    for (int em : {24, 100}) {
        SCOPED_TRACE(em);
        const Ink regular = TextInk(gothic, em);
        const Ink thick = TextInk(bold, em);
        const Ink slanted = TextInk(italic, em);
        // em / 24 more stroke width on strokes of about em / 12: visibly heavier.
        EXPECT_GT(thick.darkness, 1.25 * regular.darkness);
        EXPECT_LT(thick.darkness, 1.9 * regular.darkness);
        // The same ink leaning right: the top runs further right, the baseline stays.
        EXPECT_NEAR(slanted.darkness, regular.darkness, 0.1 * regular.darkness);
        EXPECT_GT(slanted.box.right(), regular.box.right() + em / 20);
        EXPECT_NEAR(slanted.box.bottom(), regular.box.bottom(), 2);
    }
}

#include "support/TurnedSheet.h"

#include "platform/Canvas.h"
#include "platform/EmfRecorder.h"
#include "platform/PainterDevice.h"
#include "platform/Picture.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kCardW = kTurnedCardW;
constexpr int kCardH = kTurnedCardH;

const TPicture& RedPicture()
{
    static TPicture picture;
    if (picture.Empty()) {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        // A white corner shows which way up the picture went.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                image.setPixel(x, y, qRgb(255, 255, 255));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        picture.LoadFromBytes(png, "png");
    }
    return picture;
}

// A red picture at the top left (its own top left white), a blue square at the
// bottom right, a hatched fill, a wide dashed line, text, and an ellipse cut to a
// band by a clipping rectangle.
void DrawCard(HDC dc)
{
    TCanvas canvas(dc);
    canvas.StretchDraw({0, 0, 1000, 1000}, RedPicture());
    canvas.Pen.Style = psClear;
    canvas.Brush.Color = clBlue;
    canvas.Rectangle(4500, 8100, 5500, 9100);

    canvas.Brush.Style = bsHorizontal;
    canvas.Brush.Color = clBlack;
    canvas.FillRect({500, 1500, 5000, 3000});

    canvas.Pen.Style = psDash;
    canvas.Pen.Width = 60;
    canvas.Pen.Color = 0x008000;
    canvas.MoveTo(500, 3500);
    canvas.LineTo(5000, 4500);

    canvas.Brush.Style = bsClear;
    canvas.Font.Name = "Arial";
    canvas.Font.SetHeight(-600);
    canvas.Font.Color = clBlack;
    canvas.TextRect({300, 5000, 5200, 6000}, 300, 5000, "Card 名刺", {});

    const int saved = SaveDC(dc);
    IntersectClipRect(dc, 0, 6000, kCardW, 7000);
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 40;
    canvas.Pen.Color = clBlack;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = 0x00A0FF;
    canvas.Ellipse(1000, 6000, 4500, 8000);
    RestoreDC(dc, saved);
}

// The card's units onto a place whose top left is at (left, top) device pixels,
// standing or turned a quarter to the left or right (then the place lies down).
void PlaceCard(HDC dc, int left, int top, int pixelsW, int pixelsH, CardTurn turn)
{
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportOrgEx(dc, left, top);
    if (turn == CardTurn::None) {
        SetWindowExtEx(dc, kCardW, kCardH);
        SetViewportExtEx(dc, pixelsW, pixelsH);
    } else {
        SetWindowExtEx(dc, kCardH, kCardW);
        SetViewportExtEx(dc, pixelsH, pixelsW);
        // Left: the card's top edge along the place's left edge, (x, y) to
        // (y, W - x); right: (H - y, x).
        SetWorldTransform(dc, turn == CardTurn::Left ? XForm{0, -1, 1, 0, 0, kCardW}
                                                     : XForm{0, 1, -1, 0, kCardH, 0});
    }
    DrawCard(dc);
    ModifyWorldTransform(dc, {}, MWT_IDENTITY);
}

QImage White(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

QImage PaintedTurnedCard(CardTurn turn)
{
    const bool lying = turn != CardTurn::None;
    QImage image =
        White(lying ? kTurnedPixelsH : kTurnedPixelsW, lying ? kTurnedPixelsW : kTurnedPixelsH);
    QPainter painter(&image);
    PainterDevice dc(painter, DeviceCapsOf(image));
    PlaceCard(&dc, 0, 0, kTurnedPixelsW, kTurnedPixelsH, turn);
    return image;
}

TEnhMetaFile RecordedTurnedSheet()
{
    const DeviceCaps caps = DeviceCaps::A4At1200Dpi();
    auto recorder = CreateEnhMetaFile(&caps, "", TRect{0, 0, 21000, 29700});
    HDC dc = recorder.get();
    {
        const double perMm = GetDeviceCaps(dc, HORZRES) / double(GetDeviceCaps(dc, HORZSIZE));
        const auto px = [&](double mm) { return int(std::lround(mm * perMm)); };
        const int saved = SaveDC(dc);
        PlaceCard(dc, px(14), px(11), px(55), px(91), CardTurn::None);
        RestoreDC(dc, saved);
        SaveDC(dc);
        PlaceCard(dc, px(100), px(11), px(55), px(91), CardTurn::Left);
        RestoreDC(dc, -1);
        // Upright again after the transform ended: a square below the turned card, in
        // a mapping of its own as every place of a sheet sets one.
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 1, 1);
        SetViewportExtEx(dc, 1, 1);
        SetViewportOrgEx(dc, 0, 0);
        TCanvas canvas(dc);
        canvas.Pen.Style = psClear;
        canvas.Brush.Color = clRed;
        canvas.Rectangle(px(100), px(80), px(110), px(90));
    }
    return CloseEnhMetaFile(*recorder);
}

QImage TurnedSheetByHand()
{
    QImage page = White(kTurnedPageW, kTurnedPageH);
    QPainter painter(&page);
    painter.drawImage(14 * kTurnedPerMm, 11 * kTurnedPerMm, PaintedTurnedCard(CardTurn::None));
    painter.drawImage(100 * kTurnedPerMm, 11 * kTurnedPerMm, PaintedTurnedCard(CardTurn::Left));
    painter.fillRect(100 * kTurnedPerMm, 80 * kTurnedPerMm, 10 * kTurnedPerMm, 10 * kTurnedPerMm,
                     Qt::red);
    return page;
}

void ExpectTurnedSheetColours(const QImage& page, const char* reader)
{
    const auto at = [&](double xMm, double yMm) {
        return page.pixelColor(int(xMm * page.width() / 210), int(yMm * page.height() / 297));
    };
    const auto near = [](const QColor& c, QColor expected) {
        return std::abs(c.red() - expected.red()) < 40 &&
               std::abs(c.green() - expected.green()) < 40 &&
               std::abs(c.blue() - expected.blue()) < 40;
    };
    // The standing card: red at its top left, blue at its bottom right.
    EXPECT_TRUE(near(at(14 + 7, 11 + 7), Qt::red)) << reader;
    EXPECT_TRUE(near(at(14 + 50, 11 + 86), Qt::blue)) << reader;
    // The turned card: white corner at the bottom left, red beside it, blue at the top
    // right, nothing at the top left.
    EXPECT_TRUE(near(at(100 + 0.4, 11 + 55 - 0.4), Qt::white)) << reader;
    EXPECT_TRUE(near(at(100 + 7, 11 + 55 - 7), Qt::red)) << reader;
    EXPECT_TRUE(near(at(100 + 86, 11 + 5), Qt::blue)) << reader;
    EXPECT_TRUE(near(at(100 + 7, 11 + 7), Qt::white)) << reader;
    // Upright again below it.
    EXPECT_TRUE(near(at(105, 85), Qt::red)) << reader;
    EXPECT_TRUE(near(at(115, 85), Qt::white)) << reader;
}

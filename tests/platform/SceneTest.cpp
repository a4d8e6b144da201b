#include "EmfTestUtil.h"

#include "platform/Canvas.h"
#include "platform/PainterDevice.h"
#include "platform/Picture.h"
#include "support/OtherReader.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace emf;
using namespace emftest;

namespace {

// A4 at 4 pixels per millimetre, so the frame maps onto whole pixels.
constexpr int kWidth = 840;
constexpr int kHeight = 1188;
const DeviceCaps kImageCaps{210, 297, kWidth, kHeight, 102, 102};

// Where the picture lands, and its halves: opaque red left, transparent right.
const TRect kPictureRect{7500, 1500, 9800, 2700};

// 40 x 30 pixels: the left half opaque red, the right half fully transparent, a
// half-transparent blue band across the middle rows of the left half.
QByteArray PictureWithAlphaPng()
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, y >= 12 && y < 18 ? qRgba(0, 0, 255, 128) : qRgb(255, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Every canvas operation under an anisotropic mapping whose x and y scales differ
// (10000 x 5000 units onto 190 x 200 mm), laid out in device-independent units the
// way the card sheet is.
void DrawScene(HDC dc, const TPicture& picture)
{
    const int hs = GetDeviceCaps(dc, HORZSIZE), vs = GetDeviceCaps(dc, VERTSIZE);
    const int hr = GetDeviceCaps(dc, HORZRES), vr = GetDeviceCaps(dc, VERTRES);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 10000, 5000);
    SetViewportOrgEx(dc, hr * 10 / hs, vr * 10 / vs);
    SetViewportExtEx(dc, hr * 190 / hs, vr * 200 / vs);
    TCanvas canvas(dc);

    canvas.Pen.Width = 40;
    canvas.Pen.Color = clBlue;
    canvas.Brush.Color = clYellow;
    canvas.Rectangle(200, 200, 2200, 1200);

    canvas.Pen.Style = psDash;
    canvas.Pen.Width = 30;
    canvas.Pen.Color = 0x008000;
    canvas.Brush.Style = bsCross;
    canvas.Brush.Color = clRed;
    canvas.RoundRect(2500, 200, 4500, 1200, 600, 300);

    canvas.Pen.Style = psClear;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = 0x00A000;
    canvas.Ellipse(5000, 200, 7000, 1200);

    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 10;
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = 0x0080FF;
    canvas.Polygon({{8650, 200},
                    {8900, 900},
                    {9800, 900},
                    {9050, 1200},
                    {8250, 1200},
                    {7500, 900},
                    {8400, 900}});

    canvas.Brush.Color = 0xC000C0;
    canvas.PolyBezier({{1200, 2700},
                       {200, 2000},
                       {600, 1400},
                       {1200, 1900},
                       {1800, 1400},
                       {2200, 2000},
                       {1200, 2700}});

    canvas.Pen.Width = 1;
    canvas.Pen.Style = psDot;
    canvas.MoveTo(200, 2900);
    canvas.LineTo(4800, 2900);
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 25;
    canvas.Pen.Color = 0x804000;
    canvas.LineTo(4800, 2800);
    canvas.LineTo(2500, 1500);

    canvas.Brush.Color = 0x800080;
    canvas.FillRect({2500, 1500, 4500, 2700});
    canvas.Brush.Style = bsBDiagonal;
    canvas.Brush.Color = clBlack;
    canvas.FillRect({5000, 1500, 7000, 2700});
    canvas.DrawFocusRect({2700, 1700, 4300, 2500});

    canvas.StretchDraw(kPictureRect, picture);

    canvas.Brush.Style = bsClear;
    canvas.Font.Name = "ＭＳ Ｐゴシック";
    canvas.Font.SetHeight(-300);
    canvas.Font.Color = clBlack;
    TTextStyle centred;
    centred.Alignment = taCenter;
    centred.Layout = tlCenter;
    centred.SingleLine = true;
    canvas.TextRect({200, 3000, 4800, 3800}, 200, 3000, "Cardcal 名刺 2024", centred);
    canvas.Font.Name = "Arial";
    canvas.Font.SetHeight(-250);
    canvas.Font.Color = clBlue;
    canvas.Font.Style = fsBold;
    canvas.TextRect({5000, 3000, 9800, 4800}, 5000, 3000, "First line 一行目\nSecond line", {});
}

const TPicture& ScenePicture()
{
    static TPicture picture;
    if (picture.Empty())
        picture.LoadFromBytes(PictureWithAlphaPng(), "png");
    return picture;
}

QImage Blank()
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage DrawnDirectly()
{
    QImage image = Blank();
    QPainter painter(&image);
    PainterDevice dc(painter, kImageCaps);
    DrawScene(&dc, ScenePicture());
    return image;
}

TEnhMetaFile Recorded()
{
    return Record([](HDC dc) { DrawScene(dc, ScenePicture()); });
}

// The scene inside a hairline along the page's edges, so that the drawing's bounds
// are the whole page.
TEnhMetaFile RecordedWithPageBorder()
{
    return Record([](HDC dc) {
        dc->selectBrush(LogBrush{BS_NULL, clWhite, 0});
        dc->rectangle({0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)});
        DrawScene(dc, ScenePicture());
    });
}

QImage Played(const TEnhMetaFile& mf)
{
    QImage image = Blank();
    QPainter painter(&image);
    PainterDevice dc(painter, kImageCaps);
    EXPECT_TRUE(PlayEnhMetaFile(&dc, mf, {0, 0, kWidth, kHeight}));
    return image;
}

// Two renderings agree when they differ only by anti-aliasing: a pixel of one agrees
// when the other has a pixel at most one pixel away whose premultiplied channels are
// all within kChannelTolerance of it. The direct drawing snaps to whole pixels of the
// image while playback goes through the 1200 dpi reference device, so edges and
// glyphs may shift by a fraction of a pixel.
constexpr int kChannelTolerance = 48;
// Share of the page's pixels that may disagree: glyph edges rendered at another
// sub-pixel phase and the focus frame's dots come to about 0.13%; leaving out one line
// of text gives about 0.4%.
constexpr double kMaxDisagreeingShare = 0.0025;

bool Close(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= kChannelTolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= kChannelTolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= kChannelTolerance &&
           std::abs(qAlpha(a) - qAlpha(b)) <= kChannelTolerance;
}

// Share of pixels of a that no pixel near the same place in b matches.
double DisagreeingShare(const QImage& a, const QImage& b)
{
    long disagreeing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pixel = a.pixel(x, y);
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    found = b.valid(nx, ny) && Close(pixel, b.pixel(nx, ny));
                }
            disagreeing += found ? 0 : 1;
        }
    }
    return double(disagreeing) / (double(a.width()) * a.height());
}

long OpaquePixels(const QImage& image)
{
    long count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
    return count;
}

void ExpectAgree(const QImage& direct, const QImage& played)
{
    EXPECT_LE(DisagreeingShare(direct, played), kMaxDisagreeingShare);
    EXPECT_LE(DisagreeingShare(played, direct), kMaxDisagreeingShare);
}

// The centre of a logical rectangle's part in image pixels, through the scene's mapping.
QPoint ScenePixel(int x, int y)
{
    const double mmX = 10 + x * 190.0 / 10000, mmY = 10 + y * 200.0 / 5000;
    return QPoint(int(mmX * kWidth / 210), int(mmY * kHeight / 297));
}

TEST(Scene, PlaybackLooksLikeTheDirectDrawing)
{
    const QImage direct = DrawnDirectly();
    const TEnhMetaFile mf = Recorded();
    EXPECT_TRUE(EmfIsSound(mf));
    const QImage played = Played(mf);
    // The scene covers a good part of the page, so a missing shape would show.
    EXPECT_GT(OpaquePixels(direct), kWidth * kHeight / 10);
    ExpectAgree(direct, played);
}

TEST(Scene, MissingOrShiftedDrawingIsNoticed)
{
    // The comparison itself must see a real difference: the scene moved by two pixels,
    // without its first shape, without its one-line text.
    const QImage direct = DrawnDirectly();
    QImage shifted = Blank();
    {
        QPainter painter(&shifted);
        painter.drawImage(2, 2, direct);
    }
    const auto without = [&](const TRect& r) {
        QImage image = direct;
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(QRect(ScenePixel(r.Left, r.Top), ScenePixel(r.Right, r.Bottom)),
                         Qt::transparent);
        return image;
    };
    EXPECT_GT(DisagreeingShare(direct, shifted), kMaxDisagreeingShare);
    EXPECT_GT(DisagreeingShare(direct, without({200, 200, 2200, 1200})), kMaxDisagreeingShare);
    EXPECT_GT(DisagreeingShare(direct, without({200, 3000, 4800, 3800})), kMaxDisagreeingShare);
}

TEST(Scene, FileRoundTripPlaysTheSame)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TEnhMetaFile mf = Recorded();
    const std::string name = dir.filePath("scene.emf").toStdString();
    mf.SaveToFile(name);
    const TEnhMetaFile loaded = TEnhMetaFile::LoadFromFile(name);
    EXPECT_TRUE(EmfIsSound(loaded));
    EXPECT_EQ(Played(loaded), Played(mf));
}

TEST(Scene, TransparentPictureAreasStayTransparent)
{
    const QImage direct = DrawnDirectly();
    const TEnhMetaFile mf = Recorded();
    const QImage played = Played(mf);
    const int midX = (kPictureRect.Left + kPictureRect.Right) / 2;
    const QPoint opaque = ScenePixel((kPictureRect.Left + midX) / 2, kPictureRect.Top + 200);
    const QPoint clear = ScenePixel((midX + kPictureRect.Right) / 2, kPictureRect.Top + 200);
    const QPoint band =
        ScenePixel((kPictureRect.Left + midX) / 2, (kPictureRect.Top + kPictureRect.Bottom) / 2);
    for (const QImage* image : {&direct, &played}) {
        EXPECT_EQ(image->pixelColor(opaque), QColor(Qt::red));
        EXPECT_EQ(qAlpha(image->pixel(clear)), 0);
        EXPECT_NEAR(qAlpha(image->pixel(band)), 128, 2);
    }

    // In the file: ALPHABLEND with per-pixel alpha, some pixels fully transparent.
    const auto blends = RecordsOf(mf, EMR_ALPHABLEND);
    ASSERT_EQ(blends.size(), 1u);
    const EmfRecordInfo& rec = blends[0];
    EXPECT_EQ(rec.u8(40), AC_SRC_OVER);
    EXPECT_EQ(rec.u8(42), 255);
    EXPECT_EQ(rec.u8(43), AC_SRC_ALPHA);
    const uint32_t bits = rec.u32(92);
    int transparent = 0, opaqueCount = 0, half = 0;
    for (uint32_t i = 0; i < rec.u32(96); i += 4) {
        const uint8_t alpha = rec.u8(bits + i + 3);
        transparent += alpha == 0;
        opaqueCount += alpha == 255;
        half += alpha == 128;
        EXPECT_LE(std::max({rec.u8(bits + i), rec.u8(bits + i + 1), rec.u8(bits + i + 2)}), alpha);
    }
    EXPECT_EQ(transparent, 20 * 30);
    EXPECT_EQ(opaqueCount, 20 * 24);
    EXPECT_EQ(half, 20 * 6);
}

// A second reader: the file converts to SVG with the A4 size and the drawn text. This
// reader sizes the picture by its bounds, in reference pixels.
TEST(Scene, AnotherReaderConvertsTheFile)
{
    const TEnhMetaFile mf = RecordedWithPageBorder();
    EXPECT_TRUE(EmfIsSound(mf));
    const OtherReading other = ReadInOtherReader(mf);
    SKIP_WITHOUT_OTHER_READER(other);
    const QString& text = other.svg;
    ASSERT_FALSE(text.isEmpty());
    const QRegularExpressionMatch size =
        QRegularExpression(R"re(<svg[^>]*width="([0-9.]+)"[^>]*height="([0-9.]+)")re").match(text);
    ASSERT_TRUE(size.hasMatch()) << text.left(500).toStdString();
    const DeviceCaps device = mf.referenceDevice();
    EXPECT_NEAR(size.captured(1).toDouble() * device.horzSize / device.horzRes, 210.0, 0.1);
    EXPECT_NEAR(size.captured(2).toDouble() * device.vertSize / device.vertRes, 297.0, 0.1);
    EXPECT_TRUE(text.contains("Cardcal")) << text.left(2000).toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("名刺")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("一行目")));
}

} // namespace

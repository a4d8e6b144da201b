#include "platform/Fonts.h"
#include "platform/PainterDevice.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <string>

namespace {

QImage WhiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The box of the pixels at least half covered by ink.
QRect InkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128 || qRed(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The text as the outlines of its glyphs, placed where the painter device puts
// them for TA_TOP at (x, y) under MM_TEXT: the reference a cached glyph must meet.
QImage OutlineReference(const LogFont& font, const std::u16string& text, int x, int y,
                        const DeviceContext& dc, QSize size, QColor color)
{
    const FontShape shape = MeasureFontShape(font);
    const double em = EmHeight(font, shape);
    const double scale = em / kMeasureEm;
    const std::vector<int> advances = dc.charAdvances(text);
    QImage image = WhiteImage(size.width(), size.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    int position = x;
    for (size_t i = 0; i < text.size(); ++i) {
        QPainterPath glyph;
        glyph.addText(QPointF(0, 0), QFontFor(font, kMeasureEm),
                      QString::fromUtf16(text.data() + i, 1));
        QTransform transform;
        transform.translate(position, y + shape.ascent * em);
        transform.scale(scale, scale);
        painter.fillPath(transform.map(glyph), color);
        position += advances[i];
    }
    return image;
}

// Glyphs too large for Qt's glyph cache are drawn from a cache of our own on raster
// devices: they must land where their outlines lie, in their own colour, whole.
TEST(LargeText, GlyphsLandWhereTheirOutlinesLie)
{
    const struct
    {
        int em;
        const char16_t* text;
        bool italic;
    } cases[] = {
        {40, u"Ag", false}, {100, u"Ag", false},  {100, u"字が", false},
        {160, u"Og", true}, {300, u"W字", false}, {700, u"g", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("em " + std::to_string(c.em));
        LogFont font;
        font.height = -c.em;
        font.faceName = "Arial";
        font.italic = c.italic;
        const std::u16string text = c.text;
        const QSize size(c.em * 3, c.em * 2);
        for (QColor color : {QColor(Qt::black), QColor(Qt::blue), QColor(Qt::black)}) {
            QImage drawn = WhiteImage(size.width(), size.height());
            {
                QPainter painter(&drawn);
                PainterDevice dc(painter, DeviceCapsOf(drawn));
                dc.selectFont(font);
                dc.setTextColor(TColor(color.red() | color.green() << 8 | color.blue() << 16));
                dc.setBkMode(TRANSPARENT);
                dc.extTextOut(c.em / 4, c.em / 4, 0, nullptr, text, {});
                painter.end();
                const QImage reference =
                    OutlineReference(font, text, c.em / 4, c.em / 4, dc, size, color);
                const QRect expected = InkBox(reference);
                const QRect got = InkBox(drawn);
                ASSERT_FALSE(expected.isEmpty());
                EXPECT_LE(std::abs(got.left() - expected.left()), 1);
                EXPECT_LE(std::abs(got.top() - expected.top()), 1);
                EXPECT_LE(std::abs(got.right() - expected.right()), 1);
                EXPECT_LE(std::abs(got.bottom() - expected.bottom()), 1);
            }
            // Inside the strokes the text has its own colour, not one a cache kept.
            bool colourFound = false;
            for (int y = 0; y < drawn.height() && !colourFound; ++y)
                for (int x = 0; x < drawn.width() && !colourFound; ++x)
                    colourFound = drawn.pixelColor(x, y) == color;
            EXPECT_TRUE(colourFound);
        }
    }
}

} // namespace

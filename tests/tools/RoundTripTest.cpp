#include "RunTool.h"

#include "card/SampleCard.h"
#include "support/OtherReader.h"
#include "support/PageImages.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

// The exported EMF read back by a second reader (libemf2svg, its SVG drawn by
// librsvg) against the program's own PNG of the same page.
namespace {

constexpr int kDpi = 300;
constexpr double kMmPerPixel = 25.4 / kDpi;

int Pixels(double mm)
{
    return int(std::lround(mm / kMmPerPixel));
}

class RoundTrip : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (!OtherReaderMissing(false).isEmpty())
            GTEST_SKIP() << "emf2svg-conv is not installed";
    }

    // The page as the program draws it and as the other reader draws its EMF.
    std::optional<std::pair<QImage, QImage>> Pages(const QStringList& page)
    {
        const QString emf = dir.filePath("page.emf"), png = dir.filePath("page.png");
        for (const QString& out : {emf, png}) {
            const ToolRun run = RunTool(page + QStringList{"--dpi", QString::number(kDpi), out});
            EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
            if (run.exitCode != 0)
                return std::nullopt;
        }
        const QImage own = QImage(png).convertToFormat(QImage::Format_RGB32);
        const OtherReading other = ReadInOtherReader(emf, own.size());
        if (!other.missing.isEmpty())
            ADD_FAILURE() << other.missing.toStdString() << " is not installed";
        if (other.page.isNull())
            return std::nullopt;
        return std::make_pair(own, other.page);
    }

    QTemporaryDir dir;
};

// The centre of the yellow pixels (the sample card's star) within area; none when
// there are none.
std::optional<QPointF> YellowCentre(const QImage& image, const QRect& area)
{
    int left = area.right(), top = area.bottom(), right = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 80) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    if (right < 0)
        return std::nullopt;
    return QPointF((left + right + 1) / 2.0, (top + bottom + 1) / 2.0);
}

// The ten cards of the sample sheet lie where the program puts them, 14 + 91 j and
// 11 + 55 i mm, within 0.15 mm, each with its picture.
TEST_F(RoundTrip, SampleSheetCardsAndPicturesInTheOtherReader)
{
    const auto pages = Pages({"card", "--sample"});
    ASSERT_TRUE(pages);
    const auto& [own, other] = *pages;

    TMyCard sample;
    BuildSampleCard(sample);
    std::optional<TRect> picture;
    for (int i = 0; i < sample.Count(); ++i)
        if (dynamic_cast<TMyCardImage*>(sample.ItemAt(i)))
            picture = sample.ItemAt(i)->BoundsRect(); // 0.01 mm from the card's corner
    ASSERT_TRUE(picture);

    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 2; ++j) {
            SCOPED_TRACE("card " + std::to_string(i) + ", " + std::to_string(j));
            const double left = 14 + 91 * j, top = 11 + 55 * i;
            // The star in the card's top left corner.
            const QRect corner(Pixels(left), Pixels(top), Pixels(20), Pixels(15));
            const auto ownStar = YellowCentre(own, corner);
            const auto otherStar = YellowCentre(other, corner);
            ASSERT_TRUE(ownStar && otherStar);
            EXPECT_NEAR(otherStar->x() * kMmPerPixel, ownStar->x() * kMmPerPixel, 0.15);
            EXPECT_NEAR(otherStar->y() * kMmPerPixel, ownStar->y() * kMmPerPixel, 0.15);

            const QRect shown(Pixels(left + picture->Left / 100.0),
                              Pixels(top + picture->Top / 100.0), Pixels(picture->Width() / 100.0),
                              Pixels(picture->Height() / 100.0));
            const double differing = DifferingFraction(own.copy(shown), other.copy(shown), 48, 2);
            EXPECT_LT(differing, 0.02);
        }
}

// The centre of the pixels of a pure colour (red or blue) in mm; none when none.
std::optional<QPointF> ColourCentre(const QImage& image, bool red)
{
    double sumX = 0, sumY = 0;
    qint64 count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int strong = red ? qRed(p) : qBlue(p);
            const int others = red ? std::max(qGreen(p), qBlue(p)) : std::max(qRed(p), qGreen(p));
            if (strong > 180 && others < 90) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    if (count == 0)
        return std::nullopt;
    return QPointF(sumX / count * kMmPerPixel, sumY / count * kMmPerPixel);
}

// The calendar page reads back the same: its Sundays and holidays (red) and
// Saturdays (blue) where the program draws them, and little ink anywhere else. The
// other reader draws the Japanese faces with a fallback font of other widths and
// weight, which moves the centre of a colour by up to about 0.3 mm.
TEST_F(RoundTrip, CalendarInTheOtherReader)
{
    const auto pages = Pages({"calendar", "--year", "2024", "--lang", "ja"});
    ASSERT_TRUE(pages);
    const auto& [own, other] = *pages;
    for (bool red : {true, false}) {
        SCOPED_TRACE(red ? "red" : "blue");
        const auto ownCentre = ColourCentre(own, red), otherCentre = ColourCentre(other, red);
        ASSERT_TRUE(ownCentre && otherCentre);
        EXPECT_NEAR(otherCentre->x(), ownCentre->x(), 0.5);
        EXPECT_NEAR(otherCentre->y(), ownCentre->y(), 0.5);
    }
    EXPECT_LT(DifferingFraction(own, other, 96, 2), 0.02);
}

} // namespace

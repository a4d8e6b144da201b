#include "card/CardFile.h"
#include "card/SampleCard.h"
#include "data/MyDataUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include "RunTool.h"
#include "support/PageImages.h"

namespace {

using Outcome = ToolRun;

// cardcal-export card ARGS, without a display.
Outcome ExportCard(const QStringList& args)
{
    return RunTool(QStringList{"card"} + args);
}

QByteArray Contents(const QString& fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

class ExportCardFile : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// The sample card saved to a file exports the very sheet the sample itself gives.
TEST_F(ExportCardFile, SavedSampleCardExportsTheSampleSheet)
{
    TMyCard sample;
    BuildSampleCard(sample);
    ASSERT_TRUE(SaveCardToFile(sample, Path("sample.kcrd").toStdString()));

    const Outcome fromFile = ExportCard({Path("sample.kcrd"), Path("from-file.emf")});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.errors.toStdString();
    const Outcome fromSample = ExportCard({"--sample", Path("sample.emf")});
    ASSERT_EQ(fromSample.exitCode, 0) << fromSample.errors.toStdString();
    const QByteArray sheet = Contents(Path("from-file.emf"));
    EXPECT_GT(sheet.size(), 25000);
    EXPECT_EQ(sheet, Contents(Path("sample.emf")));
}

TEST_F(ExportCardFile, CardFileThatCannotBeOpenedFailsWithAMessage)
{
    {
        QFile text(Path("notes.kcrd"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a card file");
    }
    {
        TMyData damaged;
        TMyDataItem& entry = TMyDataItem::Create(damaged);
        entry.Values().SetValue("ClassName", "TMyCardImage");
        entry.Data().write("no picture", 10);
        ASSERT_TRUE(damaged.SaveToFile(Path("damaged.kcrd").toStdString()));
    }
    for (const char* name : {"notes.kcrd", "damaged.kcrd", "missing.kcrd"}) {
        SCOPED_TRACE(name);
        const Outcome outcome = ExportCard({Path(name), Path("sheet.emf")});
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.errors.contains(QStringLiteral("cardcal-export: ")))
            << outcome.errors.toStdString();
        EXPECT_TRUE(outcome.errors.contains(Path(name))) << outcome.errors.toStdString();
        EXPECT_FALSE(QFile::exists(Path("sheet.emf")));
    }
}

TEST_F(ExportCardFile, FolderGivenAsTheCardFileIsReportedAsAFolder)
{
    ASSERT_TRUE(QDir(Path("")).mkdir("cards.kcrd"));
    const Outcome outcome = ExportCard({Path("cards.kcrd"), Path("sheet.emf")});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.errors.contains(Path("cards.kcrd") + "\": it is a folder, not a card file"))
        << outcome.errors.toStdString();
    EXPECT_FALSE(QFile::exists(Path("sheet.emf")));
}

TEST_F(ExportCardFile, CardFileOutputIsTheCardAsTheProgramSavesIt)
{
    TMyCard sample;
    BuildSampleCard(sample);
    ASSERT_TRUE(SaveCardToFile(sample, Path("sample.kcrd").toStdString()));
    const QByteArray saved = Contents(Path("sample.kcrd"));

    for (const QStringList& args : {QStringList{"--sample", Path("from-sample.KCRD")},
                                    QStringList{Path("sample.kcrd"), Path("from-file.kcrd")}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Outcome outcome = ExportCard(args);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        EXPECT_EQ(Contents(args.last()), saved);
    }
    // Over an existing card, and nothing left beside it.
    const Outcome over = ExportCard({Path("sample.kcrd"), Path("from-file.kcrd")});
    ASSERT_EQ(over.exitCode, 0) << over.errors.toStdString();
    EXPECT_EQ(Contents(Path("from-file.kcrd")), saved);
    EXPECT_EQ(QDir(Path("")).entryList(QDir::Files, QDir::Name),
              (QStringList{"from-file.kcrd", "from-sample.KCRD", "sample.kcrd"}));
}

// A tab or a form feed measures as wide as many tab stops: an image of its cell at
// 300 pixels an em would take gigabytes, and would stall or kill the program at
// its larger zooms. The page itself takes about 140 MB at 600 dpi.
TEST_F(ExportCardFile, ControlCharactersInLargeTextTakeNoHugeImages)
{
    TMyCard card;
    TMyCardLabel* label = AddNewLabel(card);
    label->SetCaption("A\tB\fC");
    label->Font.SetSize(72);
    const QString design = Path("tab.kcrd");
    ASSERT_TRUE(SaveCardToFile(card, design.toStdString()));

    const Outcome png = ExportCard({design, Path("sheet.png"), "--dpi", "600"});
    ASSERT_EQ(png.exitCode, 0) << png.errors.toStdString();
    rusage children{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
    EXPECT_LT(children.ru_maxrss / 1024, 1000) << "peak megabytes of the export";
}

// Text larger than its card is cut at the card's edge on the printed sheet: none of
// it lands outside the ten places nor on the neighbouring card. The page is read back
// by poppler, not by the program's own player.
TEST_F(ExportCardFile, LabelTextLargerThanTheCardStaysOnItsCard)
{
    TMyCard card;
    TMyCardLabel* label = AddNewLabel(card);
    label->SetCaption("WWWW\nWWWW\nWWWW");
    label->Font.SetSize(80); // 40 points
    label->SetAlignment(taLeftJustify);
    label->SetLayout(tlTop);
    label->SetBounds(8000, 3000, 1100, 2500); // at the card's right edge, near its bottom
    const QString design = Path("large.kcrd");
    ASSERT_TRUE(SaveCardToFile(card, design.toStdString()));
    const Outcome pdf = ExportCard({design, Path("sheet.pdf")});
    ASSERT_EQ(pdf.exitCode, 0) << pdf.errors.toStdString();

    constexpr int kDpi = 300;
    QString error;
    const QImage page = RenderPdfPage(Path("sheet.pdf"), kDpi, &error);
    ASSERT_FALSE(page.isNull()) << error.toStdString();
    const auto pixels = [](double mm) { return mm * kDpi / 25.4; };
    // Antialiased edges may tint the pixel beside a place.
    constexpr double kSlack = 1.5;
    int outside = 0, onTheLeftOfACard = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(page.pixel(x, y)) >= 128)
                continue;
            bool inPlace = false;
            for (int place = 0; place < 10; ++place) {
                const double left = pixels(14 + 91 * (place % 2));
                const double top = pixels(11 + 55 * (place / 2));
                if (x + kSlack < left || x - kSlack >= left + pixels(91) || y + kSlack < top ||
                    y - kSlack >= top + pixels(55))
                    continue;
                inPlace = true;
                // The label starts 80 mm into its card: ink before 75 mm came from
                // the card to the left.
                if (x > left + kSlack && x < left + pixels(75))
                    ++onTheLeftOfACard;
            }
            if (!inPlace)
                ++outside;
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(onTheLeftOfACard, 0);
    // The text is there, up to the edge.
    const QRect ink = InkBox(page);
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR(ink.right(), pixels(14 + 91 * 2), 3);
}

// A 48-megapixel phone photo (192 MB decoded whole, beyond Qt's usual 128 MB limit)
// fills a picture item and comes out on every card of the sheet.
TEST_F(ExportCardFile, LargePhotoExports)
{
    QImage photo(8000, 6000, QImage::Format_RGB888);
    photo.fill(QColor(0, 0, 255));
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(photo.save(&buffer, "jpeg"));
    }
    photo = QImage();
    TMyCard card;
    TMyCardImage* image = AddNewImage(card);
    image->SetBounds(500, 500, 8000, 4500); // 80 x 45 mm, about the photo's shape
    image->Picture.LoadFromBytes(jpeg, "jpg");
    const QString design = Path("photo.kcrd");
    ASSERT_TRUE(SaveCardToFile(card, design.toStdString()));

    const Outcome pdf = ExportCard({design, Path("sheet.pdf")});
    ASSERT_EQ(pdf.exitCode, 0) << pdf.errors.toStdString();
    QString error;
    const QImage page = RenderPdfPage(Path("sheet.pdf"), 50, &error);
    ASSERT_FALSE(page.isNull()) << error.toStdString();
    const auto pixels = [](double mm) { return int(mm * 50 / 25.4); };
    for (int place = 0; place < 10; ++place) {
        // The middle of the item on each card: blue, grey level about 29.
        const QPoint middle(pixels(14 + 91 * (place % 2) + 45), pixels(11 + 55 * (place / 2) + 27));
        EXPECT_LT(qGray(page.pixel(middle)), 60) << "place " << place + 1;
    }
}

TEST_F(ExportCardFile, UsageNamesBothFormsOfTheCardCommand)
{
    for (const QStringList& args :
         {QStringList{"--sampel", Path("sheet.emf")}, QStringList{Path("a.kcrd")},
          QStringList{Path("a.kcrd"), Path("b.emf"), Path("c.emf")}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Outcome outcome = ExportCard(args);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.errors.contains("cardcal-export card FILE.kcrd OUT\n"))
            << outcome.errors.toStdString();
    }
}

} // namespace

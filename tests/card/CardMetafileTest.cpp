/*
 * Records whole sheets as enhanced metafiles and checks both the records and the file handling
 * around them. MakeMetafile paints the ten cards against a fixed A4 device, and SaveToMetafile
 * must put the same bytes in a file. fillCard supplies the contents, ThrowingShape an item whose
 * drawing fails. The save tests also list the temporary directory, so that a file left beside the
 * target is noticed.
 */
#include "card/CardUnit.h"
#include "platform/EmfFormat.h"
#include "support/EmfCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A card with one item of every kind, as the sample card has.
void fillCard(TMyCard& card)
{
    auto* frame = card.Add<TMyCardShape>();
    frame->SetBounds(3200, 3100, 5800, 2300);
    frame->SetShape(2);
    frame->Pen.Width = 2;
    auto* label = card.Add<TMyCardLabel>();
    label->SetBounds(0, 2300, 9100, 900);
    label->SetCaption("Orvenna で印刷ソフトを作りませんか？");
    label->Font.Name = "ＭＳ Ｐ明朝";
    label->Font.SetSize(23);
    auto* image = card.Add<TMyCardImage>();
    image->SetBounds(6300, 100, 2750, 1800);
    // The picture has an alpha channel, and each drawing of it gives one alpha-blend record, which
    // the sheet test counts.
    image->Picture.LoadFromFile(":/sample-picture.png");
    auto* star = card.Add<TMyCardShape>();
    star->SetBounds(500, 200, 700, 512);
    star->SetShape(12);
    star->SetBrush(TBrush{clYellow, bsSolid});
    auto* heart = card.Add<TMyCardShape>();
    heart->SetBounds(100, 4000, 1000, 1000);
    heart->SetShape(110);
}

class ThrowingShape : public TMyCardShape
{
public:
    void Draw(TCanvas&) override { throw PlatformError("broken item"); }
};

// A file that cannot be opened gives an empty vector, which fails a comparison with non-empty
// contents.
std::vector<uint8_t> fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return std::vector<uint8_t>(data.begin(), data.end());
}

TEST(CardMetafile, EmptyCardIsABlankA4Page)
{
    TMyCard card;
    const TEnhMetaFile metafile = card.MakeMetafile({});
    EXPECT_TRUE(EmfIsSound(metafile));
    // The frame is in units of 0.01 mm, the bounds below in pixels: 210 mm * 1200 / 25.4 = 9921.
    EXPECT_EQ(metafile.frame(), Rect(0, 0, 21000, 29700));
    EXPECT_EQ(metafile.bounds(), Rect(0, 0, 9921, 14031)); // the page, with nothing drawn
    EXPECT_EQ(metafile.referenceDevice().horzRes, DeviceCaps::A4At1200Dpi().horzRes);
    EXPECT_EQ(metafile.referenceDevice().vertRes, DeviceCaps::A4At1200Dpi().vertRes);
}

TEST(CardMetafile, SheetIsRecordedAgainstTheFixedA4Device)
{
    TMyCard card;
    fillCard(card);
    const TEnhMetaFile metafile = card.MakeMetafile({});
    EXPECT_TRUE(EmfIsSound(metafile));
    EXPECT_EQ(metafile.frame(), Rect(0, 0, 21000, 29700));

    // Ten cards, each mapped onto its place in 1200 dpi pixels. A picture is written
    // from the origin in those pixels, and its card's origin set again after it.
    std::vector<TPoint> origins;
    // Offset 8 skips the record's type and size, four bytes each. Leaving out (0, 0) and a repeat
    // of the last origin counts a card once, although its origin is set again after the picture.
    for (const EmfRecordInfo& record : EmfRecords(metafile))
        if (record.type == emf::EMR_SETVIEWPORTORGEX && record.point(8) != TPoint{0, 0} &&
            (origins.empty() || origins.back() != record.point(8)))
            origins.push_back(record.point(8));
    ASSERT_EQ(origins.size(), 10u);
    // The margins of 14 and 11 mm at 1200 dpi are 661.4 and 519.7 pixels, with the fraction
    // dropped. The second column starts at 14 + 91 = 105 mm, pixel 4960, and the fifth row at 11 +
    // 4 * 55 = 231 mm, pixel 10913.
    EXPECT_EQ(origins[0], (TPoint{661, 519}));
    EXPECT_EQ(origins[1], (TPoint{4960, 519}));
    EXPECT_EQ(origins[9], (TPoint{4960, 10913}));
    // every item of every card is drawn: the label's text ten times
    size_t captions = 0;
    for (const EmfText& text : EmfTexts(metafile))
        captions += text.utf8() == "Orvenna で印刷ソフトを作りませんか？";
    EXPECT_EQ(captions, 10u);
    EXPECT_EQ(EmfCount(metafile, emf::EMR_ALPHABLEND), 10u);
}

TEST(CardMetafile, NamedRecordingIsAlsoWrittenToTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TMyCard card;
    fillCard(card);
    const QString path = dir.filePath("sheet.emf");
    const TEnhMetaFile metafile = card.MakeMetafile(path.toStdString());
    // Compared while the metafile still exists, so the file has to be complete when MakeMetafile
    // returns.
    EXPECT_EQ(fileBytes(path), BytesOf(metafile));
}

TEST(CardMetafile, SaveReplacesTheTargetWithTheWholeSheet)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("名刺.emf");
    {
        // The block closes this file before the save. Its greater length would leave a tail if the
        // target were merely written over.
        QFile old(path); // an earlier, longer file
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(2'000'000, 'x'));
    }
    TMyCard card;
    fillCard(card);
    card.SaveToMetafile(path.toStdString());
    const TEnhMetaFile saved = TEnhMetaFile::LoadFromFile(path.toStdString());
    EXPECT_TRUE(EmfIsSound(saved));
    // A second recording must give identical bytes, so nothing that varies between recordings may
    // enter the records.
    EXPECT_EQ(BytesOf(saved), BytesOf(card.MakeMetafile({})));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"名刺.emf"});
}

TEST(CardMetafile, FailedSaveLeavesTheTargetAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("card.emf");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier");
    }
    TMyCard card;
    // The item throws while the sheet is being recorded, so the save has to fail without having
    // touched the target.
    card.Add(std::make_unique<ThrowingShape>());
    EXPECT_THROW(card.SaveToMetafile(path.toStdString()), PlatformError);
    const std::vector<uint8_t> earlier{'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    EXPECT_EQ(fileBytes(path), earlier);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"card.emf"});
}

TEST(CardMetafile, UncreatableFileIsAReadableError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("missing/card.emf").toStdString();
    TMyCard card;
    fillCard(card);
    try {
        card.SaveToMetafile(path);
        FAIL() << "no error";
    } catch (const PlatformError& error) {
        // The message has to contain the path in UTF-8, the form it was passed in.
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

} // namespace

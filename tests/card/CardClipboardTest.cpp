/*
 * Checks that card items turned into clipboard bytes come back equal, that bad bytes are refused,
 * and how far pasted items are moved. Most tests fill a card, collect pointers to its items,
 * encode them and decode the bytes into new items that the result owns. Originals and copies are
 * then compared through their text descriptions or by encoding again. The pointers borrow from the
 * card, which must outlive them. The paste rule is tested apart from this, on plain rectangles
 * from a table.
 */
#include "card/CardClipboard.h"
#include "card/SampleCard.h"
#include "support/CardFileTestHelpers.h"
#include "support/Fixtures.h"
#include "support/TestPictures.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <random>

namespace {

using namespace cardfile_test;

// Tests compare the results of separate calls, so the encoder must give the same bytes for the
// same pixels.
QByteArray JpegBytes()
{
    QImage image(9, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG"));
    return bytes;
}

void AddPicture(TMyCard& card, const QByteArray& bytes, const char* ext)
{
    TMyCardImage* image = AddNewImage(card);
    image->SetBounds(4000, 500, 1500, 900);
    // Without bytes the item stays an image with no picture loaded, a state the clipboard must
    // carry too.
    if (!bytes.isEmpty())
        image->Picture.LoadFromBytes(bytes, ext);
    image->Picture.Transparent = true; // as every picture read from a card file is
}

// One item of every kind and every way of setting it the clipboard must carry.
void AddEveryKind(TMyCard& card)
{
    // Tests below pick items by position, so the order here matters: labels at 0 and 1, pictures
    // at 2 to 4, shapes at 5 to 29, codes at 30 and 31. A new item put in between would shift
    // them.
    TMyCardLabel* plain = AddNewLabel(card);
    plain->ItemName = "会社名";
    plain->SetBounds(150, 220, 4500, 480);
    plain->SetCaption("株式会社 例");
    plain->SetAlignment(taRightJustify);
    plain->SetLayout(tlBottom);
    plain->Font.Name = "IPAGothic";
    plain->Font.SetSize(21);
    plain->Font.Style = fsBold | fsItalic;
    plain->Font.Color = 0x123456;

    TMyCardLabel* lines = AddNewLabel(card);
    lines->SetBounds(7000, 300, 900, 4000);
    // Both kinds of line break, and a typed backslash with an n that must not come back as a
    // break.
    lines->SetCaption("山田 太郎\r\n営業部\nTel \\n 03");
    lines->SetTypesetting({true, true, 150, -50});

    AddPicture(card, RedPng(7, 5), ".png");
    AddPicture(card, JpegBytes(), ".jpg");
    AddPicture(card, {}, "");

    int n = 0;
    // n counts the shapes and is not the kind: kind 100 is the fifteenth and has n = 14. Bounds
    // and colours are worked out from n, so a value that ends up on the wrong shape shows.
    for (int kind : {0,  1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11, 12,
                     13, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}) {
        TMyCardShape* shape = AddNewShape(card);
        shape->SetBounds(100 * n, 50 * n, 700 + n, 600 - n);
        shape->SetShape(kind);
        TPen pen = shape->Pen;
        // At the last shape, n = 24, this is 0x183048: the three bytes stay different and none
        // overflows into the next.
        pen.Color = 0x010203 * n;
        pen.Style = TPenStyle(n % 6);
        pen.Width = 1 + n % 4;
        shape->SetPen(pen);
        TBrush brush = shape->Brush;
        brush.Color = 0xFF0000 - n;
        brush.Style = TBrushStyle(n % 8);
        shape->SetBrush(brush);
        ++n;
    }

    TMyCardQrCode* url = AddNewQrCode(card);
    // A failed ASSERT leaves this function but not the test that called it, which goes on with the
    // items added so far.
    ASSERT_TRUE(url->SetCode("https://example.jp/", QrLevel::M));
    TMyCardQrCode* name = AddNewQrCode(card);
    name->SetBounds(6500, 3000, 2000, 2000);
    ASSERT_TRUE(name->SetCode("山田\r\n太郎", QrLevel::H));
    name->SetColor(clBlue);
    name->SetQuietZone(false);
}

// The pointers stay the card's own and must not be used after it is gone.
std::vector<const TMyCardItem*> ItemsOf(const TMyCard& card)
{
    std::vector<const TMyCardItem*> items;
    for (int i = 0; i < card.Count(); ++i)
        items.push_back(card.ItemAt(i));
    return items;
}

std::vector<std::string> Describe(const std::vector<std::unique_ptr<TMyCardItem>>& items)
{
    std::vector<std::string> lines;
    for (const auto& item : items)
        lines.push_back(DescribeItem(*item));
    return lines;
}

TEST(CardClipboard, EveryKindComesBackWithEveryProperty)
{
    TMyCard card;
    AddEveryKind(card);
    ASSERT_EQ(card.Count(), 2 + 3 + 25 + 2);
    const DecodedCardItems decoded = DecodeCardItems(EncodeCardItems(ItemsOf(card)));
    EXPECT_TRUE(decoded.Error.isEmpty()) << decoded.Error.toStdString();
    EXPECT_EQ(Describe(decoded.Items), DescribeCard(card));
}

TEST(CardClipboard, PicturesKeepTheirOwnBytes)
{
    TMyCard card;
    AddPicture(card, JpegBytes(), ".jpg");
    const DecodedCardItems decoded = DecodeCardItems(EncodeCardItems(ItemsOf(card)));
    ASSERT_EQ(decoded.Items.size(), 1u);
    const auto* image = dynamic_cast<const TMyCardImage*>(decoded.Items[0].get());
    ASSERT_NE(image, nullptr);
    // JPEG loses detail when encoded anew, so equal bytes show that the picture was carried over
    // and not saved again.
    EXPECT_EQ(image->Picture.SaveToBytes(), JpegBytes());
    EXPECT_EQ(image->Picture.Format(), "jpeg");
}

// A picture pasted thanks to its extension (its signature damaged) copies and
// pastes again, still the same bytes.
TEST(CardClipboard, APictureReadByItsExtensionCopiesAgain)
{
    QByteArray gif = FileBytes(FixturePath("pictures/band.gif"));
    // The file now starts with "gIF", no valid signature, which leaves the extension to tell the
    // format.
    gif[0] = 'g';
    TMyCard card;
    AddPicture(card, gif, ".gif");
    DecodedCardItems decoded = DecodeCardItems(EncodeCardItems(ItemsOf(card)));
    for (int copy = 0; copy < 2; ++copy) {
        ASSERT_EQ(decoded.Items.size(), 1u) << decoded.Error.toStdString();
        const auto* image = dynamic_cast<const TMyCardImage*>(decoded.Items[0].get());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Picture.SaveToBytes(), gif);
        const TMyCardItem* again[] = {image};
        // image belongs to the old decoded, so the order counts: the right side is finished before
        // the assignment destroys the old items. The second pass checks what the first one
        // encoded.
        decoded = DecodeCardItems(EncodeCardItems(again));
    }
}

// The clipboard holds a card file of just the copied items: the file code writes
// the same bytes and the file reader reads them back.
TEST(CardClipboard, ItemsAreACardFileOfTheirOwn)
{
    TMyCard card;
    AddEveryKind(card);
    const QByteArray bytes = EncodeCardItems(ItemsOf(card));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string saved = dir.filePath("saved.kcrd").toStdString();
    ASSERT_TRUE(SaveCardToFile(card, saved));
    // Holds because this card has nothing on its back; a back would be one more entry in the file.
    EXPECT_EQ(FileBytes(saved), bytes);

    const std::string copied = dir.filePath("copied.kcrd").toStdString();
    WriteFileBytes(copied, bytes);
    TMyCard opened;
    ASSERT_TRUE(LoadCardFromFile(opened, copied));
    EXPECT_EQ(DescribeCard(opened), DescribeCard(card));
}

TEST(CardClipboard, ItemsComeBackInTheOrderTheyWereCopiedAndEncodeAgainTheSame)
{
    TMyCard card;
    AddEveryKind(card);
    // Deliberately not in card order: a code, a label, the image without a picture and a shape.
    const std::vector<const TMyCardItem*> chosen{card.ItemAt(31), card.ItemAt(0), card.ItemAt(4),
                                                 card.ItemAt(12)};
    const QByteArray bytes = EncodeCardItems(chosen);
    const DecodedCardItems decoded = DecodeCardItems(bytes);
    std::vector<std::string> expected;
    for (const TMyCardItem* item : chosen)
        expected.push_back(DescribeItem(*item));
    EXPECT_EQ(Describe(decoded.Items), expected);
    std::vector<const TMyCardItem*> again;
    for (const auto& item : decoded.Items)
        again.push_back(item.get());
    EXPECT_EQ(EncodeCardItems(again), bytes);
}

TEST(CardClipboard, PlainTextHoldsTheLabelsTextsLineByLine)
{
    TMyCard card;
    AddEveryKind(card);
    const std::vector<const TMyCardItem*> mixed{card.ItemAt(1), card.ItemAt(10), card.ItemAt(0)};
    // The texts follow the order given, not that of the card. The shape between the labels leaves
    // no blank line, and \r\n has become \n.
    EXPECT_EQ(CardItemsText(mixed), QStringLiteral("山田 太郎\n営業部\nTel \\n 03\n株式会社 例"));
    // mixed is used again below, so its pointers must stay valid while the card grows.
    TMyCardLabel* empty = AddNewLabel(card);
    empty->SetCaption("");
    const std::vector<const TMyCardItem*> noText{card.ItemAt(10), card.ItemAt(31), empty};
    EXPECT_EQ(CardItemsText(noText), QString());

    QMimeData withText;
    PutCardItems(withText, mixed);
    EXPECT_TRUE(HasCardItems(withText));
    EXPECT_EQ(withText.text(), CardItemsText(mixed));
    EXPECT_EQ(withText.data(QString::fromLatin1(kCardItemsMimeType)), EncodeCardItems(mixed));

    QMimeData shapesOnly;
    PutCardItems(shapesOnly, noText);
    EXPECT_TRUE(HasCardItems(shapesOnly));
    // Setting even an empty text would make hasText true, so no text may be set at all.
    EXPECT_FALSE(shapesOnly.hasText());
    EXPECT_FALSE(HasCardItems(QMimeData()));
}

TEST(CardClipboard, ASingleDrawingGoesAlsoAsItsSvgFile)
{
    const QByteArray svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="2"><rect width="4" height="2"/></svg>)";
    TMyCard card;
    TMyCardImage* drawing = AddNewImage(card);
    drawing->Picture.LoadFromBytes(svg, ".svg");
    TMyCardLabel* label = AddNewLabel(card);
    const QString type = QStringLiteral("image/svg+xml");

    QMimeData alone;
    PutCardItems(alone, std::vector<const TMyCardItem*>{drawing});
    EXPECT_EQ(alone.data(type), svg);
    QMimeData withLabel;
    PutCardItems(withLabel, std::vector<const TMyCardItem*>{drawing, label});
    // With a second item the drawing alone would no longer stand for what was copied.
    EXPECT_FALSE(withLabel.hasFormat(type));
    // Pasted back, the program's own format wins: one picture item, the same bytes.
    const DecodedCardItems pasted =
        DecodeCardItems(alone.data(QString::fromLatin1(kCardItemsMimeType)));
    ASSERT_EQ(pasted.Items.size(), 1u);
    EXPECT_EQ(dynamic_cast<const TMyCardImage&>(*pasted.Items[0]).Picture.SaveToBytes(), svg);
}

void ExpectRefused(const QByteArray& bytes, const QString& part = {})
{
    const DecodedCardItems decoded = DecodeCardItems(bytes);
    EXPECT_TRUE(decoded.Items.empty());
    EXPECT_FALSE(decoded.Error.isEmpty());
    if (!part.isEmpty()) {
        EXPECT_TRUE(decoded.Error.contains(part)) << decoded.Error.toStdString();
    }
}

QByteArray SmallPayload()
{
    TMyCard card;
    TMyCardLabel* label = AddNewLabel(card);
    label->SetCaption("一行目\n二行目");
    AddNewShape(card);
    EXPECT_TRUE(AddNewQrCode(card)->SetCode("QR", QrLevel::L));
    return EncodeCardItems(ItemsOf(card));
}

// Builds a container entry by entry without going through card items, so a test can choose a
// signature, class name or data that EncodeCardItems would not write.
QByteArray Container(uint32_t signature, const std::vector<Entry>& entries)
{
    TMyData data(signature);
    for (const Entry& entry : entries) {
        TMyDataItem& item = TMyDataItem::Create(data);
        for (const std::string& line : entry.lines)
            item.Values().Add(line);
        item.Data().write(entry.data.constData(), entry.data.size());
    }
    std::ostringstream stream(std::ios::binary);
    EXPECT_GT(data.SaveToStream(stream), 0);
    const std::string bytes = stream.str();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

TEST(CardClipboard, DamagedOrForeignBytesGiveAnErrorAndNoItem)
{
    const QByteArray good = SmallPayload();
    ASSERT_EQ(DecodeCardItems(good).Items.size(), 3u);
    ExpectRefused({}, QStringLiteral("壊れて"));
    ExpectRefused("Just some text from another program.", QStringLiteral("壊れて"));
    // Cuts the data at every length, so even a missing last byte must be noticed.
    for (qsizetype size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        ExpectRefused(good.left(size), QStringLiteral("壊れて"));
    }
    QByteArray badCheck = good;
    badCheck[12] = static_cast<char>(badCheck[12] ^ 1);
    ExpectRefused(badCheck, QStringLiteral("壊れて"));

    // A key block claimed to be 2 GB long, with a check word that fits it.
    QByteArray huge = good;
    // Lowest byte first this is 0x7FFFFFF0, 16 short of 2 GB and still positive as a signed 32-bit
    // number. The check word at 12 is the exclusive or of the three words before it, so it is
    // worked out anew; otherwise the check would refuse the data before the length mattered.
    const unsigned char length[4] = {0xF0, 0xFF, 0xFF, 0x7F};
    for (int i = 0; i < 4; ++i) {
        huge[4 + i] = static_cast<char>(length[i]);
        huge[12 + i] = static_cast<char>(good[i] ^ length[i] ^ good[8 + i]);
    }
    ExpectRefused(huge, QStringLiteral("壊れて"));

    ExpectRefused(Container(0x12345678, {Entry({"ClassName=TMyCardShape"})}),
                  QStringLiteral("壊れて"));
    // A class the reader does not know is skipped, which leaves nothing: the same error as for no
    // entries, not the one for damage.
    ExpectRefused(Container(0, {Entry({"ClassName=TSomethingElse", "Left=10"})}),
                  QStringLiteral("項目がありません"));
    ExpectRefused(Container(0, {}), QStringLiteral("項目がありません"));
    // The shape before the bad picture is given up too, so a paste is never half done.
    ExpectRefused(Container(0, {Entry({"ClassName=TMyCardShape"}),
                                Entry({"ClassName=TMyCardImage", "FileExt=.png"},
                                      QByteArray("not a picture at all"))}),
                  QStringLiteral("画像"));
}

// Bytes damaged anywhere give items or an error, never a crash or both.
TEST(CardClipboard, RandomlyDamagedBytesNeverCrash)
{
    TMyCard card;
    AddEveryKind(card);
    const QByteArray good = EncodeCardItems(ItemsOf(card));
    // The fixed seed repeats the same damage in each run of the test, so a reported run number can
    // be tried again.
    std::mt19937 random(25);
    for (int run = 0; run < 300; ++run) {
        QByteArray bytes = good;
        for (int i = 0; i < 1 + run % 5; ++i) {
            const auto at = std::uniform_int_distribution<qsizetype>(0, bytes.size() - 1)(random);
            bytes[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
        }
        const DecodedCardItems decoded = DecodeCardItems(bytes);
        // Exactly one of the two must be empty: items with an error fail here, and so does nothing
        // at all without an error. A random byte may equal the old one, so success is allowed.
        EXPECT_NE(decoded.Items.empty(), decoded.Error.isEmpty()) << run;
    }
}

struct PasteCase
{
    const char* name;
    std::vector<TRect> pasted;
    bool duplicate;
    // In hundredths of a millimetre; one step is 200.
    int32_t shift;
};

// Already on the card: (0, 0)-(1000, 1000) and the same moved by 2 mm.
const std::vector<TRect> kExisting{{0, 0, 1000, 1000}, {200, 200, 1200, 1200}};

// A place is taken when a pasted rectangle equals an existing one in all four edges. From (0, 0)
// both 0 and 200 are taken, which gives 400. In the row without room, 400 would bring the right
// edge from 8900 to 9300, past the card's 9100, so the answer falls back to 200 although that
// place is taken.
const PasteCase kPastes[] = {
    {"FreePlaceKept", {{5000, 0, 6000, 1000}}, false, 0},
    {"OnAnItemGoesPastEveryTakenStep", {{0, 0, 1000, 1000}}, false, 400},
    {"SameAreaButAnotherSizeIsFree", {{0, 0, 1000, 999}}, false, 0},
    {"DuplicateAlwaysMoves", {{5000, 0, 6000, 1000}}, true, 200},
    {"DuplicateGoesPastATakenStep", {{0, 0, 1000, 1000}}, true, 400},
    {"OneItemOfAGroupDecidesForAll", {{5000, 0, 6000, 1000}, {0, 0, 1000, 1000}}, false, 400},
    // No free step before the items would cross the card's right edge: one step.
    {"NoRoomOnTheCardOneStep", {{0, 0, 1000, 1000}, {8000, 4000, 8900, 5000}}, false, 200},
    {"NothingPasted", {}, false, 0},
};

class PasteShiftTest : public testing::TestWithParam<PasteCase>
{
};

TEST_P(PasteShiftTest, FollowsTheRule)
{
    const PasteCase& c = GetParam();
    EXPECT_EQ(PasteShift(c.pasted, kExisting, c.duplicate), c.shift);
}

// The row names become part of the test names, so they must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, PasteShiftTest, testing::ValuesIn(kPastes),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

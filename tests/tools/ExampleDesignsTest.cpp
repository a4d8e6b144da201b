// The sample designs in examples/ are the cards built here. Run with
// CARDCAL_WRITE_EXAMPLES=1 to write them again after changing a design.

#include "card/CardFile.h"
#include "card/QrCodeItem.h"
#include "card/QrCodeVCard.h"
#include "support/FilledRectangle.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::string ExamplePath(const std::string& name)
{
    return FixturePath("../../examples/" + name);
}

TMyCardLabel* AddLabel(TMyCard& card, const char* name, const std::string& caption, CardBounds b,
                       int halfPoints, TFontStyles style = 0, TAlignment alignment = taLeftJustify)
{
    TMyCardLabel* label = AddNewLabel(card);
    label->ItemName = name;
    label->SetBounds(b.Left, b.Top, b.Width, b.Height);
    label->SetCaption(caption);
    label->SetAlignment(alignment);
    TFont font = label->Font;
    font.Name = "ＭＳ Ｐゴシック";
    font.SetSize(halfPoints);
    font.Style = style;
    label->SetFont(font);
    return label;
}

TMyCardQrCode* AddQrCode(TMyCard& card, const char* name, const std::string& text, CardBounds b)
{
    TMyCardQrCode* code = AddNewQrCode(card);
    code->ItemName = name;
    code->SetBounds(b.Left, b.Top, b.Width, b.Height);
    EXPECT_TRUE(code->SetCode(text, QrLevel::M));
    return code;
}

// A card with two QR codes: the company's web address and the holder's contact.
void BuildQrCard(TMyCard& card)
{
    AddLabel(card, "Company", "株式会社サンプル商事", {500, 400, 5000, 500}, 22);
    AddLabel(card, "Name", "山田 太郎", {500, 1300, 5000, 900}, 40, fsBold);
    AddLabel(card, "Phone", "TEL 03-1234-5678", {500, 2500, 5000, 450}, 16);
    AddLabel(card, "Email", "taro@example.jp", {500, 2950, 5000, 450}, 16);
    AddLabel(card, "Caption URL", "Web", {5600, 4700, 1500, 400}, 14, 0, taCenter);
    AddLabel(card, "Caption vCard", "連絡先", {7300, 4700, 1500, 400}, 14, 0, taCenter);
    AddQrCode(card, "Web QR", "https://www.example.jp/", {5600, 3100, 1500, 1500});
    AddQrCode(card, "Contact QR",
              BuildVCard({"山田", "太郎", "株式会社サンプル商事", "03-1234-5678", "taro@example.jp",
                          "https://www.example.jp/", ""}),
              {7300, 3100, 1500, 1500});
}

// A member card filled from members.csv: labels and a contact QR code with fields.
void BuildMemberCard(TMyCard& card)
{
    AddLabel(card, "Company", "{会社}", {500, 400, 5600, 500}, 20);
    AddLabel(card, "Title", "{役職}", {500, 1100, 5600, 400}, 16);
    AddLabel(card, "Name", "{姓} {名}", {500, 1600, 5600, 900}, 40, fsBold);
    AddLabel(card, "Number", "会員番号 {番号}", {500, 2700, 5600, 400}, 14);
    AddLabel(card, "Address", "{住所}", {500, 3800, 8200, 400}, 14);
    AddLabel(card, "Contact", "TEL {電話}  {メール}", {500, 4400, 8200, 400}, 14);
    AddQrCode(card, "Contact QR",
              BuildVCard({"{姓}", "{名}", "{会社}", "{電話}", "{メール}", "", ""}),
              {6500, 500, 2200, 2200});
}

// A traditional card: company and a three-line address across, the title and the
// name in vertical writing down the right-hand part, the name spread evenly.
void BuildTategakiCard(TMyCard& card)
{
    AddLabel(card, "Company", "株式会社サンプル商事", {500, 500, 5400, 500}, 22);
    TMyCardLabel* address = AddLabel(
        card, "Address", "〒100-0005 東京都千代田区丸の内1-1-1\nサンプルビル 3階\nTEL 03-1234-5678",
        {500, 3900, 5600, 1200}, 14);
    address->SetLayout(tlBottom);
    address->SetTypesetting({false, false, 130, 0});
    TMyCardLabel* title =
        AddLabel(card, "Title", "営業部　マネージャー", {7700, 600, 700, 4300}, 18);
    title->SetTypesetting({true, false, 100, 100});
    title->SetLayout(tlCenter);
    TMyCardLabel* name = AddLabel(card, "Name", "山田　太郎", {6500, 600, 1100, 4300}, 44, fsBold);
    name->SetTypesetting({true, true, 100, 0});
    name->SetLayout(tlCenter);
    TFont mincho = name->Font;
    mincho.Name = "ＭＳ Ｐ明朝";
    name->SetFont(mincho);
}

QByteArray Contents(const std::string& fileName);

// A card with the company's logo as a vector drawing (the Vim logo, an SVG of
// paths and fills) beside the company's name and the holder's.
void BuildLogoCard(TMyCard& card)
{
    TMyCardImage* logo = AddNewImage(card);
    logo->ItemName = "Logo";
    logo->SetBounds(500, 500, 1800, 1800);
    logo->Picture.LoadFromBytes(Contents(FixturePath("pictures/vim-logo.svg")), ".svg");
    AddLabel(card, "Company", "株式会社サンプル商事", {2600, 800, 6000, 500}, 22);
    AddLabel(card, "Name", "山田 太郎", {2600, 1500, 6000, 900}, 40, fsBold);
    AddLabel(card, "Phone", "TEL 03-1234-5678", {500, 4300, 8000, 450}, 16);
}

// A standing 55 x 91 mm card, the traditional 縦型: title and name set vertically
// from the top, the name spread evenly, company and address across the foot.
void BuildTateCard(TMyCard& card)
{
    ASSERT_TRUE(card.SetSize(5500, 9100));
    TMyCardLabel* title = AddLabel(card, "Title", "営業部　部長", {3900, 800, 700, 4000}, 20);
    title->SetTypesetting({true, false, 100, 100});
    TMyCardLabel* name = AddLabel(card, "Name", "山田　太郎", {2300, 800, 1300, 5000}, 52, fsBold);
    name->SetTypesetting({true, true, 100, 0});
    TFont mincho = name->Font;
    mincho.Name = "ＭＳ Ｐ明朝";
    name->SetFont(mincho);
    AddLabel(card, "Company", "株式会社サンプル商事", {500, 6700, 4500, 500}, 22);
    TMyCardLabel* address = AddLabel(
        card, "Address", "〒100-0005 東京都千代田区丸の内1-1-1\nサンプルビル 3階\nTEL 03-1234-5678",
        {500, 7400, 4500, 1200}, 13);
    address->SetLayout(tlBottom);
    address->SetTypesetting({false, false, 130, 0});
}

// Turned and mirrored items: a tagline turned 30 degrees, a band across the
// corner turned 45 degrees, and the logo picture turned a quarter and mirrored.
void BuildTurnedCard(TMyCard& card)
{
    // A light blue band.
    AddFilledRectangle(card, 0xC08040, {{6200, -300, 10200, 700}, 450})->ItemName = "Band";
    AddLabel(card, "Company", "株式会社サンプル商事", {500, 500, 5400, 500}, 22);
    AddLabel(card, "Name", "山田 太郎", {500, 1500, 5000, 900}, 40, fsBold);
    AddLabel(card, "Tagline", "ようこそ！", {4800, 3300, 3000, 600}, 24, fsBold, taCenter)
        ->SetRotation(3300);
    TMyCardImage* logo = AddNewImage(card);
    logo->ItemName = "Logo";
    QFile picture(QStringLiteral(":/sample-picture.png"));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    logo->Picture.LoadFromBytes(picture.readAll(), ".png");
    logo->Picture.Transparent = true; // as the reader sets it
    logo->SetPlacement({{500, 3000, 2500, 4300}, 900, true, false});
}

QByteArray Contents(const std::string& fileName)
{
    QFile file(QString::fromStdString(fileName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Example
{
    const char* file;
    void (*build)(TMyCard&);
};

class ExampleDesigns : public testing::TestWithParam<Example>
{
};

TEST_P(ExampleDesigns, FileHoldsTheDesignAndOpensAgainIdentical)
{
    TMyCard card;
    GetParam().build(card);
    const std::string example = ExamplePath(GetParam().file);
    if (qEnvironmentVariableIsSet("CARDCAL_WRITE_EXAMPLES")) {
        ASSERT_TRUE(SaveCardToFile(card, example));
    }
    QTemporaryDir dir;
    const std::string built = dir.filePath("built.kcrd").toStdString();
    ASSERT_TRUE(SaveCardToFile(card, built));
    EXPECT_EQ(Contents(built), Contents(example));

    // Opened and saved again, the file is the same to the byte.
    TMyCard opened;
    ASSERT_TRUE(LoadCardFromFile(opened, example));
    const std::string again = dir.filePath("again.kcrd").toStdString();
    ASSERT_TRUE(SaveCardToFile(opened, again));
    EXPECT_EQ(Contents(again), Contents(example));
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleDesigns,
                         testing::Values(Example{"qr-card.kcrd", BuildQrCard},
                                         Example{"member-card.kcrd", BuildMemberCard},
                                         Example{"tategaki-card.kcrd", BuildTategakiCard},
                                         Example{"logo-card.kcrd", BuildLogoCard},
                                         Example{"tate-card.kcrd", BuildTateCard},
                                         Example{"turned-card.kcrd", BuildTurnedCard}),
                         [](const auto& info) {
                             return std::string(info.param.build == BuildQrCard       ? "QrCard"
                                                : info.param.build == BuildMemberCard ? "MemberCard"
                                                : info.param.build == BuildLogoCard   ? "LogoCard"
                                                : info.param.build == BuildTateCard   ? "Tate"
                                                : info.param.build == BuildTategakiCard ? "Tategaki"
                                                                                        : "Turned");
                         });

} // namespace

namespace {

// Opens file as a reader that does not know the class skipped.
bool LoadWithout(TMyCard& card, const std::string& file, const std::string& skipped)
{
    return LoadCardFromFile(card, file,
                            [skipped](const std::string& name) { return name != skipped; });
}

// The bytes a card is saved as.
QByteArray Saved(const TMyCard& card)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("saved.kcrd").toStdString();
    EXPECT_TRUE(SaveCardToFile(card, file));
    return Contents(file);
}

// A reader that knows only labels, pictures and shapes, as before QR codes, skips
// their entries and reads everything else; what it then saves is byte for byte the
// file of the same card written without QR codes.
TEST(QrCodeCardFile, ReadersWithoutQrCodesSkipThemAndKeepTheRest)
{
    TMyCard withCodes;
    BuildQrCard(withCodes);
    QTemporaryDir dir;
    const std::string file = dir.filePath("codes.kcrd").toStdString();
    ASSERT_TRUE(SaveCardToFile(withCodes, file));

    TMyCard older;
    ASSERT_TRUE(LoadWithout(older, file, "TMyCardQrCode"));
    EXPECT_EQ(older.Count(), withCodes.Count() - 2);

    TMyCard withoutCodes;
    BuildQrCard(withoutCodes);
    for (int i = withoutCodes.Count() - 1; i >= 0; --i)
        if (dynamic_cast<TMyCardQrCode*>(withoutCodes.ItemAt(i)))
            withoutCodes.Remove(withoutCodes.ItemAt(i));
    EXPECT_EQ(Saved(older), Saved(withoutCodes));
    EXPECT_FALSE(Saved(older).contains("TMyCardQrCode"));
}

} // namespace

namespace {

// A vector picture is an entry of its own class with the SVG file's bytes as they
// were: reopened, they come back unchanged; a reader that knows only the older
// classes skips the logo and reads the rest, as the previous release does.
TEST(VectorImageCardFile, KeepsTheSvgBytesAndOlderReadersSkipTheLogo)
{
    TMyCard card;
    BuildLogoCard(card);
    QTemporaryDir dir;
    const std::string file = dir.filePath("logo.kcrd").toStdString();
    ASSERT_TRUE(SaveCardToFile(card, file));
    const QByteArray svg = Contents(FixturePath("pictures/vim-logo.svg"));
    const QByteArray saved = Contents(file);
    EXPECT_TRUE(saved.contains("ClassName=TMyCardVectorImage\r\nLeft=500"));
    EXPECT_TRUE(saved.contains("FileExt=.svg\r\n"));
    EXPECT_TRUE(saved.contains(svg));

    TMyCard opened;
    ASSERT_TRUE(LoadCardFromFile(opened, file));
    ASSERT_EQ(opened.Count(), card.Count());
    const auto* logo = dynamic_cast<const TMyCardImage*>(opened.ItemAt(0));
    ASSERT_TRUE(logo && logo->Picture.IsVector());
    EXPECT_EQ(logo->Picture.SaveToBytes(), svg);
    EXPECT_EQ(logo->BoundsRect(), (TRect{500, 500, 2300, 2300}));

    // What such a reader saves again is the card without the logo, to the byte.
    TMyCard older;
    ASSERT_TRUE(LoadWithout(older, file, "TMyCardVectorImage"));
    card.Remove(card.ItemAt(0));
    EXPECT_EQ(Saved(older), Saved(card));
    EXPECT_EQ(older.Count(), 3);
}

} // namespace

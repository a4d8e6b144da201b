/*
 * Checks a card's size in memory and through a save and load. SetSize takes or refuses width and
 * height together, and Extent gives the result as a rectangle from the origin in hundredths of a
 * millimetre, the same for front and back. On disk the size is a CardWidth and CardHeight pair
 * among the container's own values, left out for the usual 9100 x 5500, so loading must fall back
 * to that size when the pair is absent or unusable. The file tests therefore look at the raw
 * container as well as at the loaded card.
 */
#include "support/CardFileTestHelpers.h"

#include "support/Fixtures.h"

#include <QTemporaryDir>

namespace {

using namespace cardfile_test;

TEST(CardSize, IsNinetyOneByFiftyFiveUntilSetAndTheBackFollowsTheFront)
{
    TMyCard card;
    EXPECT_EQ(card.Extent(), (TRect{0, 0, 9100, 5500}));
    // Fetched before SetSize, so the back has to follow a later change and not merely start with
    // the front's size.
    TMyCard& back = card.Back();
    ASSERT_TRUE(card.SetSize(5500, 9100));
    EXPECT_EQ(back.Extent(), (TRect{0, 0, 5500, 9100}));
    TMyCard other;
    other.SetSize(8500, 5500);
    EXPECT_EQ(other.Back().Width(), 8500); // a back made after the size was set
}

struct SizeCase
{
    int32_t width, height;
    bool valid;
};

class CardSizes : public testing::TestWithParam<SizeCase>
{
};

// 20 to 150 mm either way, in whole 0.1 mm; anything else leaves the card as it was.
TEST_P(CardSizes, AreTakenOnlyWithinTheRange)
{
    TMyCard card;
    EXPECT_EQ(card.SetSize(GetParam().width, GetParam().height), GetParam().valid);
    // A refused pair changes neither side: -5500 x 9100 has a usable height, yet the card stays
    // 9100 x 5500.
    const TRect expected = GetParam().valid ? TRect{0, 0, GetParam().width, GetParam().height}
                                            : TRect{0, 0, 9100, 5500};
    EXPECT_EQ(card.Extent(), expected);
}

// 2000 and 15000 are themselves allowed; 1990 and 15010 lie one step of 10 units outside. 9105 is
// within the range but is no multiple of 10.
INSTANTIATE_TEST_SUITE_P(Table, CardSizes,
                         testing::Values(SizeCase{5500, 9100, true}, SizeCase{8890, 5080, true},
                                         SizeCase{2000, 15000, true}, SizeCase{1990, 5500, false},
                                         SizeCase{9100, 15010, false}, SizeCase{9105, 5500, false},
                                         SizeCase{0, 0, false}, SizeCase{-5500, 9100, false}));

class CardSizeFile : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

// The sample designs were written before cards had a size of their own: opened and
// saved again they come out byte for byte.
TEST_F(CardSizeFile, CardsOfTheUsualSizeAreWrittenAsBefore)
{
    for (const char* name : {"member-card.kcrd", "qr-card.kcrd", "tategaki-card.kcrd"}) {
        const std::string original = FixturePath(std::string("../../examples/") + name);
        TMyCard card;
        ASSERT_TRUE(LoadCardFromFile(card, original)) << name;
        EXPECT_EQ(card.Extent(), (TRect{0, 0, 9100, 5500}));
        ASSERT_TRUE(SaveCardToFile(card, Path("again.kcrd")));
        EXPECT_EQ(FileBytes(Path("again.kcrd")), FileBytes(original)) << name;
        // Leaving the pair out is what keeps the bytes equal, as even a CardWidth of 9100 would
        // lengthen the file.
        EXPECT_EQ(ReadContainer(Path("again.kcrd"))->Values().Text().find("CardWidth"),
                  std::string::npos);
    }
}

TEST_F(CardSizeFile, AStandingCardKeepsItsSizeInTheFilesOwnPairs)
{
    TMyCard card;
    ASSERT_TRUE(card.SetSize(5500, 9100));
    AddNewLabel(card)->SetCaption("山田");
    ASSERT_TRUE(SaveCardToFile(card, Path("tate.kcrd")));
    const auto container = ReadContainer(Path("tate.kcrd"));
    EXPECT_EQ(container->Values().GetValue("CardWidth"), "5500");
    EXPECT_EQ(container->Values().GetValue("CardHeight"), "9100");

    TMyCard opened;
    ASSERT_TRUE(LoadCardFromFile(opened, Path("tate.kcrd")));
    EXPECT_EQ(opened.Extent(), (TRect{0, 0, 5500, 9100}));
    EXPECT_EQ(opened.Back().Extent(), (TRect{0, 0, 5500, 9100}));
    EXPECT_EQ(DescribeCard(opened), DescribeCard(card));

    // Opening a card of the usual size afterwards brings the usual size back.
    TMyCard usual;
    AddNewLabel(usual);
    ASSERT_TRUE(SaveCardToFile(usual, Path("yoko.kcrd")));
    // The card still has 5500 x 9100 from the file before, and this file names no size, so loading
    // must reset the size and not just leave it alone.
    ASSERT_TRUE(LoadCardFromFile(opened, Path("yoko.kcrd")));
    EXPECT_EQ(opened.Extent(), (TRect{0, 0, 9100, 5500}));
}

// A size no card has (written by hand or damaged) opens as 91 x 55 with every item.
TEST_F(CardSizeFile, ASizeNoCardHasOpensAsTheUsualCard)
{
    // One value in each pair is bad and the other would do, so a single bad value has to discard
    // both.
    const std::pair<const char*, const char*> sizes[] = {
        {"5500", "150010"}, {"abc", "9100"}, {"5505", "9100"}, {"1000", "9100"}};
    for (const auto& [width, height] : sizes) {
        TMyData container;
        container.Values().SetValue("CardWidth", width);
        container.Values().SetValue("CardHeight", height);
        TMyDataItem& item = TMyDataItem::Create(container);
        // An entry with nothing but its class name is enough for a label, and the count below
        // shows that a bad size costs no item.
        item.Values().Add("ClassName=TMyCardLabel");
        ASSERT_TRUE(container.SaveToFile(Path("odd.kcrd")));
        TMyCard card;
        ASSERT_TRUE(LoadCardFromFile(card, Path("odd.kcrd"))) << width << 'x' << height;
        EXPECT_EQ(card.Extent(), (TRect{0, 0, 9100, 5500})) << width << 'x' << height;
        EXPECT_EQ(card.Count(), 1);
    }
}

} // namespace

#include "support/CardFileTestHelpers.h"

#include "card/CardBack.h"
#include "card/SampleCard.h"

#include <QTemporaryDir>

#include <sstream>

namespace {

using namespace cardfile_test;

class CardBackTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TMyCardLabel* name = AddNewLabel(card);
        name->SetBounds(400, 300, 5000, 900);
        name->SetCaption("山田 太郎");
        name->ItemName = "front name";
        TMyCardLabel* english = AddNewLabel(card.Back());
        english->SetBounds(600, 500, 6000, 800);
        english->SetCaption("Taro Yamada\nSales");
        english->ItemName = "back name";
        TMyCardShape* frame = AddNewShape(card.Back());
        frame->SetBounds(100, 100, 8900, 5300);
        frame->SetShape(2);
    }

    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

    // The nested container of a back with the given items' file, as bytes.
    static QByteArray NestedCard(const TMyCard& side)
    {
        std::vector<const TMyCardItem*> items;
        for (int i = 0; i < side.Count(); ++i)
            items.push_back(side.ItemAt(i));
        TMyData nested;
        WriteCardItems(nested, items);
        std::ostringstream stream(std::ios::binary);
        EXPECT_GT(nested.SaveToStream(stream), 0);
        const std::string bytes = stream.str();
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }

    QTemporaryDir dir;
    TMyCard card;
};

TEST_F(CardBackTest, RoundTripKeepsBothSides)
{
    ASSERT_TRUE(SaveCardToFile(card, Path("both.kcrd")));
    TMyCard loaded;
    ASSERT_TRUE(LoadCardFromFile(loaded, Path("both.kcrd")));
    EXPECT_EQ(DescribeCard(loaded), DescribeCard(card));
    EXPECT_EQ(DescribeCard(loaded.Back()), DescribeCard(card.Back()));
    EXPECT_EQ(loaded.Back().Back().Count(), 0);
}

TEST_F(CardBackTest, ClearingTheCardClearsItsBack)
{
    card.Clear();
    EXPECT_EQ(card.Count(), 0);
    EXPECT_EQ(card.Back().Count(), 0);
}

TEST_F(CardBackTest, EmptyBackIsWrittenAsACardWithoutOne)
{
    TMyCard frontOnly;
    AddNewLabel(frontOnly)->SetCaption("山田 太郎");
    ASSERT_TRUE(SaveCardToFile(frontOnly, Path("never.kcrd")));
    AddNewLabel(frontOnly.Back());
    frontOnly.Back().Clear();
    ASSERT_TRUE(SaveCardToFile(frontOnly, Path("emptied.kcrd")));
    EXPECT_EQ(FileBytes(Path("emptied.kcrd")), FileBytes(Path("never.kcrd")));
    // Opening a file without a back empties the back a card had.
    ASSERT_TRUE(LoadCardFromFile(card, Path("never.kcrd")));
    EXPECT_EQ(card.Back().Count(), 0);
}

// A reader that knows no backs reads every entry through ReadCardItems and
// skips the classes it does not know: it sees exactly the front.
TEST_F(CardBackTest, ReaderWithoutBacksSeesExactlyTheFront)
{
    ASSERT_TRUE(SaveCardToFile(card, Path("both.kcrd")));
    const auto container = ReadContainer(Path("both.kcrd"));
    ASSERT_EQ(container->Count(), card.Count() + 1);
    const TMyDataItem& last = container->Items(container->Count() - 1);
    EXPECT_EQ(last.Values().GetValue("ClassName"), "TMyCardBack");
    EXPECT_EQ(EntryData(last), NestedCard(card.Back()));

    TMyCard frontReader;
    ReadCardItems(frontReader, *container);
    EXPECT_EQ(DescribeCard(frontReader), DescribeCard(card));
    EXPECT_EQ(frontReader.Back().Count(), 0);
}

// Hand-made files as another writer could make them: the back entry anywhere,
// a second back entry, and a back inside the back are all handled.
TEST_F(CardBackTest, HandMadeBackEntriesAreReadAsTheFirstBackOnly)
{
    TMyCard inner;
    AddNewLabel(inner)->ItemName = "first back";
    AddNewLabel(inner.Back())->ItemName = "back of the back";
    ASSERT_TRUE(SaveCardToFile(inner, Path("inner.kcrd")));
    const QByteArray innerFile = FileBytes(Path("inner.kcrd"));
    TMyCard second;
    AddNewShape(second)->ItemName = "second back";

    WriteCardFile(Path("made.kcrd"), {{{"ClassName=TMyCardBack"}, innerFile},
                                      {{"ClassName=TMyCardLabel", "ItemName=front"}},
                                      {{"ClassName=TMyCardBack"}, NestedCard(second)}});
    TMyCard loaded;
    ASSERT_TRUE(LoadCardFromFile(loaded, Path("made.kcrd")));
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.ItemAt(0)->ItemName, "front");
    ASSERT_EQ(loaded.Back().Count(), 1);
    EXPECT_EQ(loaded.Back().ItemAt(0)->ItemName, "first back");
    EXPECT_EQ(loaded.Back().Back().Count(), 0);
}

// A damaged back makes the file unreadable as a card, and the card keeps both
// its sides as they were.
TEST_F(CardBackTest, DamagedBackIsRefusedAndLeavesTheCardAsItWas)
{
    const QByteArray nested = NestedCard(card.Back());
    QByteArray wrongCount = nested;
    wrongCount[8] = char(0x7F); // the container's item count, now off its check word
    const struct
    {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"no data", {}},
        {"not a container", "not a card at all"},
        {"cut short", nested.left(nested.size() - 7)},
        {"header only", nested.left(16)},
        {"bad check word", wrongCount},
    };
    const std::vector<std::string> front = DescribeCard(card);
    const std::vector<const TMyCardItem*> backItems = ItemIdentities(card.Back());
    for (const auto& c : cases) {
        WriteCardFile(Path("damaged.kcrd"), {{{"ClassName=TMyCardLabel", "ItemName=new front"}},
                                             {{"ClassName=TMyCardBack"}, c.data}});
        EXPECT_FALSE(LoadCardFromFile(card, Path("damaged.kcrd")))
            << c.what;
        EXPECT_EQ(DescribeCard(card), front) << c.what;
        EXPECT_EQ(ItemIdentities(card.Back()), backItems) << c.what;
    }
}

} // namespace

#include "card/CardCommands.h"
#include "card/CardDocument.h"
#include "card/CardFile.h"
#include "card/SampleCard.h"
#include "support/CardFileTestHelpers.h"
#include "support/TestPictures.h"

#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace cardfile_test;

// One edit of the card, naming items by their index so that it can be replayed on
// another card.
struct Edit
{
    enum Kind
    {
        AddLabel,
        AddShape,
        AddImage,
        Delete,
        Front,
        Back,
        Bounds,
        LabelProperties,
        ShapeProperties,
        Picture,
    } kind;
    int index = 0;
    int a = 0, b = 0, c = 0, d = 0;
};

// Makes the edit on the card. With a history it also records the edit as a step,
// the way the editor does: the change first, then the step that can take it back.
void Make(TMyCard& card, const Edit& e, QUndoStack* history)
{
    auto record = [history](CardCommand* step) {
        if (history)
            history->push(step);
        else
            delete step;
    };
    TMyCardItem* item = card.ItemAt(e.index);
    switch (e.kind) {
    case Edit::AddLabel: {
        TMyCardLabel* label = AddNewLabel(card);
        label->SetCaption("label " + std::to_string(e.a));
        record(new ItemPresenceCommand(card, label, true, "add"));
        break;
    }
    case Edit::AddShape: {
        TMyCardShape* shape = AddNewShape(card);
        shape->SetShape(e.a % 14);
        record(new ItemPresenceCommand(card, shape, true, "add"));
        break;
    }
    case Edit::AddImage: {
        TMyCardImage* image = AddNewImage(card);
        image->Picture.LoadFromBytes(RedPng(e.a + 1, e.b + 1), ".png");
        record(new ItemPresenceCommand(card, image, true, "add"));
        break;
    }
    case Edit::Delete:
        if (history)
            history->push(new ItemPresenceCommand(card, item, false, "delete"));
        else
            card.Remove(item);
        break;
    case Edit::Front:
    case Edit::Back: {
        const int from = card.IndexOf(item);
        e.kind == Edit::Front ? card.BringToFront(item) : card.SendToBack(item);
        record(new ItemOrderCommand(card, item, from, "order"));
        break;
    }
    case Edit::Bounds: {
        const TRect before = item->BoundsRect();
        item->SetBounds(e.a, e.b, e.c, e.d);
        record(new ItemBoundsCommand(card, item, before, "bounds"));
        break;
    }
    case Edit::LabelProperties: {
        auto* label = static_cast<TMyCardLabel*>(item);
        const LabelState before = LabelState::Of(*label);
        LabelState after = before;
        after.caption = "caption " + std::to_string(e.a);
        after.font.SetSize(10 + e.b);
        after.alignment = TAlignment(e.c % 3);
        after.layout = TTextLayout(e.d % 3);
        after.typesetting = {e.a % 2 == 0, e.b % 2 == 1, 80 + e.c % 200, e.d % 300 - 100};
        after.ApplyTo(*label);
        record(new LabelStateCommand(card, label, before, "label"));
        break;
    }
    case Edit::ShapeProperties: {
        auto* shape = static_cast<TMyCardShape*>(item);
        const ShapeState before = ShapeState::Of(*shape);
        ShapeState after = before;
        after.shape = e.a % 14;
        after.pen.Width = 1 + e.b % 5;
        after.brush.Style = TBrushStyle(e.c % 8);
        after.brush.Color = e.d;
        after.ApplyTo(*shape);
        record(new ShapeStateCommand(card, shape, before, "shape"));
        break;
    }
    case Edit::Picture: {
        auto* image = static_cast<TMyCardImage*>(item);
        TPicture before;
        before.Assign(image->Picture);
        image->Picture.LoadFromBytes(RedPng(e.a + 1, e.b + 1), ".png");
        record(new PictureCommand(card, image, before, "picture"));
        break;
    }
    }
}

template <class Item> std::vector<int> IndicesOf(const TMyCard& card)
{
    std::vector<int> indices;
    for (int i = 0; i < card.Count(); ++i)
        if (dynamic_cast<const Item*>(card.ItemAt(i)))
            indices.push_back(i);
    return indices;
}

// A random edit that the card allows.
Edit RandomEdit(const TMyCard& card, std::mt19937& random)
{
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (;;) {
        Edit e{Edit::Kind(pick(10)), 0, pick(60), pick(60), pick(9000), pick(5000)};
        std::vector<int> candidates;
        switch (e.kind) {
        case Edit::AddLabel:
        case Edit::AddShape:
        case Edit::AddImage:
            return e;
        case Edit::LabelProperties:
            candidates = IndicesOf<TMyCardLabel>(card);
            break;
        case Edit::ShapeProperties:
            candidates = IndicesOf<TMyCardShape>(card);
            break;
        case Edit::Picture:
            candidates = IndicesOf<TMyCardImage>(card);
            break;
        default:
            for (int i = 0; i < card.Count(); ++i)
                candidates.push_back(i);
        }
        if (candidates.empty())
            continue;
        e.index = candidates[pick(static_cast<int>(candidates.size()))];
        if (e.kind == Edit::Bounds) {
            e.c = 1 + e.c % 4000;
            e.d = 1 + e.d % 3000;
        }
        return e;
    }
}

class CardCommandsTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QByteArray SavedBytes(const TMyCard& card, const char* name)
    {
        const std::string path = dir.filePath(name).toStdString();
        EXPECT_TRUE(SaveCardToFile(card, path));
        return FileBytes(path);
    }

    QTemporaryDir dir;
};

// Edits, undos and redos in random order end with the card that the edits still in
// the history make on their own.
TEST_F(CardCommandsTest, RandomEditsUndosAndRedosEndAsTheSurvivingEditsReplayed)
{
    std::mt19937 random(20261215);
    for (int run = 0; run < 100; ++run) {
        SCOPED_TRACE(run);
        TMyCard card;
        BuildSampleCard(card);
        QUndoStack history;
        std::vector<Edit> edits; // in the history's order; the first index() survive
        const int actions = std::uniform_int_distribution<int>(1, 40)(random);
        for (int i = 0; i < actions; ++i) {
            const int choice = std::uniform_int_distribution<int>(0, 9)(random);
            if (choice < 2 && history.canUndo()) {
                history.undo();
            } else if (choice < 4 && history.canRedo()) {
                history.redo();
            } else {
                const Edit e = RandomEdit(card, random);
                edits.resize(history.index());
                edits.push_back(e);
                Make(card, e, &history);
            }
        }
        edits.resize(history.index());

        TMyCard replayed;
        BuildSampleCard(replayed);
        for (const Edit& e : edits)
            Make(replayed, e, nullptr);
        ASSERT_EQ(DescribeCard(card), DescribeCard(replayed));
        ASSERT_EQ(SavedBytes(card, "edited.kcrd"), SavedBytes(replayed, "replayed.kcrd"));
    }
}

TEST_F(CardCommandsTest, UndoingEverythingGivesTheFirstCardByteForByte)
{
    TMyCard card;
    BuildSampleCard(card);
    const QByteArray original = SavedBytes(card, "original.kcrd");
    std::mt19937 random(7);
    QUndoStack history;
    for (int i = 0; i < 50; ++i)
        Make(card, RandomEdit(card, random), &history);
    const QByteArray edited = SavedBytes(card, "edited.kcrd");
    ASSERT_NE(edited, original);
    while (history.canUndo())
        history.undo();
    EXPECT_EQ(SavedBytes(card, "undone.kcrd"), original);
    while (history.canRedo())
        history.redo();
    EXPECT_EQ(SavedBytes(card, "redone.kcrd"), edited);
}

TEST_F(CardCommandsTest, DeletedItemComesBackAsTheSameObjectAtItsPlace)
{
    TMyCard card;
    BuildSampleCard(card);
    TMyCardItem* item = card.ItemAt(3);
    CardDocument document(card);
    document.Select(item);
    QUndoStack history;
    history.push(new ItemPresenceCommand(card, item, false, "delete"));
    EXPECT_EQ(card.Count(), 9);
    EXPECT_EQ(card.IndexOf(item), -1);
    EXPECT_EQ(document.Selected(), nullptr);
    history.undo();
    EXPECT_EQ(card.ItemAt(3), item);
    history.redo();
    EXPECT_EQ(card.IndexOf(item), -1);
}

TEST_F(CardCommandsTest, MovingInTheStackingOrderIsUndoneToTheOldPlace)
{
    TMyCard card;
    std::vector<TMyCardItem*> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(AddNewShape(card));
    QUndoStack history;
    card.BringToFront(items[1]);
    history.push(new ItemOrderCommand(card, items[1], 1, "front"));
    EXPECT_EQ(ItemIdentities(card),
              (std::vector<const TMyCardItem*>{items[0], items[2], items[3], items[1]}));
    card.SendToBack(items[2]);
    history.push(new ItemOrderCommand(card, items[2], 1, "back"));
    EXPECT_EQ(ItemIdentities(card),
              (std::vector<const TMyCardItem*>{items[2], items[0], items[3], items[1]}));
    history.undo();
    history.undo();
    EXPECT_EQ(ItemIdentities(card),
              (std::vector<const TMyCardItem*>{items[0], items[1], items[2], items[3]}));
}

} // namespace

TEST_F(CardCommandsTest, QrCodePropertiesAreUndoneAndRedoneByteForByte)
{
    TMyCard card;
    auto* code = card.Add<TMyCardQrCode>();
    code->SetBounds(6000, 1000, 2000, 2000);
    ASSERT_TRUE(code->SetCode("https://example.jp/", QrLevel::M));
    const QByteArray before = SavedBytes(card, "before.kcrd");
    const QrCodeState kept = QrCodeState::Of(*code);

    ASSERT_TRUE(code->SetCode("山田 太郎", QrLevel::H));
    code->SetColor(clBlue);
    code->SetQuietZone(false);
    const QByteArray after = SavedBytes(card, "after.kcrd");
    ASSERT_NE(after, before);

    QUndoStack history;
    history.push(new QrCodeStateCommand(card, code, kept, "qr"));
    EXPECT_EQ(SavedBytes(card, "pushed.kcrd"), after);
    history.undo();
    EXPECT_EQ(SavedBytes(card, "undone.kcrd"), before);
    history.redo();
    EXPECT_EQ(SavedBytes(card, "redone.kcrd"), after);
}

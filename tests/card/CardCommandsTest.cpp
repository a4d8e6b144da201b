/*
 * Checks that each undo step takes a card back and forward exactly, down to the bytes of the saved
 * file. Except for deletions, a change is made on the card first and the step is pushed afterwards
 * with the old state; the push runs the step's redo at once, which must then leave the card as it
 * is. The random tests keep a list of edits alongside the history and replay the surviving ones on
 * a second card, which must end up equal. The later tests take the steps on several items one by
 * one: moving, merging drags, deleting, adding and restacking.
 */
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
    // The order matters, because RandomEdit draws a kind below a given bound. Kinds before
    // DeleteSeveral are drawn by default, and BackSeveral has to stay last for its value plus one
    // to cover the whole list.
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
        // Steps on several items; RandomEdit gives them only when asked.
        DeleteSeveral,
        AddSeveral,
        MoveSeveral,
        FrontSeveral,
        BackSeveral,
    } kind;
    // Position in the card at the moment of the edit. The adding kinds leave it at 0.
    int index = 0;
    // Raw random numbers whose meaning depends on the kind: Make reduces them to the range it
    // needs, while RandomEdit already turns c and d into a usable width and height for Bounds.
    int a = 0, b = 0, c = 0, d = 0;
};

// Makes the edit on the card. With a history it also records the edit as a step,
// the way the editor does: the change first, then the step that can take it back.
// Up to three items of the card, told by the edit's numbers.
std::vector<TMyCardItem*> Several(const TMyCard& card, const Edit& e)
{
    std::vector<TMyCardItem*> items;
    // The remainder wraps past the top of the card, so the card must not be empty. With 10 items,
    // index 8, a = 3 and b = 0, the picks are 8, 12 % 10 = 2 and 10 % 10 = 0.
    for (const int i : {e.index, e.index + 1 + e.a, e.index + 2 + e.b}) {
        TMyCardItem* item = card.ItemAt(i % card.Count());
        // Wrapping can hit the same item twice, as with a = 9 above, where 18 % 10 is 8 again. It
        // is then listed once, so the result may hold fewer than three items.
        if (std::find(items.begin(), items.end(), item) == items.end())
            items.push_back(item);
    }
    return items;
}

// A null history means a replay: the card gets the same change, but no step is kept. Both ways
// must change the card alike, or the comparison of edited and replayed cards loses its meaning.
void Make(TMyCard& card, const Edit& e, QUndoStack* history)
{
    // The stack takes ownership of a pushed step. Without a stack the step is deleted right away,
    // and an item it was told about as added has to stay on the card.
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
        // Keeps the number within shape kinds 0 to 13.
        shape->SetShape(e.a % 14);
        record(new ItemPresenceCommand(card, shape, true, "add"));
        break;
    }
    case Edit::AddImage: {
        TMyCardImage* image = AddNewImage(card);
        // Adding 1 keeps both sizes at 1 or more, since a and b can be 0.
        image->Picture.LoadFromBytes(RedPng(e.a + 1, e.b + 1), ".png");
        record(new ItemPresenceCommand(card, image, true, "add"));
        break;
    }
    // Here the step does the removing itself, through the redo that the push runs. Removing the
    // item beforehand would leave the step without an index to put it back at.
    case Edit::Delete:
        if (history)
            history->push(new ItemPresenceCommand(card, item, false, "delete"));
        else
            card.Remove(item);
        break;
    case Edit::Front:
    case Edit::Back: {
        // Has to be read before the item moves, because afterwards its old place can no longer be
        // told from the card.
        const int from = card.IndexOf(item);
        e.kind == Edit::Front ? card.BringToFront(item) : card.SendToBack(item);
        record(new ItemOrderCommand(card, item, from, "order"));
        break;
    }
    case Edit::Bounds: {
        // The step is handed only the old bounds, so the new ones must already be on the item when
        // it is built. The property and picture edits below follow the same order.
        const TRect before = item->BoundsRect();
        item->SetBounds(e.a, e.b, e.c, e.d);
        record(new ItemBoundsCommand(card, item, before, "bounds"));
        break;
    }
    case Edit::LabelProperties: {
        // The cast is unchecked. It holds because RandomEdit picks the index among the labels
        // only, and a replay meets the same items at the same indices.
        auto* label = static_cast<TMyCardLabel*>(item);
        const LabelState before = LabelState::Of(*label);
        LabelState after = before;
        after.caption = "caption " + std::to_string(e.a);
        after.font.SetSize(10 + e.b);
        after.alignment = TAlignment(e.c % 3);
        after.layout = TTextLayout(e.d % 3);
        // The two numbers range from 80 to 279 and from -100 to 199. With c = 250 and d = 450 they
        // are 130 and 50.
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
        // The old picture is copied out first, because LoadFromBytes replaces it in the item.
        TPicture before;
        before.Assign(image->Picture);
        image->Picture.LoadFromBytes(RedPng(e.a + 1, e.b + 1), ".png");
        record(new PictureCommand(card, image, before, "picture"));
        break;
    }
    case Edit::DeleteSeveral: {
        // The items are held as pointers, so removing one does not disturb the choice of the next,
        // as shifting indices would.
        const std::vector<TMyCardItem*> items = Several(card, e);
        if (history)
            history->push(new ItemsPresenceCommand(card, items, false, "delete"));
        else
            for (TMyCardItem* doomed : items)
                card.Remove(doomed);
        break;
    }
    case Edit::AddSeveral: {
        TMyCardShape* first = AddNewShape(card);
        first->SetShape(e.a % 14);
        TMyCardLabel* second = AddNewLabel(card);
        second->SetCaption("pasted " + std::to_string(e.b));
        // Both new items stay on the card in a replay too; only the step is left out.
        if (history)
            history->push(new ItemsPresenceCommand(card, {first, second}, true, "paste"));
        break;
    }
    case Edit::MoveSeveral: {
        const std::vector<TMyCardItem*> items = Several(card, e);
        std::vector<TRect> before;
        for (TMyCardItem* moved : items) {
            before.push_back(moved->BoundsRect());
            // Shifts each item by -250 to 249 in both directions and keeps its size. The old
            // bounds are gathered in the same order as the items, which is how the step pairs
            // them.
            moved->SetBounds(moved->Left() + e.c % 500 - 250, moved->Top() + e.d % 500 - 250,
                             moved->Width(), moved->Height());
        }
        if (history)
            history->push(new ItemsBoundsCommand(card, items, before, "move"));
        break;
    }
    case Edit::FrontSeveral:
    case Edit::BackSeveral: {
        const std::vector<TMyCardItem*> items = Several(card, e);
        // Several items change place at once, so the whole order is kept and not one old index.
        const std::vector<TMyCardItem*> before = CardOrder(card);
        e.kind == Edit::FrontSeveral ? BringItemsToFront(card, items)
                                     : SendItemsToBack(card, items);
        if (history)
            history->push(new ItemsOrderCommand(card, items, before, "order"));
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
Edit RandomEdit(const TMyCard& card, std::mt19937& random, int kinds = Edit::DeleteSeveral)
{
    // Gives 0 to n - 1, both included, so n must be at least 1.
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (;;) {
        // A braced list is evaluated from left to right, so the kind is drawn first and then a, b,
        // c and d. That keeps the sequence of edits tied to the seed.
        Edit e{Edit::Kind(pick(kinds)), 0, pick(60), pick(60), pick(9000), pick(5000)};
        std::vector<int> candidates;
        switch (e.kind) {
        case Edit::AddLabel:
        case Edit::AddShape:
        case Edit::AddImage:
        case Edit::AddSeveral:
            // Adding needs no item to work on, so these kinds are possible on an empty card as
            // well, and through them the loop comes to an end.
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
        // The card has no item this kind can work on, for instance no image for a new picture, so
        // another edit is drawn.
        if (candidates.empty())
            continue;
        e.index = candidates[pick(static_cast<int>(candidates.size()))];
        if (e.kind == Edit::Bounds) {
            // Width becomes 1 to 4000 and height 1 to 3000, so neither is ever 0. A drawn c of
            // 4000 gives width 1, and 8999 gives 1000.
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

    // The bytes are read back at once, so a later call may use the same name again.
    QByteArray SavedBytes(const TMyCard& card, const char* name)
    {
        const std::string path = dir.filePath(name).toStdString();
        EXPECT_TRUE(SaveCardToFile(card, path));
        return FileBytes(path);
    }

    // kinds is the bound, itself excluded, below which the edit kinds are drawn.
    void RandomEditsEndAsTheSurvivingEditsReplayed(int kinds);

    QTemporaryDir dir;
};

// Edits, undos and redos in random order end with the card that the edits still in
// the history make on their own.
void CardCommandsTest::RandomEditsEndAsTheSurvivingEditsReplayed(int kinds)
{
    std::mt19937 random(20261215);
    for (int run = 0; run < 100; ++run) {
        SCOPED_TRACE(run);
        TMyCard card;
        BuildSampleCard(card);
        // Declared after the card and so destroyed before it, while the card its steps refer to
        // still exists.
        QUndoStack history;
        std::vector<Edit> edits; // in the history's order; the first index() survive
        const int actions = std::uniform_int_distribution<int>(1, 40)(random);
        for (int i = 0; i < actions; ++i) {
            const int choice = std::uniform_int_distribution<int>(0, 9)(random);
            // Two choices in ten undo and two redo. A choice of 0 or 1 with nothing to undo goes
            // on to the redo test, and when neither is possible a new edit is made.
            if (choice < 2 && history.canUndo()) {
                history.undo();
            } else if (choice < 4 && history.canRedo()) {
                history.redo();
            } else {
                const Edit e = RandomEdit(card, random, kinds);
                // A push drops the undone steps, so the list drops the same ones, and it must do
                // so before Make raises the index. After five edits and two undos the index is 3:
                // the list is cut to three and the new edit becomes the fourth. This needs exactly
                // one step for each edit.
                edits.resize(history.index());
                edits.push_back(e);
                Make(card, e, &history);
            }
        }
        // Edits still undone at the end are not on the card, so they are left out of the replay.
        edits.resize(history.index());

        TMyCard replayed;
        BuildSampleCard(replayed);
        // Naming items by index works because the second card passes through the same states, one
        // edit after the other.
        for (const Edit& e : edits)
            Make(replayed, e, nullptr);
        // The descriptions are compared first, since they tell more about a difference than the
        // bytes do.
        ASSERT_EQ(DescribeCard(card), DescribeCard(replayed));
        ASSERT_EQ(SavedBytes(card, "edited.kcrd"), SavedBytes(replayed, "replayed.kcrd"));
    }
}

TEST_F(CardCommandsTest, RandomEditsUndosAndRedosEndAsTheSurvivingEditsReplayed)
{
    RandomEditsEndAsTheSurvivingEditsReplayed(Edit::DeleteSeveral);
}

TEST_F(CardCommandsTest, RandomEditsOfSeveralItemsUndosAndRedosEndAsTheSurvivingEditsReplayed)
{
    // One past the last kind, so the steps on several items are drawn as well.
    RandomEditsEndAsTheSurvivingEditsReplayed(Edit::BackSeveral + 1);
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
    // Without a visible change, the comparisons after undo and redo would prove nothing.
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
    // Selected before the deletion, so that the check below shows that a removed item does not
    // stay selected.
    document.Select(item);
    QUndoStack history;
    history.push(new ItemPresenceCommand(card, item, false, "delete"));
    EXPECT_EQ(card.Count(), 9);
    EXPECT_EQ(card.IndexOf(item), -1);
    EXPECT_EQ(document.Selected(), nullptr);
    history.undo();
    // The pointer is compared, not the content: the step has to keep the object alive while it is
    // off the card, because older steps may still refer to it.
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
    // The 1 is the place just before this move. After the first move the order is 0, 2, 3, 1, so
    // item 2 had come down to index 1.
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
    // Has to be taken before the code changes, since the step is built later from this old state.
    const QrCodeState kept = QrCodeState::Of(*code);

    ASSERT_TRUE(code->SetCode("山田 太郎", QrLevel::H));
    code->SetColor(clBlue);
    code->SetQuietZone(false);
    const QByteArray after = SavedBytes(card, "after.kcrd");
    ASSERT_NE(after, before);

    QUndoStack history;
    history.push(new QrCodeStateCommand(card, code, kept, "qr"));
    // The push has run redo on a QR code that already had the new properties, and that must change
    // nothing.
    EXPECT_EQ(SavedBytes(card, "pushed.kcrd"), after);
    history.undo();
    EXPECT_EQ(SavedBytes(card, "undone.kcrd"), before);
    history.redo();
    EXPECT_EQ(SavedBytes(card, "redone.kcrd"), after);
}

namespace {

// Five shapes told apart by their place: shape i at (1000 i, 100 i), 500 x 400.
std::vector<TMyCardItem*> AddFiveShapes(TMyCard& card)
{
    std::vector<TMyCardItem*> items;
    for (int i = 0; i < 5; ++i) {
        TMyCardShape* shape = AddNewShape(card);
        shape->SetBounds(1000 * i, 100 * i, 500, 400);
        items.push_back(shape);
    }
    return items;
}

// The rectangles come in the order of the items, as ItemsBoundsCommand expects its old bounds.
std::vector<TRect> BoundsOf(const std::vector<TMyCardItem*>& items)
{
    std::vector<TRect> rects;
    for (const TMyCardItem* item : items)
        rects.push_back(item->BoundsRect());
    return rects;
}

void MoveBy(const std::vector<TMyCardItem*>& items, int dx, int dy)
{
    for (TMyCardItem* item : items)
        item->SetBounds(item->Left() + dx, item->Top() + dy, item->Width(), item->Height());
}

} // namespace

TEST_F(CardCommandsTest, SeveralItemsMovedTogetherAreOneStep)
{
    TMyCard card;
    const auto all = AddFiveShapes(card);
    // Listed against the stacking order, so a step that paired items and bounds in card order
    // would mix up the two.
    const std::vector<TMyCardItem*> moved{all[3], all[1]};
    const auto before = BoundsOf(moved);
    const QByteArray original = SavedBytes(card, "original.kcrd");
    MoveBy(moved, 100, 0);
    QUndoStack history;
    history.push(new ItemsBoundsCommand(card, moved, before, "move"));
    const QByteArray after = SavedBytes(card, "after.kcrd");
    EXPECT_EQ(all[1]->BoundsRect(), (TRect{1100, 100, 1600, 500}));
    EXPECT_EQ(all[3]->BoundsRect(), (TRect{3100, 300, 3600, 700}));
    EXPECT_EQ(history.count(), 1);
    history.undo();
    EXPECT_EQ(SavedBytes(card, "undone.kcrd"), original);
    history.redo();
    EXPECT_EQ(SavedBytes(card, "redone.kcrd"), after);
}

// A drag records a step at every pointer move; the steps of one drag merge.
TEST_F(CardCommandsTest, StepsOfOneDragMergeOthersStayApart)
{
    TMyCard card;
    const auto all = AddFiveShapes(card);
    const std::vector<TMyCardItem*> dragged{all[0], all[2]};
    const auto start = BoundsOf(dragged);
    QUndoStack history;
    // Moves by the same distance right and down, then pushes a step carrying the drag's number.
    // The old bounds are read anew on each call, so one step knows only its own small move until
    // it is merged.
    auto step = [&](const std::vector<TMyCardItem*>& items, int dx, int drag) {
        const auto before = BoundsOf(items);
        MoveBy(items, dx, dx);
        history.push(new ItemsBoundsCommand(card, items, before, "move", drag));
    };
    for (int i = 0; i < 5; ++i)
        step(dragged, 100, 1);
    EXPECT_EQ(history.count(), 1);
    step(dragged, 100, 2);  // the next drag
    // The drag number is the same as in the line before, but the items differ, and that alone must
    // prevent a merge.
    step({all[0]}, 100, 2); // other items
    step(dragged, 100, 0);  // keys: never merged
    step(dragged, 100, 0);
    // One for the five merged moves of drag 1, one for drag 2, one for the single item and two for
    // the keys.
    EXPECT_EQ(history.count(), 5);
    while (history.canUndo())
        history.undo();
    // This holds only if a merged step keeps the bounds from before its first move.
    EXPECT_EQ(BoundsOf(dragged), start);
    for (int i = 0; i < 5; ++i)
        history.redo();
    // Nine moves of the first, eight of the other.
    EXPECT_EQ(all[0]->BoundsRect(), (TRect{900, 900, 1400, 1300}));
    EXPECT_EQ(all[2]->BoundsRect(), (TRect{2800, 1000, 3300, 1400}));
}

TEST_F(CardCommandsTest, DragThatEndsWhereItBeganLeavesNoStep)
{
    TMyCard card;
    const auto all = AddFiveShapes(card);
    QUndoStack history;
    // A step below the drag, to show that the vanishing drag takes nothing else with it.
    history.push(new ItemPresenceCommand(card, AddNewLabel(card), true, "add"));
    const std::vector<TMyCardItem*> dragged{all[4]};
    // The moves add up to 300 - 100 - 200 = 0. After the second the merged step still stands for
    // 200, and only the third brings it back to where it began.
    for (int dx : {300, -100, -200}) {
        const auto before = BoundsOf(dragged);
        MoveBy(dragged, dx, 0);
        history.push(new ItemsBoundsCommand(card, dragged, before, "move", 9));
    }
    EXPECT_EQ(history.count(), 1);
    EXPECT_EQ(all[4]->BoundsRect(), (TRect{4000, 400, 4500, 800}));
}

TEST_F(CardCommandsTest, SeveralDeletedItemsComeBackInTheirPlacesInOneStep)
{
    TMyCard card;
    BuildSampleCard(card);
    const auto identities = ItemIdentities(card);
    const QByteArray original = SavedBytes(card, "original.kcrd");
    // Listed out of order and one twice: each is taken once and put back at its index.
    const std::vector<TMyCardItem*> chosen{card.ItemAt(7), card.ItemAt(0), card.ItemAt(3),
                                           card.ItemAt(9), card.ItemAt(0)};
    QUndoStack history;
    history.push(new ItemsPresenceCommand(card, chosen, false, "delete"));
    EXPECT_EQ(ItemIdentities(card),
              (std::vector<const TMyCardItem*>{identities[1], identities[2], identities[4],
                                               identities[5], identities[6], identities[8]}));
    history.undo();
    EXPECT_EQ(ItemIdentities(card), identities);
    EXPECT_EQ(SavedBytes(card, "undone.kcrd"), original);
    history.redo();
    // Ten items less four different ones; the repeated item counts once.
    EXPECT_EQ(card.Count(), 6);
    // A second round shows that the step can be undone again after a redo.
    history.undo();
    EXPECT_EQ(ItemIdentities(card), identities);
}

TEST_F(CardCommandsTest, SeveralAddedItemsGoAndComeBackOnTopInOneStep)
{
    TMyCard card;
    const auto all = AddFiveShapes(card);
    QUndoStack history;
    TMyCardItem* label = AddNewLabel(card);
    TMyCardItem* code = AddNewQrCode(card);
    history.push(new ItemsPresenceCommand(card, {label, code}, true, "paste"));
    EXPECT_EQ(card.Count(), 7); // the first redo finds them there
    history.undo();
    // The existing shapes keep their order, and just the two new items are gone.
    EXPECT_EQ(ItemIdentities(card), (std::vector<const TMyCardItem*>(all.begin(), all.end())));
    history.redo();
    EXPECT_EQ(card.ItemAt(5), label);
    EXPECT_EQ(card.ItemAt(6), code);
}

// The numbers in chosen and order are places in the list from AddFiveShapes. order runs from the
// bottom of the card to the top, so the front is at its end.
struct RestackCase
{
    const char* name;
    std::vector<int> chosen;
    bool toFront;
    std::vector<int> order;
};

TEST_F(CardCommandsTest, SeveralItemsGoToTheFrontOrBackKeepingTheirOrder)
{
    // The chosen items keep the order they have on the card, not the one they are listed in: {3,
    // 1} to the front ends in 1, 3. In the last case item 4 is already on top, yet 0 still moves
    // and comes to lie just below it.
    const RestackCase cases[] = {
        {"front", {3, 1}, true, {0, 2, 4, 1, 3}},
        {"back", {4, 2}, false, {2, 4, 0, 1, 3}},
        {"front, all on top already", {4, 3}, true, {0, 1, 2, 3, 4}},
        {"back, all at the bottom already", {0, 1}, false, {0, 1, 2, 3, 4}},
        {"front, one of them on top", {4, 0}, true, {1, 2, 3, 0, 4}},
    };
    for (const RestackCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMyCard card;
        const auto all = AddFiveShapes(card);
        std::vector<TMyCardItem*> chosen;
        for (int i : c.chosen)
            chosen.push_back(all[i]);
        // Must be read before the restacking, because the step undoes to this order.
        const auto before = CardOrder(card);
        const bool changed =
            c.toFront ? BringItemsToFront(card, chosen) : SendItemsToBack(card, chosen);
        std::vector<TMyCardItem*> expected;
        for (int i : c.order)
            expected.push_back(all[i]);
        EXPECT_EQ(CardOrder(card), expected);
        // The result tells whether the order really changed; it is false when the chosen items
        // already lie at that end.
        EXPECT_EQ(changed, expected != all);
        QUndoStack history;
        // Pushed even when nothing moved, so undo and redo are also tried with equal orders before
        // and after.
        history.push(new ItemsOrderCommand(card, chosen, before, "order"));
        history.undo();
        EXPECT_EQ(CardOrder(card), all);
        history.redo();
        EXPECT_EQ(CardOrder(card), expected);
    }
}

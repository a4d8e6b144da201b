#include "card/CardDocument.h"
#include "card/CardFile.h"
#include "card/SampleCard.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Items = std::vector<TMyCardItem*>;

TEST(CardDocumentModel, SelectionOnlyNamesItemsOfTheCard)
{
    TMyCard card;
    CardDocument document(card);
    TMyCardItem* a = card.Add<TMyCardShape>();
    TMyCardItem* b = card.Add<TMyCardShape>();
    EXPECT_EQ(document.Selected(), nullptr);
    document.Select(a);
    EXPECT_EQ(document.Selected(), a);
    card.Remove(a);
    EXPECT_EQ(document.Selected(), nullptr);
    // a new item (which may reuse the freed memory) is not selected by accident
    card.Add<TMyCardShape>();
    card.Add<TMyCardShape>();
    EXPECT_EQ(document.Selected(), nullptr);

    document.Select(b);
    card.Clear();
    EXPECT_EQ(document.Selected(), nullptr);

    TMyCardShape stranger;
    document.Select(&stranger);
    EXPECT_EQ(document.Selected(), nullptr);
    document.Select(nullptr);
    EXPECT_EQ(document.Selected(), nullptr);
}

// The selection is a set: each item of the card once, in the order given; the one
// selected item is named only while it is alone.
TEST(CardDocumentModel, SelectionIsASetOfTheCardsItems)
{
    TMyCard card;
    CardDocument document(card);
    TMyCardItem* a = card.Add<TMyCardShape>();
    TMyCardItem* b = card.Add<TMyCardLabel>();
    TMyCardShape stranger;
    QSignalSpy changed(&document, &CardDocument::selectionChanged);

    document.SetSelection({b, a, b, &stranger, nullptr});
    EXPECT_EQ(document.Selection(), (Items{b, a}));
    EXPECT_EQ(document.Selected(), nullptr);
    EXPECT_TRUE(document.IsSelected(a));
    EXPECT_FALSE(document.IsSelected(&stranger));
    EXPECT_EQ(changed.count(), 1);

    // Taken out by a step, the item leaves the selection and the frame is told.
    std::unique_ptr<TMyCardItem> kept = card.Take(b);
    EXPECT_EQ(document.Selection(), Items{a});
    EXPECT_EQ(document.Selected(), a);
    EXPECT_EQ(changed.count(), 2);
    // Back on the card it is not selected again by itself.
    card.Insert(1, std::move(kept));
    EXPECT_EQ(document.Selection(), Items{a});

    // An item leaving unselected changes nothing.
    card.Remove(b);
    EXPECT_EQ(changed.count(), 2);
}

// Items report their changes through the card to the document; an item taken out
// of the card, and the card after the document is gone, report to no one.
TEST(CardDocumentModel, ItemsOfTheCardReportTheirChanges)
{
    TMyCard card;
    auto document = std::make_unique<CardDocument>(card);
    QSignalSpy changed(document.get(), &CardDocument::itemChanged);
    auto* label = card.Add<TMyCardLabel>();
    label->SetCaption("山田");
    label->SetBounds(100, 200, 300, 400);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].value<TMyCardItem*>(), label);

    std::unique_ptr<TMyCardItem> taken = card.Take(label);
    label->SetCaption("田中");
    EXPECT_EQ(changed.count(), 2);
    TMyCardItem* back = card.Insert(0, std::move(taken));
    back->SetBounds(0, 0, 10, 10);
    EXPECT_EQ(changed.count(), 3);

    document.reset();
    back->SetBounds(0, 0, 20, 20); // no document to tell: no crash
    card.Clear();
}

// Undo and redo select the step's item while it is on the card; the modified
// state follows the history.
TEST(CardDocumentModel, StepsSelectTheirItemAndMarkTheCardModified)
{
    TMyCard card;
    BuildSampleCard(card);
    CardDocument document(card);
    QSignalSpy modified(&document, &CardDocument::modifiedChanged);
    QSignalSpy cardChanged(&document, &CardDocument::cardChanged);
    TMyCardItem* item = card.ItemAt(3);

    document.Select(item);
    ASSERT_TRUE(document.Nudge(1, 0, true));
    EXPECT_TRUE(document.IsModified());
    ASSERT_EQ(modified.count(), 1);
    EXPECT_TRUE(modified[0][0].toBool());

    document.DeleteItem(item, "delete");
    EXPECT_EQ(document.Selected(), nullptr);
    document.Undo(); // the item comes back, selected
    EXPECT_EQ(document.Selected(), item);
    document.Undo(); // the move is taken back
    EXPECT_EQ(document.Selected(), item);
    EXPECT_FALSE(document.IsModified());
    document.Redo();
    document.Redo(); // deleted again: nothing selected
    EXPECT_EQ(document.Selected(), nullptr);
    EXPECT_GE(cardChanged.count(), 5);
}

// Opening replaces the card and starts the history anew; a file that does not
// open keeps the history, and either way nothing stays selected.
TEST(CardDocumentModel, OpenStartsAnewAndDeselects)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("card.kcrd").toStdString();
    {
        TMyCard saved;
        AddNewLabel(saved)->SetCaption("file");
        ASSERT_TRUE(SaveCardToFile(saved, file));
    }
    TMyCard card;
    BuildSampleCard(card);
    CardDocument document(card);
    document.Select(card.ItemAt(0));
    ASSERT_TRUE(document.Nudge(0, 1, true));

    const QString text = dir.filePath("text.kcrd");
    {
        QFile junk(text);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a card file");
    }
    EXPECT_FALSE(document.Open(text.toStdString()));
    EXPECT_EQ(document.Selected(), nullptr);
    EXPECT_EQ(document.History().count(), 1);

    document.Select(card.ItemAt(1));
    EXPECT_TRUE(document.Open(file));
    EXPECT_EQ(document.Selected(), nullptr);
    EXPECT_EQ(document.History().count(), 0);
    ASSERT_EQ(card.Count(), 1);
    EXPECT_EQ(static_cast<TMyCardLabel*>(card.ItemAt(0))->Caption(), "file");
}

} // namespace

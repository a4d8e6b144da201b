/*
 * Checks that a card's front and back stay apart: which side is shown, and which one the commands,
 * the clipboard, undo and the file functions act on. form->Card is the front and leads to the back
 * through Back(), while form->Document->Card() is the side being shown. Tests switch sides by key
 * or button, add labels through the window's own command and count the items on both sides, so a
 * change that lands on the wrong side is noticed. Hooks installed in SetUp answer the prompts from
 * the fixture's members, which a test fills in before it triggers a command.
 */
#include "AppTestHelpers.h"

#include "app/CardFileHandling.h"
#include "app/CardSideBar.h"
#include "card/CardFile.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>

#include <optional>

namespace {

// The card page with its two sides; labels are added through the window's
// command, the text answered here.
class CardSides : public FormTest
{
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        Prompts::HookSet set;
        // The hooks capture the fixture and read labelText and fileName when a prompt comes up, so
        // a test can change the answers between commands.
        set.inputBox = [this](const Prompts::InputRequest&) { return std::optional(labelText); };
        set.fileDialog = [this](TFileDialog& dialog) {
            dialog.FileName = fileName;
            // True stands for a dialog closed with OK.
            return true;
        };
        // Deletions are confirmed; unsaved changes are given up.
        set.messageBox = [](const Prompts::MessageRequest& request) {
            return request.buttons == Prompts::Buttons::YesNo ? Prompts::Answer::Yes
                                                              : Prompts::Answer::Discard;
        };
        // Errors are collected instead of shown; a test has to look at the list itself to notice
        // them.
        set.error = [this](const QString& text) { errors << text; };
        hooks.emplace(set);
        ShowCardPage();
        // Counted before a test adds anything, so front + 1 means exactly one new item on the
        // front.
        front = form->Card->Count();
    }

    void TearDown() override
    {
        // The hooks point into this fixture, so they are taken out before the base class tears
        // down.
        hooks.reset();
        FormTest::TearDown();
    }

    // Ctrl is held unless a caller says otherwise: Ctrl+PageDown shows the back, Ctrl+PageUp the
    // front and Ctrl+Tab goes on to the calendar page.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(form->Page->ScrollBox1, key, modifiers);
    }

    void AddLabel(const QString& text)
    {
        labelText = text;
        Child<QAction>(*form, "Action_EditAddLabel")->trigger();
    }

    // The newest item lies on top, at the last index. The card must not be empty, as the index
    // would be -1, so callers assert the count first. A top item that is no label gives an empty
    // string.
    std::string TopCaption(const TMyCard& card) const
    {
        const auto* label = dynamic_cast<const TMyCardLabel*>(card.ItemAt(card.Count() - 1));
        return label ? label->Caption() : std::string();
    }

    QString StatusSide() const
    {
        return Child<TStatusBar>(*form, "StatusBar1")->findChild<QLabel*>("Label_Side")->text();
    }

    TMyCard& Back() const { return form->Card->Back(); }

    QTemporaryDir dir;
    // Optional, so that the hooks can be installed in SetUp and removed in TearDown instead of
    // being bound to one function's scope.
    std::optional<Prompts::ScopedHooks> hooks;
    QString labelText;
    QString fileName;
    QStringList errors;
    int front = 0; // the sample card's items
};

TEST_F(CardSides, KeysButtonsAndStatusLineFollowTheSideShown)
{
    auto* bar = form->Page->findChild<TCardSideBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(form->Document->Side(), CardSide::Front);
    EXPECT_TRUE(bar->Button_Front->isChecked());
    EXPECT_EQ(StatusSide(), QStringLiteral("編集中: 表面"));

    // Something has to be selected on the front, or the check for an empty selection on the back
    // would pass by itself.
    form->Page->SelectItem(Item(0));
    Press(Qt::Key_PageDown);
    EXPECT_EQ(form->Document->Side(), CardSide::Back);
    // Addresses are compared: the document works on the card's own back, not on a copy of it.
    EXPECT_EQ(&form->Document->Card(), &Back());
    EXPECT_TRUE(bar->Button_Back->isChecked());
    EXPECT_FALSE(bar->Button_Front->isChecked());
    EXPECT_EQ(StatusSide(), QStringLiteral("編集中: 裏面"));
    // The front's selection does not follow to the back.
    EXPECT_EQ(form->Document->Selected(), nullptr);
    EXPECT_FALSE(form->Page->PaintBox_Resizer->isVisible());

    Press(Qt::Key_PageUp);
    EXPECT_EQ(form->Document->Side(), CardSide::Front);
    EXPECT_EQ(StatusSide(), QStringLiteral("編集中: 表面"));

    bar->Button_Back->click();
    EXPECT_EQ(form->Document->Side(), CardSide::Back);
    bar->Button_Front->click();
    EXPECT_EQ(form->Document->Side(), CardSide::Front);
    // Page switching keeps its own keys.
    Press(Qt::Key_Tab);
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1")->currentWidget(), form->Calendar);
}

TEST_F(CardSides, SideKeysDoNothingOnTheCalendarPage)
{
    Child<QTabWidget>(*form, "PageControl1")->setCurrentWidget(form->Calendar);
    QApplication::processEvents();
    EXPECT_FALSE(Child<QAction>(*form, "Action_ViewBack")->isEnabled());
    // The front is showing, so a shortcut that still worked here would turn to the back and fail
    // the next check.
    QTest::keyClick(form->Calendar->ComboBox_Year, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(form->Document->Side(), CardSide::Front);
    EXPECT_FALSE(
        Child<TStatusBar>(*form, "StatusBar1")->findChild<QLabel*>("Label_Side")->isVisible());
}

TEST_F(CardSides, CommandsAndClipboardActOnTheSideShown)
{
    Press(Qt::Key_PageDown);
    AddLabel("BACK");
    ASSERT_EQ(Back().Count(), 1);
    EXPECT_EQ(TopCaption(Back()), "BACK");
    EXPECT_EQ(form->Card->Count(), front);
    EXPECT_EQ(form->Document->Selected(), Back().ItemAt(0));

    // Copied on the front, pasted on the back.
    Press(Qt::Key_PageUp);
    AddLabel("FRONT");
    ASSERT_EQ(form->Card->Count(), front + 1);
    // Adding a label leaves it selected, so Copy takes FRONT without another click.
    Child<QAction>(*form, "Action_EditCopy")->trigger();
    Press(Qt::Key_PageDown);
    Child<QAction>(*form, "Action_EditPaste")->trigger();
    ASSERT_EQ(Back().Count(), 2);
    EXPECT_EQ(TopCaption(Back()), "FRONT");
    EXPECT_EQ(form->Card->Count(), front + 1);

    // The pasted label went on top, so index 0 is still BACK and that is the one deleted.
    form->Page->SelectItem(Back().ItemAt(0));
    Child<QAction>(*form, "Action_EditDeleteItem")->trigger();
    EXPECT_EQ(Back().Count(), 1);
    EXPECT_EQ(form->Card->Count(), front + 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(CardSides, UndoAndRedoShowTheSideOfTheirStep)
{
    // Both sides share one history: step 1 adds BACK, step 2 adds FRONT. Each undo and redo below
    // starts with the other side showing, so the side checks pass only if the step itself turns
    // the card.
    Press(Qt::Key_PageDown);
    AddLabel("BACK");
    Press(Qt::Key_PageUp);
    AddLabel("FRONT");
    Press(Qt::Key_PageDown); // the last step was the front's

    Child<QAction>(*form, "Action_EditUndo")->trigger();
    EXPECT_EQ(form->Document->Side(), CardSide::Front);
    EXPECT_EQ(form->Card->Count(), front);
    EXPECT_EQ(Back().Count(), 1);

    Child<QAction>(*form, "Action_EditUndo")->trigger();
    EXPECT_EQ(form->Document->Side(), CardSide::Back);
    EXPECT_EQ(Back().Count(), 0);
    EXPECT_EQ(StatusSide(), QStringLiteral("編集中: 裏面"));

    // The last undo left the back showing; turning away first makes the redo bring it up again.
    Press(Qt::Key_PageUp);
    Child<QAction>(*form, "Action_EditRedo")->trigger();
    EXPECT_EQ(form->Document->Side(), CardSide::Back);
    ASSERT_EQ(Back().Count(), 1);
    EXPECT_EQ(form->Document->Selected(), Back().ItemAt(0));
    Child<QAction>(*form, "Action_EditRedo")->trigger();
    EXPECT_EQ(form->Document->Side(), CardSide::Front);
    EXPECT_EQ(form->Card->Count(), front + 1);
}

TEST_F(CardSides, BackSurvivesSaveAndOpenAndNewEmptiesIt)
{
    fileName = dir.filePath("sides.kcrd");
    Press(Qt::Key_PageDown);
    AddLabel("BACK");
    EXPECT_TRUE(form->Document->IsModified());
    // The dialog hook supplies fileName, so the path must be set before this call.
    ASSERT_TRUE(form->Files->SaveAs());
    EXPECT_FALSE(form->Document->IsModified());

    // What the file holds, read without the window.
    TMyCard saved;
    ASSERT_TRUE(LoadCardFromFile(saved, fileName.toStdString()));
    EXPECT_EQ(saved.Count(), front);
    ASSERT_EQ(saved.Back().Count(), 1);
    EXPECT_EQ(TopCaption(saved.Back()), "BACK");

    Child<QAction>(*form, "Action_FileNew")->trigger();
    EXPECT_EQ(form->Document->Side(), CardSide::Front);
    EXPECT_EQ(form->Card->Count(), 0);
    EXPECT_EQ(Back().Count(), 0);
    EXPECT_FALSE(form->Document->IsModified());

    // Opening must return to the front, which shows only if the back was up before.
    Press(Qt::Key_PageDown);
    ASSERT_TRUE(form->Files->OpenFile(fileName));
    EXPECT_EQ(form->Document->Side(), CardSide::Front);
    EXPECT_EQ(form->Card->Count(), front);
    ASSERT_EQ(Back().Count(), 1);
    EXPECT_EQ(TopCaption(Back()), "BACK");

    // A change on the back alone marks the card as changed.
    Press(Qt::Key_PageDown);
    form->Page->SelectItem(Back().ItemAt(0));
    Child<QAction>(*form, "Action_EditDeleteItem")->trigger();
    EXPECT_TRUE(form->Document->IsModified());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

} // namespace

/*
 * Triggers the window's Open, Save and Save As actions and checks what they leave behind: the
 * card, the selection and its frame, the files on disk and the folder and name each dialog
 * remembers. Prompts are answered by a recorder instead of a user: a test installs its hooks for
 * its own scope, puts the path to pick in user.choice, triggers the action and then reads the
 * recorded messages, errors and dialogs. Cards and files are also written and described by helpers
 * outside the window, which gives the tests something independent to compare with.
 */
#include "AppTestHelpers.h"
#include "PromptRecorder.h"
#include "support/CardFileTestHelpers.h"

#include "app/CardFileHandling.h"
#include "card/SampleCard.h"

#include <QAction>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using namespace cardfile_test;

// Compared as a whole string, so it has to match the window's message character for character.
const QString kLoadFailed = QStringLiteral("データの読込みに失敗しました");

class CardFileWindow : public FormTest
{
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // isVisible() is true only when the parent widgets are visible too, so the frame checks
        // need the card page in front.
        ShowCardPage();
    }

    // The path is only put together, not checked, so it also serves for files and folders that
    // must not exist.
    QString Path(const QString& name) const { return dir.filePath(name); }

    // Selects an item by clicking it, as the editor does, so the frame shows.
    void SelectItem(int index)
    {
        TMyCardItem* item = Item(index);
        form->Page->SelectItem(item);
        // A failed ASSERT leaves only this helper; the calling test runs on with the failure
        // recorded.
        ASSERT_EQ(form->Document->Selected(), item);
        ASSERT_TRUE(form->Page->PaintBox_Resizer->isVisible());
    }

    bool FrameShown() const { return form->Page->PaintBox_Resizer->isVisible(); }

    QTemporaryDir dir;
    // choice starts out unset, which cancels the dialogs until a test assigns a path.
    PromptRecorder user;
};

TEST_F(CardFileWindow, DialogsAreSetUpForCardFiles)
{
    const TFileDialog& open = form->Files->OpenDialog_Data;
    EXPECT_EQ(open.kind, TFileDialog::Kind::Open);
    EXPECT_EQ(open.DefaultExt, "kcrd");
    EXPECT_EQ(open.Filter, QStringLiteral("名刺ファイル(*.crd)|*.kcrd"));
    EXPECT_TRUE(open.FileMustExist);
    EXPECT_TRUE(open.Title.isEmpty());
    const TFileDialog& save = form->Files->SaveDialog_Data;
    EXPECT_EQ(save.kind, TFileDialog::Kind::Save);
    EXPECT_EQ(save.DefaultExt, "kcrd");
    EXPECT_EQ(save.Filter, QStringLiteral("名刺ファイル(*.kcrd)|*.kcrd"));
    EXPECT_TRUE(save.OverwritePrompt);
    EXPECT_TRUE(save.DetailView);
    EXPECT_TRUE(save.Title.isEmpty());
    // Qt lists the files the filter really matches.
    EXPECT_EQ(QtNameFilters(open.Filter), QStringList{QStringLiteral("名刺ファイル (*.kcrd)")});
}

TEST_F(CardFileWindow, DialogsRememberTheFolderAndNameOfTheLastFile)
{
    // Two folders let the checks tell which command last set a dialog's folder.
    ASSERT_TRUE(QDir(dir.path()).mkpath("saved"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("opened"));
    const Prompts::ScopedHooks hooks(user.Hooks());

    user.choice = Path("saved/first.kcrd");
    Child<QAction>(*form, "Action_FileSave")->trigger();
    ASSERT_TRUE(user.MessageTexts().isEmpty() && user.errors.isEmpty());
    // The chosen path is split after the last slash: "saved/first.kcrd" becomes the folder
    // "saved/", slash included, and the name "first.kcrd".
    EXPECT_EQ(form->Files->SaveDialog_Data.InitialDir, Path("saved/"));
    EXPECT_EQ(form->Files->SaveDialog_Data.FileName, "first.kcrd");
    // Saving leaves the open dialog where it was.
    EXPECT_TRUE(form->Files->OpenDialog_Data.InitialDir.isEmpty());
    EXPECT_TRUE(form->Files->OpenDialog_Data.FileName.isEmpty());

    // A copy of the saved file is a valid card under another folder and name, so both remembered
    // values have to change.
    ASSERT_TRUE(QFile::copy(Path("saved/first.kcrd"), Path("opened/second.kcrd")));
    user.choice = Path("opened/second.kcrd");
    Child<QAction>(*form, "Action_FileOpen")->trigger();
    ASSERT_TRUE(user.MessageTexts().isEmpty() && user.errors.isEmpty());
    // Opening updates both dialogs, whereas saving above updated only the save dialog.
    for (const TFileDialog* dialog :
         {&form->Files->OpenDialog_Data, &form->Files->SaveDialog_Data}) {
        EXPECT_EQ(dialog->InitialDir, Path("opened/"));
        EXPECT_EQ(dialog->FileName, "second.kcrd");
    }

    // The next save under another name starts there, with that name proposed.
    user.choice.reset();
    // Without this the dialogs of the earlier save and open would still be listed and the count
    // below would be 3 instead of 1.
    user.Forget();
    Child<QAction>(*form, "Action_FileSaveAs")->trigger();
    ASSERT_EQ(user.dialogsShown.size(), 1u);
    EXPECT_EQ(user.dialogsShown[0].InitialDir, Path("opened/"));
    EXPECT_EQ(user.dialogsShown[0].FileName, "second.kcrd");
}

TEST_F(CardFileWindow, CancellingADialogDoesNothing)
{
    const Prompts::ScopedHooks hooks(user.Hooks());
    SelectItem(4);
    const auto items = ItemIdentities(*form->Card);
    // No path was chosen in this test, so both commands show their dialog and get a cancel back.
    Child<QAction>(*form, "Action_FileOpen")->trigger();
    Child<QAction>(*form, "Action_FileSave")->trigger();
    EXPECT_EQ(user.dialogsShown.size(), 2u);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(ItemIdentities(*form->Card), items);
    EXPECT_EQ(form->Document->Selected(), Item(4));
    EXPECT_TRUE(FrameShown());
    EXPECT_TRUE(form->Files->OpenDialog_Data.InitialDir.isEmpty());
    // An empty directory shows that the cancelled save did not even create an empty file.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(CardFileWindow, OpeningReplacesTheCardWithItemsThatTheEditorHandles)
{
    const Prompts::ScopedHooks hooks(user.Hooks());
    TMyCard saved;
    // The label becomes item 0 and the shape item 1; the index checks at the end of the test rely
    // on this order.
    AddNewLabel(saved)->SetCaption("from the file");
    AddNewShape(saved)->SetBounds(100, 200, 300, 400);
    ASSERT_TRUE(SaveCardToFile(saved, Path("two.kcrd").toStdString()));

    // Selects an item that the load is about to replace. If the selection outlived the load, the
    // document would point at an item that is no longer on the card.
    SelectItem(2);
    user.choice = Path("two.kcrd");
    Child<QAction>(*form, "Action_FileOpen")->trigger();
    EXPECT_TRUE(user.messages.empty());
    EXPECT_TRUE(user.errors.isEmpty());
    EXPECT_EQ(DescribeCard(*form->Card), DescribeCard(saved));
    EXPECT_EQ(form->Document->Selected(), nullptr);
    EXPECT_FALSE(FrameShown());

    // The new items carry the window's handlers: a click selects, a change repaints.
    SelectItem(1);
    // The spy is created after the click, so it counts only what SetBounds() sends.
    QSignalSpy changes(form->Document.get(), &CardDocument::itemChanged);
    Item(0)->SetBounds(0, 0, 10, 10);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(CardFileWindow, FailedOpenShowsTheMessageKeepsTheItemsAndClearsTheSelection)
{
    // A file that is no card at all is refused with the message box; the next test has the
    // failures that arrive as error reports instead.
    WriteFileBytes(Path("not-a-card.kcrd").toStdString(), "PK\x03\x04 a zip file, say");
    const Prompts::ScopedHooks hooks(user.Hooks());
    SelectItem(3);
    const auto items = ItemIdentities(*form->Card);
    const auto description = DescribeCard(*form->Card);

    user.choice = Path("not-a-card.kcrd");
    Child<QAction>(*form, "Action_FileOpen")->trigger();
    EXPECT_EQ(user.MessageTexts(), QStringList{kLoadFailed});
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].buttons, Prompts::Buttons::Ok);
    EXPECT_EQ(user.messages[0].icon, Prompts::Icon::None);
    EXPECT_TRUE(user.errors.isEmpty());
    EXPECT_EQ(ItemIdentities(*form->Card), items);
    EXPECT_EQ(DescribeCard(*form->Card), description);
    EXPECT_EQ(form->Document->Selected(), nullptr);
    EXPECT_FALSE(FrameShown());
}

TEST_F(CardFileWindow, ErrorsOnTheWayAreReportedAndLeaveTheCardAsItWas)
{
    // The label record is good and comes before the broken picture, so loading fails with one item
    // already read. The comparisons below show that this item does not end up on the card. The
    // picture's data starts like a JPEG and then breaks off into text.
    WriteCardFile(Path("bad-picture.kcrd").toStdString(),
                  {{{"ClassName=TMyCardLabel"}},
                   {{"ClassName=TMyCardImage", "FileExt=.jpg"},
                    "\xFF\xD8\xFF"
                    " but no JPEG"}});
    const Prompts::ScopedHooks hooks(user.Hooks());
    const auto items = ItemIdentities(*form->Card);
    const auto description = DescribeCard(*form->Card);

    for (const char* name : {"bad-picture.kcrd", "missing.kcrd"}) {
        SCOPED_TRACE(name);
        // Selected anew in each round, because the failed open clears the selection and the check
        // for null would otherwise prove nothing the second time.
        SelectItem(5);
        user.Forget();
        user.choice = Path(QString::fromUtf8(name));
        Child<QAction>(*form, "Action_FileOpen")->trigger();
        EXPECT_TRUE(user.messages.empty());
        ASSERT_EQ(user.errors.size(), 1);
        EXPECT_EQ(ItemIdentities(*form->Card), items);
        EXPECT_EQ(DescribeCard(*form->Card), description);
        EXPECT_EQ(form->Document->Selected(), nullptr);
        EXPECT_FALSE(FrameShown());
    }
    // Forget() dropped the first round's error, so the one left belongs to the last name in the
    // list.
    EXPECT_TRUE(user.errors[0].contains("missing.kcrd")) << user.errors[0].toStdString();
}

TEST_F(CardFileWindow, SaveThatCannotCreateTheFileIsReported)
{
    const Prompts::ScopedHooks hooks(user.Hooks());
    // The folder is never made, so creating the file in it has to fail.
    user.choice = Path("no-such-folder/card.kcrd");
    Child<QAction>(*form, "Action_FileSave")->trigger();
    EXPECT_TRUE(user.messages.empty());
    ASSERT_EQ(user.errors.size(), 1);
    EXPECT_TRUE(user.errors[0].contains("no-such-folder/card.kcrd"))
        << user.errors[0].toStdString();
    EXPECT_TRUE(user.errors[0].startsWith(QString::fromUtf8("ファイルを作成できません")))
        << user.errors[0].toStdString();
}

TEST_F(CardFileWindow, SavedSampleCardOpensAsTheSameCard)
{
    const Prompts::ScopedHooks hooks(user.Hooks());
    const auto description = DescribeCard(*form->Card);
    user.choice = Path("sample.kcrd");
    Child<QAction>(*form, "Action_FileSave")->trigger();
    // With the card emptied, the description can match only if the items really come back from the
    // file. user.choice still holds the path just saved, so Open reads that file.
    form->Card->Clear();
    Child<QAction>(*form, "Action_FileOpen")->trigger();
    EXPECT_TRUE(user.messages.empty());
    EXPECT_TRUE(user.errors.isEmpty());
    // Only the picture changes: the loader marks it transparent.
    std::vector<std::string> expected = description;
    // Item 3 is the sample's picture. The text searched for and its replacement are both 13
    // characters long, so the rest of the description stays in place.
    const auto at = expected[3].find("transparent 0");
    ASSERT_NE(at, std::string::npos);
    expected[3].replace(at, 13, "transparent 1");
    EXPECT_EQ(DescribeCard(*form->Card), expected);
}

} // namespace

/*
 * Drives the main window as a user would, with menu actions and shortcut keys, and checks what
 * becomes of the card, its file, the window title and the list of recent files. Dialogs are
 * answered by hooks: user.choice names the file and answer settles the question about unsaved
 * changes, so both have to be set before the action that needs them. What was asked and reported
 * piles up in user during a test, so the expected counts are running totals. The sample card has
 * ten items and a change adds one, which makes the item count tell which state of the card is
 * loaded.
 */
#include "AppTestHelpers.h"
#include "PromptRecorder.h"
#include "app/CardFileHandling.h"
#include "app/Settings.h"
#include "support/CardFileTestHelpers.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

namespace {

using namespace cardfile_test;

const QString kTitle = QString::fromUtf8(kApplicationTitle);

// The card as a document: its title, the question before unsaved changes are
// lost, saving to its own file and the files used last.
class CardDocument : public FormTest
{
protected:
    void SetUp() override
    {
        // Removed before the form is set up, so the list holds just the files of this test.
        Settings::Remove(QStringLiteral("RecentFiles"));
        FormTest::SetUp();
        ShowCardPage();
        ASSERT_TRUE(dir.isValid());
        Prompts::HookSet hooks = user.Hooks();
        hooks.messageBox = [this](const Prompts::MessageRequest& request) {
            user.messages.push_back(request);
            // Only the question with Save, Discard and Cancel gets the test's answer; other
            // messages are confirmed with Ok. Both kinds are recorded.
            return request.buttons == Prompts::Buttons::SaveDiscardCancel ? answer
                                                                          : Prompts::Answer::Ok;
        };
        scoped.emplace(hooks);
    }
    void TearDown() override
    {
        scoped.reset();
        FormTest::TearDown();
    }

    QString Path(const char* name) const { return dir.filePath(name); }

    // The card as its file holds it.
    QByteArray Bytes(const TMyCard& card) const
    {
        // Saving a const card straight to a side file leaves the document's own file name and its
        // unsaved mark alone.
        const std::string path = Path("compare.kcrd").toStdString();
        EXPECT_TRUE(SaveCardToFile(card, path));
        return FileBytes(path);
    }

    // One change to the card.
    void Change() { Child<QAction>(*form, "Action_EditAddShape")->trigger(); }

    // The question "save the changes?" was asked as often as given.
    int Questions() const
    {
        int count = 0;
        // Compared by text, so that reports of failures among the messages are not counted.
        for (const Prompts::MessageRequest& message : user.messages)
            count += message.text == QStringLiteral("変更を保存しますか？");
        return count;
    }

    QString ShownTitle() const
    {
        QString title = form->windowTitle();
        // windowTitle() returns the title with Qt's [*] placeholder still in it, which Qt replaces
        // on display. The same is done here to compare what the user sees.
        return title.replace(QStringLiteral("[*]"), form->isWindowModified() ? "*" : "");
    }

    QTemporaryDir dir;
    PromptRecorder user;
    Prompts::Answer answer = Prompts::Answer::Cancel;
    std::optional<Prompts::ScopedHooks> scoped;
};

TEST_F(CardDocument, TitleNamesTheFileAndMarksUnsavedChanges)
{
    EXPECT_EQ(ShownTitle(), kTitle);
    Change();
    EXPECT_EQ(ShownTitle(), QStringLiteral("無題* - ") + kTitle);
    Child<QAction>(*form, "Action_EditUndo")->trigger();
    EXPECT_EQ(ShownTitle(), kTitle);

    // The save falls after one change. From two changes the undo steps lead to one, which matches
    // the file, and then to none, which differs from it again.
    Change();
    user.choice = Path("名刺.kcrd");
    Child<QAction>(*form, "Action_FileSaveAs")->trigger();
    EXPECT_EQ(ShownTitle(), QStringLiteral("名刺.kcrd - ") + kTitle);
    Change();
    EXPECT_EQ(ShownTitle(), QStringLiteral("名刺.kcrd* - ") + kTitle);
    // Back to what the file holds: no mark.
    Child<QAction>(*form, "Action_EditUndo")->trigger();
    EXPECT_EQ(ShownTitle(), QStringLiteral("名刺.kcrd - ") + kTitle);
    // Past it: changed again.
    Child<QAction>(*form, "Action_EditUndo")->trigger();
    EXPECT_EQ(ShownTitle(), QStringLiteral("名刺.kcrd* - ") + kTitle);
}

TEST_F(CardDocument, TheQuestionHasSaveDiscardAndCancelWithSaveTheDefault)
{
    Change();
    answer = Prompts::Answer::Cancel;
    EXPECT_FALSE(form->close());
    ASSERT_EQ(Questions(), 1);
    const Prompts::MessageRequest& question = user.messages.back();
    EXPECT_EQ(question.buttons, Prompts::Buttons::SaveDiscardCancel);
    EXPECT_EQ(question.defaultButton, Prompts::Answer::Save);
    EXPECT_EQ(question.caption, kTitle);
}

TEST_F(CardDocument, ClosingWithUnsavedChangesAsksFirst)
{
    // Without changes nothing is asked.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(Questions(), 0);
    // Closing only hides the form, so it can be shown again and used for the next step.
    form->show();

    Change();
    const int items = form->Card->Count();
    answer = Prompts::Answer::Cancel;
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Card->Count(), items);
    EXPECT_TRUE(form->Document->IsModified());

    answer = Prompts::Answer::Save;
    // The card has no file yet, so Save goes on to ask for a name.
    user.choice = Path("saved.kcrd");
    EXPECT_TRUE(form->close());
    EXPECT_EQ(Questions(), 2);
    EXPECT_EQ(FileBytes(Path("saved.kcrd").toStdString()), Bytes(*form->Card));

    form->show();
    // The save left the card unchanged, so a new change is needed to be asked a third time.
    Change();
    answer = Prompts::Answer::Discard;
    EXPECT_TRUE(form->close());
    EXPECT_EQ(Questions(), 3);
}

TEST_F(CardDocument, SaveThatFailsOrIsCancelledKeepsTheWindowOpen)
{
    Change();
    answer = Prompts::Answer::Save;
    // The save dialog cancelled.
    user.choice.reset();
    EXPECT_FALSE(form->close());
    // A file whose folder is a file cannot be written.
    WriteFileBytes(Path("plain").toStdString(), "not a folder");
    user.choice = Path("plain/card.kcrd");
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Document->IsModified());
    // Covers both attempts: the cancelled dialog reports nothing and the failed write reports
    // once, by either route.
    EXPECT_EQ(user.errors.size() +
                  user.MessageTexts().count(QStringLiteral("データの保存に失敗しました")),
              1);
    EXPECT_EQ(ShownTitle(), QStringLiteral("無題* - ") + kTitle);
}

TEST_F(CardDocument, SaveWritesToTheCardsOwnFileWithoutAsking)
{
    user.choice = Path("own.kcrd");
    Child<QAction>(*form, "Action_FileSave")->trigger(); // no file yet: asks for a name
    ASSERT_EQ(user.dialogsShown.size(), 1u);
    Change();
    // If Ctrl+S asked for a name by mistake, the card would land in this file and a second dialog
    // would be counted.
    user.choice = Path("elsewhere.kcrd");
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(user.dialogsShown.size(), 1u);
    EXPECT_FALSE(form->Document->IsModified());
    EXPECT_EQ(FileBytes(Path("own.kcrd").toStdString()), Bytes(*form->Card));
    EXPECT_FALSE(QFile::exists(Path("elsewhere.kcrd")));

    // Save as asks for a name and the card then belongs to the new file.
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(user.dialogsShown.size(), 2u);
    EXPECT_EQ(form->Files->FileName(), Path("elsewhere.kcrd"));
}

TEST_F(CardDocument, NewAndOpenAskFirstAndStartAnEmptyHistory)
{
    user.choice = Path("sample.kcrd");
    Child<QAction>(*form, "Action_FileSaveAs")->trigger();
    Change();

    answer = Prompts::Answer::Cancel;
    Child<QAction>(*form, "Action_FileNew")->trigger();
    Child<QAction>(*form, "Action_FileOpen")->trigger();
    EXPECT_EQ(Questions(), 2);
    EXPECT_EQ(user.dialogsShown.size(), 1u); // the open dialog never showed
    // The ten items saved in the file and the change made after that: neither cancelled command
    // touched the card.
    EXPECT_EQ(form->Card->Count(), 11);

    answer = Prompts::Answer::Discard;
    QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(form->Card->Count(), 0);
    EXPECT_EQ(form->Document->History().count(), 0);
    EXPECT_EQ(ShownTitle(), kTitle);
    EXPECT_TRUE(form->Files->FileName().isEmpty());

    Change();
    user.choice = Path("sample.kcrd");
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
    // Two questions were cancelled, the third came with New and the fourth with Open.
    EXPECT_EQ(Questions(), 4);
    // The file was saved before the eleventh item was added.
    EXPECT_EQ(form->Card->Count(), 10);
    EXPECT_EQ(form->Document->History().count(), 0);
    EXPECT_FALSE(Child<QAction>(*form, "Action_EditUndo")->isEnabled());
    EXPECT_EQ(ShownTitle(), QStringLiteral("sample.kcrd - ") + kTitle);
}

TEST_F(CardDocument, RecentFilesListTheLastFiveLatestFirst)
{
    for (int i = 1; i <= 6; ++i) {
        user.choice = Path(qPrintable(QStringLiteral("card%1.kcrd").arg(i)));
        Child<QAction>(*form, "Action_FileSaveAs")->trigger();
    }
    QStringList expected;
    // Six files were saved and five are kept, so card1 drops out.
    for (int i = 6; i >= 2; --i)
        expected << Path(qPrintable(QStringLiteral("card%1.kcrd").arg(i)));
    EXPECT_EQ(CardFileHandling::RecentFiles(), expected);
    // Opening one moves it to the top; the menu lists them in that order.
    user.choice = Path("card3.kcrd");
    Child<QAction>(*form, "Action_FileOpen")->trigger();
    // The order is now 3, 6, 5, 4, 2, so the second entry is card6.
    EXPECT_EQ(CardFileHandling::RecentFiles().first(), Path("card3.kcrd"));
    const QList<QAction*> entries = Child<QMenu>(*form, "MenuItem_FileRecent")->actions();
    ASSERT_EQ(entries.size(), 5);
    EXPECT_TRUE(entries[0]->text().endsWith(QStringLiteral("card3.kcrd")));

    // An entry opens its file, asking first about unsaved changes.
    Change();
    answer = Prompts::Answer::Discard;
    entries[1]->trigger();
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(form->Files->FileName(), Path("card6.kcrd"));

    // An entry whose file is gone is reported once and leaves the list.
    ASSERT_TRUE(QFile::remove(Path("card5.kcrd")));
    // The question about unsaved changes is already among the messages, so the report is counted
    // from here.
    const size_t reported = user.errors.size() + user.messages.size();
    // Opening card6 made the order 6, 3, 5, 4, 2, which puts card5 at index 2. The menu's actions
    // are fetched anew because the earlier list shows the old order.
    Child<QMenu>(*form, "MenuItem_FileRecent")->actions()[2]->trigger();
    EXPECT_EQ(user.errors.size() + user.messages.size(), reported + 1);
    EXPECT_EQ(CardFileHandling::RecentFiles(),
              (QStringList{Path("card6.kcrd"), Path("card3.kcrd"), Path("card4.kcrd"),
                           Path("card2.kcrd")}));
    EXPECT_EQ(Child<QMenu>(*form, "MenuItem_FileRecent")->actions().size(), 4);
}

TEST_F(CardDocument, FileNamedAtStartOpensOnTheCardPage)
{
    user.choice = Path("start.kcrd");
    Child<QAction>(*form, "Action_EditAddShape")->trigger();
    Child<QAction>(*form, "Action_FileSaveAs")->trigger();

    FormTest::TearDown();
    // A second form plays the next start of the program. The hooks stay installed, so its reports
    // still reach user.
    form = std::make_unique<TForm1>(Environment());
    form->OpenStartFile(Path("start.kcrd"));
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1")->currentWidget(), form->Page);
    // Eleven items prove that the file was loaded, as the sample card has ten.
    EXPECT_EQ(form->Card->Count(), 11);
    EXPECT_EQ(ShownTitle(), QStringLiteral("start.kcrd - ") + kTitle);

    // A missing or damaged file is reported and the sample card stays.
    WriteFileBytes(Path("damaged.kcrd").toStdString(), "KWBD but not really");
    for (const char* name : {"missing.kcrd", "damaged.kcrd"}) {
        SCOPED_TRACE(name);
        // Drops earlier records, so that exactly one report is counted for each file.
        user.Forget();
        form = std::make_unique<TForm1>(Environment());
        form->OpenStartFile(Path(name));
        EXPECT_EQ(user.errors.size() + user.messages.size(), 1u);
        EXPECT_EQ(form->Card->Count(), 10);
        EXPECT_EQ(ShownTitle(), kTitle);
    }
}

} // namespace

// The window keeps its unsaved card in a recovery file and offers the work of
// windows that are gone at start.

#include "AppTestHelpers.h"
#include "PromptRecorder.h"
#include "support/CardFileTestHelpers.h"

#include "app/CalendarOptions.h"
#include "app/CardAutosave.h"
#include "app/CardFileHandling.h"
#include "app/Recovery.h"
#include "app/Settings.h"
#include "card/CardRecovery.h"
#include "card/SampleCard.h"
#include "data/MyDataUtils.h"
#include "dialogs/RecoveryDialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using namespace cardfile_test;

// A file that cannot be opened reads as empty, so compare only files known to exist.
QByteArray Contents(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Names a parameterised case after its name field.
template <class Case> std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// Replaces the plain window of FormTest with one that keeps its work in a temporary folder after a
// very short pause. Tests change the card, wait for the recovery file and then look into the
// folder.
class Autosave : public FormTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The first number is the pause after a change, the second the longest wait during a run
        // of changes. A minute is far beyond these tests, so the pause decides here.
        Start({kQuietMs, 60000});
    }

    // Can be called again within a test to get a window with another timing.
    void Start(CardAutosave::Timing timing)
    {
        // The old window goes first, so that it and its successor do not both work in the recovery
        // folder.
        form.reset();
        TForm1Environment environment = Environment();
        environment.autosave = timing;
        environment.recoveryFolder = Folder();
        form = std::make_unique<TForm1>(environment);
        form->show();
        form->ShowCardPage();
        QApplication::processEvents();
    }

    QString Folder() const { return dir.filePath("recovery"); }
    QStringList RecoveryFiles() const
    {
        return QDir(Folder()).entryList({"*.kcrd"}, QDir::Files, QDir::Name);
    }
    // Unlike RecoveryFiles, this also shows files with other endings, so an empty list means that
    // nothing at all was left behind.
    QStringList AllFiles() const { return QDir(Folder()).entryList(QDir::Files, QDir::Name); }
    bool WaitForRecoveryFile() const
    {
        // qWaitFor keeps the event loop running, without which the window's timer could not fire.
        return QTest::qWaitFor([this] { return !RecoveryFiles().isEmpty(); }, 5000);
    }

    // The card of the one recovery file, and what it says of itself.
    std::vector<std::string> RecoveredCard(RecoveryInfo* info = nullptr) const
    {
        // A write may still be under way; counting or reading before it ends could show an older
        // state.
        form->Autosave->WaitForWrites();
        EXPECT_EQ(RecoveryFiles().size(), 1);
        // The expectation above does not leave the function, so this keeps the index below within
        // the list.
        if (RecoveryFiles().size() != 1)
            return {};
        TMyData data;
        TMyCard card;
        const std::string fileName = QDir(Folder()).filePath(RecoveryFiles()[0]).toStdString();
        // Loaded in two steps because the same data also holds the recovery details read below.
        EXPECT_TRUE(data.LoadFromFile(fileName) && ReadCard(card, data));
        if (info)
            *info = ReadRecoveryInfo(data);
        return DescribeCard(card);
    }

    // A card file of the sample card, opened in the window.
    QString OpenCardFile()
    {
        const QString fileName = dir.filePath("card.kcrd");
        TMyCard card;
        BuildSampleCard(card);
        EXPECT_TRUE(SaveCardToFile(card, fileName.toStdString()));
        // Opening through the window binds it to the file, so later saves go there without asking
        // for a name.
        EXPECT_TRUE(form->Files->OpenFile(fileName));
        return fileName;
    }

    // One step of the history: to the left and back, turn about.
    void MoveFirstItem()
    {
        // Nudge moves the selection, so the item has to be selected first.
        form->Document->Select(Item(0));
        // With moves at 0 the step is -1, with 1 it is 1, then -1 again. The item stays within one
        // step of its place, yet each call changes the card.
        ASSERT_TRUE(form->Document->Nudge(moves++ % 2 ? 1 : -1, 0, true));
    }

    // Work left behind by a window that was killed.
    std::string LeaveWork(const TMyCard& card, const RecoveryInfo& info)
    {
        // The slot ends with this function while its file stays in the folder, as after a window
        // that is gone. A slot still alive would mark the work as in use.
        RecoverySlot slot(Folder().toStdString());
        TMyData data;
        WriteRecovery(data, card, info);
        slot.Write(data);
        return slot.FileName();
    }

    static constexpr int kQuietMs = 50;
    int moves = 0;
    // Outlives TearDown, so the window is gone before its folder is removed.
    QTemporaryDir dir;
    PromptRecorder user;
};

// Follows one change from the edit to the recovery file and checks that the card file keeps its
// bytes.
TEST_F(Autosave, KeepsUnsavedWorkAfterAPauseAndNeverWritesTheUsersFile)
{
    const QString cardFile = OpenCardFile();
    const QByteArray saved = Contents(cardFile);
    MoveFirstItem();
    // Not at once: the timer has not run.
    EXPECT_TRUE(RecoveryFiles().isEmpty());
    ASSERT_TRUE(WaitForRecoveryFile());

    RecoveryInfo info;
    EXPECT_EQ(RecoveredCard(&info), DescribeCard(*form->Card));
    EXPECT_EQ(QString::fromStdString(info.cardFile), cardFile);
    EXPECT_TRUE(info.changed.isValid());
    // The stamp describes the card file as it was opened; a later save compares against it to
    // notice changes made elsewhere.
    EXPECT_EQ(info.stamp, StampOf(cardFile.toStdString()));
    EXPECT_EQ(Contents(cardFile), saved);
}

TEST_F(Autosave, ARunOfChangesWithoutAPauseIsKeptAtTheLatestAfterTheLongestWait)
{
    // A pause of a minute cannot occur in this test, so a file can come only from the longest wait
    // of 300 ms.
    Start({60000, 300});
    bool kept = false;
    for (int i = 0; i < 100 && !kept; ++i) {
        MoveFirstItem();
        // Shorter than the 300 ms limit, so changes keep coming while it runs out. 100 rounds of
        // 30 ms give it about 3 seconds in all.
        QTest::qWait(30);
        kept = !RecoveryFiles().isEmpty();
    }
    EXPECT_TRUE(kept);
}

TEST_F(Autosave, ACardWithoutUnsavedChangesHasNoRecoveryFile)
{
    OpenCardFile();
    MoveFirstItem();
    ASSERT_TRUE(WaitForRecoveryFile());
    form->Document->Undo(); // back to what the file holds
    form->Autosave->WaitForWrites();
    EXPECT_TRUE(RecoveryFiles().isEmpty());
    // Three times the pause, so that a timer still pending from the change or the undo would have
    // written by now.
    QTest::qWait(3 * kQuietMs);
    EXPECT_TRUE(RecoveryFiles().isEmpty());
}

TEST_F(Autosave, SavingRemovesTheRecoveryFileAndANormalExitLeavesNothing)
{
    const Prompts::ScopedHooks hooks(user.Hooks());
    const QString cardFile = OpenCardFile();
    MoveFirstItem();
    ASSERT_TRUE(WaitForRecoveryFile());

    Child<QAction>(*form, "Action_FileSave")->trigger();
    form->Autosave->WaitForWrites();
    EXPECT_TRUE(RecoveryFiles().isEmpty());
    // The file is unchanged since it was opened, so saving has nothing to ask.
    EXPECT_TRUE(user.messages.empty()) << user.MessageTexts().join(' ').toStdString();
    TMyCard saved;
    ASSERT_TRUE(LoadCardFromFile(saved, cardFile.toStdString()));
    EXPECT_EQ(DescribeCard(saved), DescribeCard(*form->Card));

    // Closing without unsaved changes needs no answer. The reset then destroys the window, and
    // after it the folder must hold no file of any kind.
    form->close();
    form.reset();
    EXPECT_TRUE(AllFiles().isEmpty()) << AllFiles().join(' ').toStdString();
}

struct CloseCase
{
    const char* name;
    Prompts::Answer answer;
    // Whether the recovery file is still there once the window is destroyed.
    bool kept;
};

class AutosaveClosing : public Autosave, public testing::WithParamInterface<CloseCase>
{
};

// Closes a changed window with each answer: Discard gives the work up and its file goes, Cancel
// keeps the window open and its work on disk.
TEST_P(AutosaveClosing, WorkGoesOnlyWhenTheUserLetsItGo)
{
    MoveFirstItem();
    ASSERT_TRUE(WaitForRecoveryFile());
    Prompts::HookSet hooks = user.Hooks();
    // Gives the case's answer to whatever message box appears, so the close runs through without a
    // user.
    hooks.messageBox = [answer = GetParam().answer](const Prompts::MessageRequest&) {
        return answer;
    };
    {
        // The hooks cover only the close; destroying the window afterwards must not depend on an
        // answer.
        const Prompts::ScopedHooks scoped(hooks);
        form->close();
    }
    // A window that was not closed goes as a killed one would: its work stays.
    form.reset();
    EXPECT_EQ(RecoveryFiles().size(), GetParam().kept ? 1 : 0);
    if (!GetParam().kept) {
        EXPECT_TRUE(AllFiles().isEmpty()) << AllFiles().join(' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Recovery, AutosaveClosing,
                         testing::Values(CloseCase{"DoNotSave", Prompts::Answer::Discard, false},
                                         CloseCase{"Cancel", Prompts::Answer::Cancel, true}),
                         CaseName<CloseCase>);

TEST_F(Autosave, TwoWindowsKeepTheirWorkApart)
{
    TForm1Environment environment = Environment();
    environment.autosave = {kQuietMs, 60000};
    environment.recoveryFolder = Folder();
    // A second window in the same process and the same folder, so the two must pick different file
    // names by themselves.
    TForm1 other(environment);
    form->Document->Select(Item(0));
    ASSERT_TRUE(form->Document->Nudge(1, 0, true));
    other.Document->Select(other.Card->ItemAt(1));
    // Another item and another direction than in the first window, so the two cards differ.
    ASSERT_TRUE(other.Document->Nudge(0, 1, true));
    // Both files must exist before the names are compared and the folder is scanned.
    ASSERT_TRUE(QTest::qWaitFor([this] { return RecoveryFiles().size() == 2; }, 5000));
    form->Autosave->WaitForWrites();
    other.Autosave->WaitForWrites();

    EXPECT_NE(form->Autosave->FileName(), other.Autosave->FileName());
    // Neither is offered while both run.
    EXPECT_TRUE(ClaimOrphanedRecoveries(Folder().toStdString(), QDateTime::currentDateTimeUtc())
                    .orphans.empty());
}

TEST_F(Autosave, AFolderThatCannotBeWrittenIsToldOnceThenInTheStatusLine)
{
    // With a plain file of that name in the way, the folder cannot be created and each write
    // fails.
    QFile(Folder()).open(QIODevice::WriteOnly); // a file where the folder would be
    const Prompts::ScopedHooks hooks(user.Hooks());
    MoveFirstItem();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !user.errors.isEmpty(); }, 5000));
    MoveFirstItem();
    // Four times the pause lets the second change fail as well; the count below shows that it
    // raised no second error prompt.
    QTest::qWait(4 * kQuietMs);
    EXPECT_EQ(user.errors.size(), 1);
    EXPECT_TRUE(user.errors[0].contains(Folder())) << user.errors[0].toStdString();
    EXPECT_TRUE(Child<TStatusBar>(*form, "StatusBar1")
                    ->SimpleText()
                    .startsWith(QStringLiteral("作業を復元用に保存できません")));
    EXPECT_TRUE(form->Document->IsModified()); // the card itself is as it was
}

// ---- The offer at start -----------------------------------------------------------

class RecoveryOffer : public Autosave
{
protected:
    // Answers the recovery dialog with the button of this name, as long as
    // buttons are left; records what it showed.
    Prompts::HookSet Answering(std::vector<const char*> buttons)
    {
        // Starts from the recorder's hooks and replaces two of them: message boxes get
        // discardAnswer, and the recovery dialog is filled in and pressed without being shown.
        Prompts::HookSet hooks = user.Hooks();
        hooks.messageBox = [this](const Prompts::MessageRequest& request) {
            user.messages.push_back(request);
            return discardAnswer;
        };
        // Mutable because the lambda uses up its own copy of the buttons, one for each time the
        // dialog opens.
        hooks.showModal = [this, buttons](QDialog& dialog) mutable {
            auto* recovery = dynamic_cast<TRecoveryDialog*>(&dialog);
            // Other dialogs, and a recovery dialog opened more often than planned, are rejected,
            // so a repeated offer cannot go on forever.
            if (!recovery || buttons.empty())
                return int(QDialog::Rejected);
            ++dialogsShown;
            for (int i = 0; i < recovery->List_Work->count(); ++i)
                entries << recovery->List_Work->item(i)->text();
            // The dialog is not on screen, so isVisible would be false in any case; isVisibleTo
            // tells whether the label would show along with it.
            damagedText = recovery->Label_Damaged->isVisibleTo(recovery)
                              ? recovery->Label_Damaged->text()
                              : QString();
            defaultIsRestore = recovery->Button_Restore->isDefault();
            // The click runs the button's handler at once, so the result is set when it is read
            // below.
            Child<QPushButton>(*recovery, buttons.front())->click();
            buttons.erase(buttons.begin());
            return recovery->result();
        };
        return hooks;
    }

    bool Offer()
    {
        // The callback stands for starting another window: it notes the file it was given and
        // reports success.
        return OfferRecoveries(*form, Folder(), [this](const QString& file) {
            started << file;
            return true;
        });
    }

    Prompts::Answer discardAnswer = Prompts::Answer::Yes;
    int dialogsShown = 0;
    QStringList entries;
    QString damagedText;
    bool defaultIsRestore = false;
    QStringList started;
};

// Takes restored work all the way: offered, opened as unsaved, kept in the window's own recovery
// file and finally saved.
TEST_F(RecoveryOffer, RestoreOpensTheWorkUnsavedBoundToItsFile)
{
    const QString cardFile = OpenCardFile();
    TMyCard work;
    BuildSampleCard(work);
    // One label more than the file holds, so the restored card can be told from the saved one.
    AddNewLabel(work)->SetCaption("貼り付けた");
    const std::string left =
        LeaveWork(work, CardRecoveryInfo(cardFile.toStdString(), QDateTime::currentDateTimeUtc(),
                                         StampOf(cardFile.toStdString())));
    // Unbinds the window from the file; if it is bound to it again later, that comes from the
    // restored work.
    form->Files->New();

    const Prompts::ScopedHooks hooks(Answering({"Button_Restore"}));
    EXPECT_TRUE(Offer());
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_TRUE(defaultIsRestore);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].startsWith(QDir::toNativeSeparators(cardFile)));

    EXPECT_EQ(form->Files->FileName(), cardFile);
    EXPECT_TRUE(form->Document->IsModified());
    EXPECT_TRUE(form->isWindowModified());
    EXPECT_TRUE(form->windowTitle().startsWith("card.kcrd[*]"));
    EXPECT_EQ(std::string(form->Card->ItemAt(form->Card->Count() - 1)->ClassName()),
              "TMyCardLabel");
    // The window's own recovery file holds the work now; the old one is gone.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(left)));
    // RecoveredCard also expects exactly one recovery file, so the work is held neither twice nor
    // not at all.
    EXPECT_EQ(RecoveredCard(), DescribeCard(*form->Card));
    EXPECT_TRUE(started.isEmpty());

    // The file did not change since: Ctrl+S writes it without a question.
    user.Forget();
    // The stamp in the left work still matches the file, so this save takes the path without a
    // question.
    Child<QAction>(*form, "Action_FileSave")->trigger();
    EXPECT_TRUE(user.messages.empty());
    TMyCard saved;
    ASSERT_TRUE(LoadCardFromFile(saved, cardFile.toStdString()));
    EXPECT_EQ(DescribeCard(saved), DescribeCard(*form->Card));
    form->Autosave->WaitForWrites();
    EXPECT_TRUE(RecoveryFiles().isEmpty());
}

struct ChangedFileCase
{
    const char* name;
    Prompts::Answer answer;
    // Whether the window's card ends up in the file; if not, the other program's content stays.
    bool written;
};

class RecoveredFileChanged : public RecoveryOffer,
                             public testing::WithParamInterface<ChangedFileCase>
{
};

// The file changes after the work is restored but before it is saved, so the stamp that came with
// the work no longer fits.
TEST_P(RecoveredFileChanged, SavingAsksFirst)
{
    const QString cardFile = OpenCardFile();
    TMyCard work;
    BuildSampleCard(work);
    LeaveWork(work, CardRecoveryInfo(cardFile.toStdString(), QDateTime::currentDateTimeUtc(),
                                     StampOf(cardFile.toStdString())));
    // Moves the window off the card file, so that Restore has to bind it again.
    form->Files->New();
    {
        const Prompts::ScopedHooks hooks(Answering({"Button_Restore"}));
        ASSERT_TRUE(Offer());
    }
    // Another program writes the file meanwhile.
    TMyCard other;
    AddNewLabel(other)->SetCaption("よそで保存");
    AddNewLabel(other)->SetCaption("二行目");
    ASSERT_TRUE(SaveCardToFile(other, cardFile.toStdString()));
    // Read after the other save, so the comparison below tells their content from ours.
    const QByteArray theirs = Contents(cardFile);

    Prompts::HookSet hooks = user.Hooks();
    hooks.messageBox = [this, answer = GetParam().answer](const Prompts::MessageRequest& request) {
        user.messages.push_back(request);
        return answer;
    };
    const Prompts::ScopedHooks scoped(hooks);
    Child<QAction>(*form, "Action_FileSave")->trigger();
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_TRUE(user.messages[0].text.contains("card.kcrd"));
    // No is the default, so pressing Enter without reading keeps the other program's file.
    EXPECT_EQ(user.messages[0].defaultButton, Prompts::Answer::No);
    EXPECT_EQ(Contents(cardFile) != theirs, GetParam().written);
    // Declining leaves the card unsaved; saying yes writes it and clears the mark.
    EXPECT_EQ(form->Document->IsModified(), !GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveredFileChanged,
                         testing::Values(ChangedFileCase{"Overwrite", Prompts::Answer::Yes, true},
                                         ChangedFileCase{"Keep", Prompts::Answer::No, false}),
                         CaseName<ChangedFileCase>);

// Any card, not only recovered work: another program's save is not overwritten
// without a question.
TEST_F(Autosave, SavingOverAFileChangedElsewhereAsksFirst)
{
    const QString cardFile = OpenCardFile();
    TMyCard other;
    AddNewLabel(other)->SetCaption("よそで保存");
    ASSERT_TRUE(SaveCardToFile(other, cardFile.toStdString()));
    const QByteArray theirs = Contents(cardFile);
    // Changed after the other save, so there is unsaved work that the refused save must leave in
    // place.
    MoveFirstItem();

    Prompts::HookSet hooks = user.Hooks();
    hooks.messageBox = [this](const Prompts::MessageRequest& request) {
        user.messages.push_back(request);
        return Prompts::Answer::No;
    };
    const Prompts::ScopedHooks scoped(hooks);
    Child<QAction>(*form, "Action_FileSave")->trigger();
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(Contents(cardFile), theirs);
    EXPECT_TRUE(form->Document->IsModified());
}

TEST_F(RecoveryOffer, SeveralPiecesOfWorkEachGetAWindow)
{
    TMyCard work;
    BuildSampleCard(work);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // No card file and so no stamp: work on a card that was never saved. It is dated a minute back
    // to make it the older of the two.
    const std::string older = LeaveWork(work, CardRecoveryInfo("", now.addSecs(-60), std::nullopt));
    // The extra shape gives the later work a different count, which shows below which of the two
    // was opened here.
    AddNewShape(work);
    LeaveWork(work, CardRecoveryInfo("", now, std::nullopt));

    // One button is enough: a single press of Restore deals with both pieces.
    const Prompts::ScopedHooks hooks(Answering({"Button_Restore"}));
    EXPECT_TRUE(Offer());
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0].startsWith(QStringLiteral("無題")));
    // The latest here, the other in a window of its own, which can claim it.
    EXPECT_EQ(form->Card->Count(), work.Count());
    EXPECT_TRUE(form->Files->FileName().isEmpty());
    ASSERT_EQ(started, QStringList{QString::fromStdString(older)});
    // Claiming succeeds only if this window has let go of the older file, as the window started
    // for it must be able to take it.
    EXPECT_TRUE(ClaimRecovery(older, now));
}

TEST_F(RecoveryOffer, DiscardAsksFirst)
{
    TMyCard work;
    BuildSampleCard(work);
    LeaveWork(work, CardRecoveryInfo("", QDateTime::currentDateTimeUtc(), std::nullopt));

    discardAnswer = Prompts::Answer::No;
    {
        // Two buttons, because refusing the question brings the dialog back; Later then closes it
        // with the work still there.
        const Prompts::ScopedHooks hooks(Answering({"Button_Discard", "Button_Later"}));
        EXPECT_FALSE(Offer());
    }
    EXPECT_EQ(dialogsShown, 2);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].defaultButton, Prompts::Answer::No);
    EXPECT_EQ(RecoveryFiles().size(), 1);

    discardAnswer = Prompts::Answer::Yes;
    {
        const Prompts::ScopedHooks hooks(Answering({"Button_Discard"}));
        // False although the dialog was answered, since no work was opened.
        EXPECT_FALSE(Offer());
    }
    EXPECT_TRUE(AllFiles().isEmpty()) << AllFiles().join(' ').toStdString();
    EXPECT_EQ(form->Card->Count(), 10); // the sample card stays
}

TEST_F(RecoveryOffer, DamagedFilesAreNamed)
{
    TMyCard work;
    BuildSampleCard(work);
    LeaveWork(work, CardRecoveryInfo("", QDateTime::currentDateTimeUtc(), std::nullopt));
    // A second, valid piece of work whose file is then overwritten, so one good and one unreadable
    // file lie side by side.
    const std::string broken =
        LeaveWork(work, CardRecoveryInfo("", QDateTime::currentDateTimeUtc(), std::nullopt));
    QFile file(QString::fromStdString(broken));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("broken");
    file.close();

    const Prompts::ScopedHooks hooks(Answering({"Button_Later"}));
    EXPECT_FALSE(Offer());
    EXPECT_EQ(entries.size(), 1);
    // The damaged file is set aside under a longer name and that new name is shown to the user.
    EXPECT_TRUE(damagedText.contains(QString::fromStdString(broken) + ".damaged"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(broken) + ".damaged"));
    // A name ending in .kcrd.damaged does not match *.kcrd, so the intact file alone is counted.
    EXPECT_EQ(RecoveryFiles().size(), 1);
}

TEST_F(RecoveryOffer, OnlyDamagedFilesAreReportedInAMessage)
{
    // No window has written here yet, so the folder may not exist and the file could not be
    // created.
    QDir().mkpath(Folder());
    QFile file(QDir(Folder()).filePath("0000000000000001.kcrd"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("broken");
    file.close();

    const Prompts::ScopedHooks hooks(Answering({"Button_Restore"}));
    EXPECT_FALSE(Offer());
    // With no work to choose from there is no dialog, and the Restore answer prepared above goes
    // unused.
    EXPECT_EQ(dialogsShown, 0);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_TRUE(user.messages[0].text.contains("0000000000000001.kcrd.damaged"));
}

TEST_F(RecoveryOffer, NothingLeftMeansNoDialog)
{
    const Prompts::ScopedHooks hooks(Answering({"Button_Restore"}));
    EXPECT_FALSE(Offer());
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_TRUE(user.messages.empty());
}

// ---- The calendar's own dates --------------------------------------------------------

class AutosaveDates : public RecoveryOffer
{
protected:
    void SetUp() override
    {
        RecoveryOffer::SetUp();
        // The window already exists when the setting changes, so LoadFiles has to run again to use
        // the new path.
        Settings::SetValue("calendar/datesFile", dir.filePath("dates.txt"));
        form->Calendar->LoadFiles();
    }
    void TearDown() override
    {
        // The setting is not tied to the window and would otherwise point later tests at a removed
        // folder.
        Settings::Remove("calendar/datesFile");
        RecoveryOffer::TearDown();
    }

    static TOwnDate Holiday()
    {
        return {QDate(2025, 5, 1), QDate(2025, 5, 1), TDateKind::DayOff, "創立記念日"};
    }
};

TEST_F(AutosaveDates, DatesBeingEditedAreKeptUntilTheDialogCloses)
{
    RecoveryInfo info;
    bool keptWhileOpen = false;
    // Runs in place of the dialog's own loop, so everything inside happens while the window counts
    // the dates as being edited.
    form->Calendar->CalendarOptions->RunDatesDialog = [&](TOwnDatesDialog& dialog) {
        // Answers the question for a date, so that AddDate adds the holiday without showing
        // another dialog.
        dialog.AskDate = [](const TOwnDate&, bool) { return std::optional(Holiday()); };
        dialog.AddDate();
        keptWhileOpen = WaitForRecoveryFile();
        // Read while the dialog is open, because the recovery file goes once it closes.
        RecoveredCard(&info);
        return false; // cancelled: given up
    };
    form->Calendar->EditDates();
    ASSERT_TRUE(keptWhileOpen);
    ASSERT_TRUE(info.dates);
    EXPECT_EQ(ParseOwnDates(*info.dates), TOwnDates{Holiday()});
    EXPECT_EQ(QString::fromStdString(info.datesFile), dir.filePath("dates.txt"));
    // The card was not touched, so the file exists for the dates alone.
    EXPECT_FALSE(info.cardChanged);
    form->Autosave->WaitForWrites();
    EXPECT_TRUE(RecoveryFiles().isEmpty());
}

TEST_F(AutosaveDates, RecoveredDatesOpenTheirDialogAndOkKeepsThem)
{
    TMyCard work;
    BuildSampleCard(work);
    RecoveryInfo info = CardRecoveryInfo("", QDateTime::currentDateTimeUtc(), std::nullopt);
    // Says that the dates are the only unsaved part; restoring then must not mark the card as
    // modified.
    info.cardChanged = false;
    info.dates = OwnDatesText({Holiday()});
    info.datesFile = dir.filePath("dates.txt").toStdString();
    LeaveWork(work, info);

    TOwnDates shown;
    form->Calendar->CalendarOptions->RunDatesDialog = [&](TOwnDatesDialog& dialog) {
        // Copies what the dialog was opened with, before returning true as OK would.
        shown = dialog.Dates();
        return true;
    };
    const Prompts::ScopedHooks hooks(Answering({"Button_Restore"}));
    EXPECT_TRUE(Offer());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains(QStringLiteral("日付の設定のみ"))) << entries[0].toStdString();
    EXPECT_EQ(shown, TOwnDates{Holiday()});
    // OK writes the dates to their file, after which nothing is left to recover.
    EXPECT_EQ(LoadOwnDates(dir.filePath("dates.txt").toStdString()), TOwnDates{Holiday()});
    EXPECT_FALSE(form->Document->IsModified());
    form->Autosave->WaitForWrites();
    EXPECT_TRUE(RecoveryFiles().isEmpty());
}

} // namespace

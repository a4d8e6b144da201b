/*
 * Runs the metafile export of the main window and checks the file written, what the save dialog
 * remembers and the messages shown. The fixture hooks the prompts: a test puts a path into answer,
 * or leaves it empty for Cancel, triggers the export, and then looks into shown and messages. One
 * test takes the hooks away and works Qt's own dialogs with a timer. Files go to a temporary
 * folder, are loaded back and compared byte by byte with a fresh recording, and one test also
 * passes them to a second reader.
 */
#include "AppTestHelpers.h"
#include "app/PageOutput.h"
#include "support/EmfCheck.h"
#include "support/OtherReader.h"

#include "platform/Metafile.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

namespace {

// The main window exporting; the save dialog is answered by the test.
class Export : public FormTest
{
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        hooks.fileDialog = [this](TFileDialog& dialog) {
            // Stored as a copy before the answer is filled in, so shown holds what the dialog
            // proposed and not what the user picked.
            shown.push_back(dialog);
            if (!answer)
                return false;
            // Sets the full path, as a dialog would; splitting it into folder and bare name is
            // left to the export.
            dialog.FileName = *answer;
            return true;
        };
        hooks.messageBox = [this](const Prompts::MessageRequest& request) {
            messages.push_back(request.text);
            return Prompts::Answer::Ok;
        };
        // Installed after both functions are filled in. It is an optional so that the hooks can be
        // taken off before the fixture ends, as TearDown and the real dialog test do.
        scoped.emplace(hooks);
    }

    void TearDown() override
    {
        // The hooks refer to this fixture, so they are taken off before the rest is torn down.
        scoped.reset();
        FormTest::TearDown();
    }

    void ShowCalendarPage()
    {
        Child<QTabWidget>(*form, "PageControl1")->setCurrentWidget(form->Calendar);
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    Prompts::HookSet hooks;
    std::optional<Prompts::ScopedHooks> scoped;
    std::optional<QString> answer; // the file the user picks; none: Cancel
    std::vector<TFileDialog> shown;
    std::vector<QString> messages;
};

TEST_F(Export, DialogIsSetUpAsDesigned)
{
    const TFileDialog& dialog = form->Output->SaveDialog_Export;
    EXPECT_EQ(dialog.kind, TFileDialog::Kind::Save);
    EXPECT_EQ(dialog.Title, QStringLiteral("拡張メタファイルにエクスポート"));
    EXPECT_EQ(dialog.DefaultExt, QStringLiteral("emf"));
    EXPECT_EQ(dialog.Filter, QStringLiteral("拡張メタファイル(*.emf)|*.emf"));
    // The pattern is already part of the filter's name, and the Qt form must not show it twice:
    // one "(*.emf)" with a space before it.
    EXPECT_EQ(QtNameFilters(dialog.Filter),
              QStringList{QStringLiteral("拡張メタファイル (*.emf)")});
    EXPECT_TRUE(dialog.OverwritePrompt);
    EXPECT_TRUE(dialog.DetailView);
}

TEST_F(Export, EachPageWritesAnA4MetafileThatAnotherReaderOpens)
{
    const struct
    {
        const char* name;
        bool calendar;
        bool emptyCard;
    } cases[] = {
        {"calendar", true, false},
        {"sample card", false, false},
        {"empty card", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.calendar)
            ShowCalendarPage();
        else
            ShowCardPage();
        if (c.emptyCard)
            form->Card->Clear();
        // Spaces in the case name become dashes, so "sample card" writes sample-card.emf and no
        // case overwrites the file of another.
        const QString file = dir.filePath(QString(c.name).replace(' ', '-') + ".emf");
        answer = file;
        Child<QAction>(*form, "Action_FileExport")->trigger();
        EXPECT_TRUE(messages.empty());

        const TEnhMetaFile metafile = TEnhMetaFile::LoadFromFile(file.toStdString());
        EXPECT_TRUE(HasA4Frame(metafile));
        const DeviceCaps device = metafile.referenceDevice();
        // The size in millimetres of the device the metafile was recorded for: an A4 sheet,
        // standing.
        EXPECT_EQ(device.horzSize, 210);
        EXPECT_EQ(device.vertSize, 297);
        // The file holds what printing plays: the same recording.
        const TEnhMetaFile recorded = c.calendar
                                          ? form->Calendar->CurrentCalendar().MakeMetafile({})
                                          : form->Card->MakeMetafile({});
        // Holds only while recording the same page twice gives the same bytes, so nothing that
        // changes between two calls, such as the time, may go into a metafile.
        EXPECT_EQ(BytesOf(metafile), BytesOf(recorded));

        const OtherReading other = ReadInOtherReader(file);
        if (!other.missing.isEmpty()) {
            // Reported as a failure and not skipped, yet the loop goes on so that the remaining
            // pages still get the checks above.
            ADD_FAILURE() << other.missing.toStdString() << " is not installed";
            continue;
        }
        const QString& svg = other.svg;
        if (svg.isEmpty())
            continue;
        // The reader draws in reference-device pixels, shifted to the drawing's
        // bounds: everything it draws lies on the A4 page.
        const auto size =
            QRegularExpression(R"re(<svg[^>]* width="([0-9.]+)" height="([0-9.]+)")re").match(svg);
        ASSERT_TRUE(size.hasMatch()) << svg.left(500).toStdString();
        const TRect bounds = metafile.bounds();
        // The SVG starts at the drawing's own left edge, so that offset is added back before
        // comparing with the page. The 1 allows for a pixel of rounding.
        EXPECT_LE(bounds.Left + size.captured(1).toDouble(), device.horzRes + 1);
        EXPECT_LE(bounds.Top + size.captured(2).toDouble(), device.vertRes + 1);
        const bool drawn = svg.contains("<text") || svg.contains("<path");
        // An empty card still has to give a valid A4 file, but one without text or paths in it.
        EXPECT_EQ(drawn, !c.emptyCard);
        if (c.calendar) { // week rows and numbers run from column 1 to 19 of 21
            // From 1 to 19 of 21 is 18/21, about 0.857, so the limit of 0.85 fails as soon as an
            // outer column is missing.
            EXPECT_GT(size.captured(1).toDouble(), 0.85 * device.horzRes);
        }
    }
}

TEST_F(Export, DialogRemembersTheFolderAndTheBareName)
{
    QDir(dir.path()).mkpath("first folder");
    // InitialDir is kept with its closing slash, so the expected folder gets one too.
    const QString folder = dir.filePath("first folder") + "/";
    answer = folder + "年間カレンダー.emf";
    ShowCalendarPage();
    Child<QAction>(*form, "Action_FileExport")->trigger();
    EXPECT_EQ(form->Output->SaveDialog_Export.InitialDir, folder);
    EXPECT_EQ(form->Output->SaveDialog_Export.FileName, QStringLiteral("年間カレンダー.emf"));

    // The next export, from the other page, proposes the same folder and name.
    answer.reset();
    ShowCardPage();
    Child<QAction>(*form, "Action_FileExport")->trigger();
    ASSERT_EQ(shown.size(), 2u);
    // The second entry was recorded on opening, before the cancel, so it shows what the first
    // export left behind.
    EXPECT_EQ(shown[1].InitialDir, folder);
    EXPECT_EQ(shown[1].FileName, QStringLiteral("年間カレンダー.emf"));
    // Cancelling changes nothing and writes nothing.
    EXPECT_EQ(form->Output->SaveDialog_Export.InitialDir, folder);
    // Still the one file of the first export.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    // The next run starts in that folder.
    form = std::make_unique<TForm1>(Environment());
    // The new window is built before the assignment destroys the old one, so the folder must have
    // been stored during the export and not when the old window closed.
    EXPECT_EQ(form->Output->SaveDialog_Export.InitialDir, folder);
}

TEST_F(Export, ExistingFileIsReplacedOnlyAfterTheDialogAsked)
{
    const QString file = dir.filePath("sheet.emf");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older file, not a metafile");
    }
    answer = file;
    ShowCardPage();
    Child<QAction>(*form, "Action_FileExport")->trigger();
    ASSERT_EQ(shown.size(), 1u);
    // The hook stands in for the dialog, so no question appears here and only the request for one
    // can be checked. The next test covers the question itself.
    EXPECT_TRUE(shown[0].OverwritePrompt);
    EXPECT_EQ(BytesOf(TEnhMetaFile::LoadFromFile(file.toStdString())),
              BytesOf(form->Card->MakeMetafile({})));
}

// The real dialog: choosing an existing file brings up the overwrite question, and
// No there leaves the file as it was.
TEST_F(Export, RealDialogAsksBeforeOverwriting)
{
    scoped.reset(); // Qt's own dialogs from here on
    const QString file = dir.filePath("sheet.emf");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("keep me");
    }
    form->Output->SaveDialog_Export.InitialDir = dir.path();
    form->Output->SaveDialog_Export.FileName = QStringLiteral("sheet");

    bool asked = false;
    QString title;
    // The export blocks in the dialog's own event loop until it is closed, so the answers have to
    // come from a timer running inside that loop.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // The file dialog is active again once the question is answered; this flag makes the
            // next tick cancel it instead of asking for ever.
            asked = true;
            box->button(QMessageBox::No)->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            title = dialog->windowTitle();
            if (asked) {
                dialog->reject();
                return;
            }
            // "sheet" gets the default extension, which names the existing file.
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText("sheet");
            // Queued, so that this handler returns first. Called directly, accept would open the
            // question inside the handler, and the timer would not fire again to answer it.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    });
    poll.start();
    ShowCardPage();
    Child<QAction>(*form, "Action_FileExport")->trigger();
    poll.stop();

    EXPECT_EQ(title, QStringLiteral("拡張メタファイルにエクスポート"));
    EXPECT_TRUE(asked);
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
}

TEST_F(Export, AnotherPageOnlyShowsTheMessage)
{
    // The tab widget becomes its parent and deletes it with the window.
    auto* other = new QWidget;
    Child<QTabWidget>(*form, "PageControl1")->addTab(other, QStringLiteral("other"));
    Child<QTabWidget>(*form, "PageControl1")->setCurrentWidget(other);
    const QString file = dir.filePath("other/page.emf");
    // The folder exists, so a missing file below cannot be put down to a failed write.
    QDir(dir.path()).mkpath("other");
    answer = file;
    Child<QAction>(*form, "Action_FileExport")->trigger();
    EXPECT_EQ(messages,
              std::vector<QString>{QStringLiteral("unknown error in Action_FileExportExecute")});
    EXPECT_FALSE(QFile::exists(file));
    // The dialog is answered before the page is looked at, so folder and name are remembered
    // although nothing was exported.
    EXPECT_EQ(form->Output->SaveDialog_Export.InitialDir, dir.filePath("other") + "/");
    EXPECT_EQ(form->Output->SaveDialog_Export.FileName, QStringLiteral("page.emf"));
}

TEST_F(Export, FileThatCannotBeWrittenRaisesAndKeepsTheDialogAsItWas)
{
    form->Output->SaveDialog_Export.InitialDir = dir.path() + "/";
    form->Output->SaveDialog_Export.FileName = QStringLiteral("before.emf");
    for (bool calendar : {true, false}) {
        SCOPED_TRACE(calendar ? "calendar" : "card");
        if (calendar)
            ShowCalendarPage();
        else
            ShowCardPage();
        answer = dir.filePath("missing/page.emf");
        // Called directly and not through the action, because Qt does not support exceptions
        // passing through its signals and event handling.
        EXPECT_THROW(form->Action_FileExportExecute(), PlatformError);
        // Still the full path: the split into folder and bare name comes after the write, and the
        // exception skips it.
        EXPECT_EQ(form->Output->SaveDialog_Export.FileName, *answer); // as the dialog set it
        EXPECT_FALSE(QFile::exists(*answer));
        // Put back so that the second page starts from the same name as the first.
        form->Output->SaveDialog_Export.FileName = QStringLiteral("before.emf");
    }
}

} // namespace

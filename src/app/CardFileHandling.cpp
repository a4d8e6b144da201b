/*
 * Carries the card between memory and its files: starting afresh, opening, saving, recovering
 * work, and keeping the recent list and the window title in step. New, Open and OpenAfterAsking
 * first go through MayDiscardChanges, which may itself save; OpenFile and Restore do not ask.
 * Loading and writing run inside RunFileOperation, so an error ends as a reported message and a
 * false result. Only after success are the stamp and the file name updated, and setFileName then
 * refreshes the recent list and announces the new title. The stamp is what lets Save notice that
 * the file has changed in the meantime.
 */
#include "app/CardFileHandling.h"

#include "app/Application.h"
#include "app/Prompts.h"
#include "app/Settings.h"
#include "card/CardDocument.h"
#include "card/CardFile.h"

#include <QFileInfo>
#include <QWidget>

#include <functional>

namespace {

void SetUpCardFileDialogs(TFileDialog& openDialog, TFileDialog& saveDialog)
{
    openDialog.kind = TFileDialog::Kind::Open;
    openDialog.DefaultExt = QStringLiteral("kcrd");
    openDialog.Filter = QStringLiteral("名刺ファイル(*.crd)|*.kcrd");
    openDialog.FileMustExist = true;

    saveDialog.kind = TFileDialog::Kind::Save;
    saveDialog.DefaultExt = QStringLiteral("kcrd");
    saveDialog.Filter = QStringLiteral("名刺ファイル(*.kcrd)|*.kcrd");
    saveDialog.OverwritePrompt = true;
    saveDialog.DetailView = true;
}

} // namespace

void RememberFileDialogFolder(TFileDialog& dialog, const QString& fileName)
{
    // "/cards/a.kcrd" gives "/cards/" and "a.kcrd". Without a slash lastIndexOf returns -1, so the
    // folder becomes empty and the whole string is the name.
    const qsizetype delimiter = fileName.lastIndexOf(u'/');
    dialog.InitialDir = fileName.left(delimiter + 1);
    dialog.FileName = fileName.mid(delimiter + 1);
}

namespace {

const QString kRecentFilesKey = QStringLiteral("RecentFiles");

// Runs a file operation of a command. An error it raises (a file that cannot be
// opened or created, picture data no reader understands) goes to the application's
// error report; a failure it reports gets the command's own message. True when
// the operation succeeded.
bool RunFileOperation(const std::function<bool()>& operation, const char* failureMessage,
                      QWidget* parent)
{
    bool succeeded = false;
    // The lambda returns true whatever the operation said, so noError speaks only of raised
    // errors; the operation's own verdict travels in succeeded.
    const bool noError = DeliverReportingErrors([&] {
        succeeded = operation();
        return true;
    });
    // After a raised error the user has already had a report, so the command's message is kept for
    // a plain false.
    if (noError && !succeeded)
        Prompts::ShowMessage(QString::fromUtf8(failureMessage), parent);
    return noError && succeeded;
}

} // namespace

CardFileHandling::CardFileHandling(QWidget* window, CardDocument& document)
    : QObject(window), window_(window), document_(document)
{
    SetUpCardFileDialogs(OpenDialog_Data, SaveDialog_Data);
    // The title depends on the modified state too: a card without a file is called 無題 only while
    // it has changes.
    connect(&document_, &CardDocument::modifiedChanged, this, &CardFileHandling::titleChanged);
}

QString CardFileHandling::WindowTitle() const
{
    const QString title = QString::fromUtf8(kApplicationTitle);
    if (!fileName_.isEmpty())
        return QFileInfo(fileName_).fileName() + QStringLiteral("[*] - ") + title;
    if (document_.IsModified())
        return QStringLiteral("無題[*] - ") + title;
    return title;
}

QStringList CardFileHandling::RecentFiles()
{
    return Settings::Value(kRecentFilesKey).toStringList();
}

void CardFileHandling::addRecentFile(const QString& fileName)
{
    // Entries are absolute paths, so a file reached by a relative name does not get a second
    // entry.
    const QString path = QFileInfo(fileName).absoluteFilePath();
    QStringList files = RecentFiles();
    // Removing before prepending moves a known file to the front: A, B, C becomes C, A, B when C
    // is opened again. A sixth file pushes out the oldest.
    files.removeAll(path);
    files.prepend(path);
    Settings::SetValue(kRecentFilesKey, files.mid(0, kRecentFileCount));
}

void CardFileHandling::forgetRecentFile(const QString& fileName)
{
    QStringList files = RecentFiles();
    // Zero removed means the file was not listed, so nothing is stored or announced.
    if (files.removeAll(QFileInfo(fileName).absoluteFilePath()) == 0)
        return;
    Settings::SetValue(kRecentFilesKey, files);
    emit recentFilesChanged();
}

void CardFileHandling::setFileName(const QString& fileName)
{
    fileName_ = fileName;
    // An empty name stands for a card without a file and must not enter the recent list. The list
    // is stored before the signal, so a slot calling RecentFiles() reads the new one.
    if (!fileName.isEmpty()) {
        addRecentFile(fileName);
        emit recentFilesChanged();
    }
    emit titleChanged();
}

void CardFileHandling::New()
{
    if (!MayDiscardChanges())
        return;
    document_.Clear();
    emit cardReplaced();
    stamp_.reset();
    setFileName({});
}

void CardFileHandling::Open()
{
    // The order matters: the file dialog appears only once the present card may go, and cancelling
    // either leaves the card in place.
    if (!MayDiscardChanges() || !OpenDialog_Data.Execute(window_))
        return;
    const QString fileName = OpenDialog_Data.FileName;
    RememberFileDialogFolder(OpenDialog_Data, fileName);
    // The save dialog follows as well, so a later Save As starts in the folder of the opened file
    // and proposes its name.
    RememberFileDialogFolder(SaveDialog_Data, fileName);
    OpenFile(fileName);
}

void CardFileHandling::OpenAfterAsking(const QString& fileName)
{
    if (MayDiscardChanges())
        OpenFile(fileName);
}

bool CardFileHandling::Load(const QString& fileName)
{
    // Whatever the outcome the selection is gone and the view shows the card as it
    // now is.
    struct AfterLoad
    {
        CardFileHandling& files;
        // Sent from a destructor so that it also goes out when document_.Open throws.
        ~AfterLoad() { emit files.cardReplaced(); }
    } afterLoad{*this};
    return document_.Open(fileName.toStdString());
}

bool CardFileHandling::OpenFile(const QString& fileName)
{
    if (!RunFileOperation([&] { return Load(fileName); }, "データの読込みに失敗しました",
                          window_)) {
        // A file that is gone would fail the same way from the list every time.
        if (!QFileInfo::exists(fileName))
            forgetRecentFile(fileName);
        return false;
    }
    // The old undo steps belong to the card that was just replaced.
    document_.ClearHistory();
    stamp_ = StampOf(fileName.toStdString());
    setFileName(fileName);
    return true;
}

bool CardFileHandling::Restore(const QString& recoveryFile, const RecoveryInfo& info)
{
    if (!RunFileOperation([&] { return Load(recoveryFile); }, "データの読込みに失敗しました",
                          window_))
        return false;
    if (info.cardChanged)
        document_.MarkUnsaved();
    // The stamp comes from the recovery record, not from the file as it is now, so Save still asks
    // if the card file changed since then. The recovery file's own name never reaches setFileName
    // and so stays out of the recent list.
    stamp_ = info.stamp;
    setFileName(QString::fromStdString(info.cardFile));
    return true;
}

bool CardFileHandling::write(const QString& fileName)
{
    if (!RunFileOperation([&] { return SaveCardToFile(document_.Front(), fileName.toStdString()); },
                          "データの保存に失敗しました", window_))
        return false;
    // Reached only after a successful write; a failed one leaves the modified state, stamp and
    // name as they were.
    document_.MarkSaved();
    stamp_ = StampOf(fileName.toStdString());
    setFileName(fileName);
    return true;
}

bool CardFileHandling::Save()
{
    if (fileName_.isEmpty())
        return SaveAs();
    // No question when StampOf yields nothing. If it yields a stamp while stamp_ is empty, the two
    // count as different and the user is asked.
    if (const auto now = StampOf(fileName_.toStdString()); now && now != stamp_) {
        const Prompts::MessageRequest question{
            QStringLiteral("「%1」は、開いた後にほかで変更されています。上書きしますか？")
                .arg(QFileInfo(fileName_).fileName()),
            QString::fromUtf8(kApplicationTitle), Prompts::Buttons::YesNo, Prompts::Icon::Warning,
            Prompts::Answer::No};
        if (Prompts::MessageBox(question, window_) != Prompts::Answer::Yes)
            return false;
    }
    return write(fileName_);
}

bool CardFileHandling::SaveAs()
{
    if (!SaveDialog_Data.Execute(window_))
        return false;
    const QString fileName = SaveDialog_Data.FileName;
    RememberFileDialogFolder(SaveDialog_Data, fileName);
    return write(fileName);
}

bool CardFileHandling::MayDiscardChanges()
{
    if (!document_.IsModified())
        return true;
    const Prompts::MessageRequest question{
        QStringLiteral("変更を保存しますか？"), QString::fromUtf8(kApplicationTitle),
        Prompts::Buttons::SaveDiscardCancel, Prompts::Icon::Warning, Prompts::Answer::Save};
    switch (Prompts::MessageBox(question, window_)) {
    case Prompts::Answer::Save:
        // A failed write or a cancelled Save As returns false here, which keeps the caller from
        // replacing the card.
        return Save();
    case Prompts::Answer::Discard:
        return true;
    default:
        return false;
    }
}

#pragma once

#include "app/Prompts.h"
#include "card/CardRecovery.h"

#include <QObject>
#include <QString>
#include <QStringList>

class CardDocument;
class QWidget;

// Splits a chosen file name into its folder, with the final delimiter, and its
// bare name, and makes them the dialog's initial folder and proposed name.
void RememberFileDialogFolder(TFileDialog& dialog, const QString& fileName);

// The card as a document: the file it came from or was last saved to, new, open,
// save and save as, the files used last, and the question before unsaved changes
// would be lost. A failed or cancelled save never counts as saved.
class CardFileHandling : public QObject
{
    Q_OBJECT
public:
    // The window is the parent of the prompts.
    CardFileHandling(QWidget* window, CardDocument& document);

    // The dialogs remember the folder and name of the last file opened or saved.
    TFileDialog OpenDialog_Data;
    TFileDialog SaveDialog_Data;

    // The card's file; empty for a card that has none yet.
    const QString& FileName() const { return fileName_; }
    // The file's time and size when it was opened or saved; none without a file.
    const std::optional<CardFileStamp>& Stamp() const { return stamp_; }
    // The window's title, with Qt's placeholder where the modified mark goes.
    QString WindowTitle() const;

    // The last files opened or saved, the latest first.
    static QStringList RecentFiles();
    static constexpr int kRecentFileCount = 5;

    // Each asks first when the card has unsaved changes.
    void New();
    void Open();
    void OpenAfterAsking(const QString& fileName);
    // Opens the file without asking; true when the card now is the file's.
    bool OpenFile(const QString& fileName);
    // Replaces the card with the file's items; false when it is not a card file.
    // Errors on the way propagate. The card is the file's only when this is true.
    bool Load(const QString& fileName);
    // Opens work recovered after a crash, without asking: the card of the
    // recovery file, unsaved unless only the calendar's dates were, bound to the
    // card file it belongs to. Errors on the
    // way are reported; true when the card now is the recovered work.
    bool Restore(const QString& recoveryFile, const RecoveryInfo& info);
    // Writes to the card's file, or asks for one when it has none. When another
    // program changed the file since it was opened or saved, asks first.
    bool Save();
    bool SaveAs();
    // With unsaved changes asks whether to save them: true when the card may go
    // (saved, or discarded), false when the user cancelled or the save failed.
    bool MayDiscardChanges();

signals:
    // The card's file or its modified state changed: the title follows.
    void titleChanged();
    void recentFilesChanged();
    // The card's items were replaced (or a load was tried): nothing is selected.
    void cardReplaced();

private:
    bool write(const QString& fileName);
    void setFileName(const QString& fileName);
    static void addRecentFile(const QString& fileName);
    void forgetRecentFile(const QString& fileName);

    QWidget* window_;
    CardDocument& document_;
    QString fileName_;
    std::optional<CardFileStamp> stamp_;
};

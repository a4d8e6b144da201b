#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

class CardDocument;
class CardFileHandling;
class RecoverySlot;

// Keeps the window's unsaved card in its recovery file (CardRecovery.h), never in
// the user's file: a while after the last change, and at the latest a longer while
// after the first of a run of changes that does not pause, the card is copied into
// a container on the GUI thread and written on a worker thread of its own, so the
// user sees no pause. The calendar's own dates are kept along while they are being
// edited. Without unsaved changes there is no recovery file.
class CardAutosave : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        int quietMs = 2000;    // after the last change
        int longestMs = 30000; // after the first change of a run without pause
    };

    // folder: where the recovery file goes (made when missing).
    CardAutosave(CardDocument& document, const CardFileHandling& files, QString folder,
                 Timing timing, QObject* parent = nullptr);
    // Waits for the write under way; unsaved work stays for the next start.
    ~CardAutosave() override;

    // Writes the card now, as last changed at lastChange, and waits for it: the
    // work just recovered.
    void SaveNow(const QDateTime& lastChange);
    // The work is not to be kept: the recovery file goes.
    void Discard();
    // The calendar's own dates being edited, in the dates file's text form, with
    // that file; none once they are kept or given up.
    struct EditedDates
    {
        std::string text;
        std::string file;
    };
    void SetEditedDates(std::optional<EditedDates> dates);
    // Waits until every write and removal asked for so far is done.
    void WaitForWrites();
    // The recovery file of this window; empty before its first write.
    QString FileName() const;

signals:
    // A recovery file could not be written; the text says why.
    void failed(const QString& text);

private:
    void changed();
    void modifiedChanged(bool modified);
    void write();
    void remove();

    CardDocument& document_;
    const CardFileHandling& files_;
    QString folder_;
    Timing timing_;
    QTimer quiet_;
    QTimer longest_;
    QDateTime lastChange_;
    std::optional<EditedDates> dates_;
    std::shared_ptr<RecoverySlot> slot_;
    // One thread: writes and removals happen in the order they were asked for.
    QThreadPool worker_;
};

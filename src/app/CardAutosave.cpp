/*
 * Turns the document's change signals into delayed snapshots that a pool of one thread writes. Two
 * single-shot timers share one handler, and whichever fires first stops both. The GUI thread fills
 * a snapshot container and hands it over; the worker then uses only that container and the shared
 * slot, so editing can go on during a write. Removals go through the same queue and so cannot be
 * overtaken by an earlier write.
 */
#include "app/CardAutosave.h"

#include "app/CardFileHandling.h"
#include "card/CardDocument.h"
#include "card/CardRecovery.h"
#include "data/MyDataUtils.h"

#include <exception>

CardAutosave::CardAutosave(CardDocument& document, const CardFileHandling& files, QString folder,
                           Timing timing, QObject* parent)
    : QObject(parent), document_(document), files_(files), folder_(std::move(folder)),
      timing_(timing)
{
    worker_.setMaxThreadCount(1);
    // A negative expiry keeps the thread between writes instead of ending it when idle.
    worker_.setExpiryTimeout(-1);
    for (QTimer* timer : {&quiet_, &longest_}) {
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, &CardAutosave::write);
    }
    connect(&document_, &CardDocument::itemChanged, this, &CardAutosave::changed);
    connect(&document_, &CardDocument::cardChanged, this, &CardAutosave::changed);
    connect(&document_, &CardDocument::modifiedChanged, this, &CardAutosave::modifiedChanged);
    connect(&document_.History(), &QUndoStack::indexChanged, this, &CardAutosave::changed);
}

CardAutosave::~CardAutosave()
{
    // A job refers to this when its write fails, so none may be left running once the members go.
    worker_.waitForDone();
}

QString CardAutosave::FileName() const
{
    return slot_ ? QString::fromStdString(slot_->FileName()) : QString();
}

void CardAutosave::changed()
{
    lastChange_ = QDateTime::currentDateTimeUtc();
    quiet_.start(timing_.quietMs);
    // Not restarted while running: with the default timing, a change every second keeps pushing
    // quiet_ back, yet the card is written 30 seconds after the first one.
    if (!longest_.isActive())
        longest_.start(timing_.longestMs);
}

void CardAutosave::modifiedChanged(bool modified)
{
    if (modified || dates_)
        changed();
    else
        Discard();
}

void CardAutosave::SetEditedDates(std::optional<EditedDates> dates)
{
    // None replaced by none is no change; going on would count as an edit of a modified card.
    if (!dates && !dates_)
        return;
    dates_ = std::move(dates);
    modifiedChanged(document_.IsModified());
}

void CardAutosave::write()
{
    quiet_.stop();
    longest_.stop();
    // Only a card that differs from its file is kept: a drag of a card without
    // unsaved changes is kept once it ends as a step.
    if (!document_.IsModified() && !dates_) {
        remove();
        return;
    }
    try {
        // Made at the first write and inside the try, so a failure here is reported through failed
        // as well.
        if (!slot_)
            slot_ = std::make_shared<RecoverySlot>(folder_.toStdString());
        auto snapshot = std::make_shared<TMyData>();
        RecoveryInfo info;
        info.cardFile = files_.FileName().toStdString();
        info.changed = lastChange_;
        info.stamp = files_.Stamp();
        info.cardChanged = document_.IsModified();
        if (dates_) {
            info.dates = dates_->text;
            info.datesFile = dates_->file;
        }
        WriteRecovery(*snapshot, document_.Front(), info);
        worker_.start([this, slot = slot_, snapshot] {
            try {
                slot->Write(*snapshot);
            } catch (const std::exception& error) {
                const QString text = QString::fromUtf8(error.what());
                // Runs on the worker thread, so the signal is queued to be emitted on this
                // object's own thread.
                QMetaObject::invokeMethod(
                    this, [this, text] { emit failed(text); }, Qt::QueuedConnection);
            }
        });
    } catch (const std::exception& error) {
        emit failed(QString::fromUtf8(error.what()));
    }
}

void CardAutosave::remove()
{
    if (slot_)
        worker_.start([slot = slot_] { slot->Remove(); });
}

void CardAutosave::SaveNow(const QDateTime& lastChange)
{
    // Set before write, which stores it as the time of the change.
    lastChange_ = lastChange;
    write();
    WaitForWrites();
}

void CardAutosave::Discard()
{
    quiet_.stop();
    longest_.stop();
    remove();
}

void CardAutosave::WaitForWrites()
{
    worker_.waitForDone();
}

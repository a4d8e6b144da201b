/*
 * Joins a window to the recovery files of unsaved work: it feeds the window's autosave while work
 * goes on, and at start turns files left behind by other windows back into open cards.
 * OfferRecoveries claims those files, lists them in a dialog and hands the first to
 * RestoreRecovery, while the others go by file name to the start function it was given.
 * RestoreRecovery loads the work through the window's Files and lets its Autosave write it before
 * the claimed file may go. Both need a window whose Files and Autosave exist already.
 */
#include "app/Recovery.h"

#include "app/CalendarOptions.h"
#include "app/CardAutosave.h"
#include "app/CardFileHandling.h"
#include "app/Prompts.h"
#include "app/Unit1.h"
#include "calendar/OwnDates.h"
#include "card/CardFile.h"
#include "dialogs/RecoveryDialog.h"
#include "platform/ConfigFolder.h"
#include "platform/PainterDevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>

#include <utility>

namespace {

constexpr int kPictureWidth = 364;
constexpr int kPictureHeight = 220;

// Keeps the order of orphans, so the first entry shown is the work that a restore opens in this
// window. Each orphan must hold a card, since its picture is drawn here.
std::vector<TRecoveryEntry> Entries(const std::vector<OrphanedRecovery>& orphans)
{
    std::vector<TRecoveryEntry> entries;
    for (const OrphanedRecovery& work : orphans) {
        const QString cardFile = QString::fromStdString(work.info.cardFile);
        QString title =
            cardFile.isEmpty() ? QStringLiteral("無題") : QDir::toNativeSeparators(cardFile);
        // Example: work without a card file but with dates is titled "無題、日付の設定" when the card
        // changed too, and "無題 (日付の設定のみ)" when only the dates did.
        if (work.info.dates)
            title += work.info.cardChanged ? QStringLiteral("、日付の設定")
                                           : QStringLiteral(" (日付の設定のみ)");
        entries.push_back({title, work.info.changed,
                           CardPicture(*work.card, kPictureWidth, kPictureHeight), work.old});
    }
    return entries;
}

QStringList Names(const std::vector<std::string>& files)
{
    QStringList names;
    for (const std::string& file : files)
        names << QDir::toNativeSeparators(QString::fromStdString(file));
    return names;
}

// No is the default button, and an answer other than Yes leaves the files alone.
bool ConfirmDiscard(QWidget* parent)
{
    const Prompts::MessageRequest question{
        QStringLiteral("保存されていない作業を削除します。元に戻せません。よろしいですか？"),
        QString::fromUtf8(kApplicationTitle), Prompts::Buttons::YesNo, Prompts::Icon::Warning,
        Prompts::Answer::No};
    return Prompts::MessageBox(question, parent) == Prompts::Answer::Yes;
}

} // namespace

QString RecoveryFolder()
{
    return QDir(CardcalStateFolder()).filePath(QStringLiteral("recovery"));
}

CardAutosave* StartAutosave(TForm1& window, const QString& folder, CardAutosave::Timing timing)
{
    // Document and Files are dereferenced here, so both must exist before the call;
    // TForm1::FormCreate makes Files just before it.
    auto* autosave = new CardAutosave(*window.Document, *window.Files, folder, timing, &window);
    TCalendarOptions& options = *window.Calendar->CalendarOptions;
    // A null pointer means that no dates are being edited, and takes them out of the autosave.
    // Otherwise the dates are handed over as text together with the path of their file, which
    // RestoreRecovery later parses back.
    options.DatesEditing = [autosave, &options](const TOwnDates* editing) {
        if (!editing) {
            autosave->SetEditedDates(std::nullopt);
            return;
        }
        autosave->SetEditedDates(
            CardAutosave::EditedDates{OwnDatesText(*editing), options.DatesFile().toStdString()});
    };
    QObject::connect(autosave, &CardAutosave::failed, &window,
                     [&window, told = false](const QString& text) mutable {
                         const QString message =
                             QStringLiteral("作業を復元用に保存できません: ") + text;
                         window.ShowStatusText(message);
                         if (!std::exchange(told, true))
                             Prompts::ShowError(message);
                     });
    return autosave;
}

QImage CardPicture(const TMyCard& card, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is filled before anything is painted.
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterDevice device(painter, DeviceCapsOf(image));
    card.PaintView(&device, width, height);
    return image;
}

bool StartProgramWindow(const QString& recoveryFile)
{
    // True tells only that the process was started, not that it managed to claim the file.
    return QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                   {QStringLiteral("--recover"), recoveryFile});
}

bool RestoreRecovery(TForm1& window, OrphanedRecovery& work)
{
    const RecoveryInfo& info = work.info;
    if (!window.Files->Restore(QString::fromStdString(work.fileName), info))
        return false;
    std::optional<TOwnDates> dates;
    if (info.dates) {
        // Dates that cannot be parsed are reported and left out, and the card is still restored.
        // The autosave gets the dates only after parsing succeeded.
        try {
            dates = ParseOwnDates(*info.dates);
            window.Autosave->SetEditedDates(CardAutosave::EditedDates{*info.dates, info.datesFile});
        } catch (const OwnDatesError& error) {
            Prompts::ShowError(QStringLiteral("復元した日付を読めません: ") +
                               QString::fromUtf8(error.what()));
        }
    }
    window.ShowCardPage();
    // Written as this window's before the other goes, so a crash in between
    // leaves the work twice rather than not at all.
    window.Autosave->SaveNow(info.changed);
    // The claimed file is removed only when this window's own recovery file has a name and is
    // found on disk.
    if (!window.Autosave->FileName().isEmpty() && QFileInfo::exists(window.Autosave->FileName()))
        work.Remove();
    // The dates were being edited in their dialog: it opens again with them, and
    // its OK keeps them in the dates file.
    if (dates) {
        window.ShowCalendarPage();
        window.Calendar->EditDates(&*dates);
    }
    return true;
}

bool OfferRecoveries(TForm1& window, const QString& folder, const StartRecoveryWindow& startWindow)
{
    RecoveryScan scan =
        ClaimOrphanedRecoveries(folder.toStdString(), QDateTime::currentDateTimeUtc());
    if (scan.orphans.empty()) {
        if (!scan.damaged.empty())
            Prompts::ShowMessage(QStringLiteral("読めない復元ファイルを別名で残しました:\n") +
                                     Names(scan.damaged).join(u'\n'),
                                 &window);
        return false;
    }
    const std::vector<TRecoveryEntry> entries = Entries(scan.orphans);
    // Goes round again only when the user takes back a discard; each pass builds a new dialog, so
    // the earlier choice does not linger.
    for (;;) {
        TRecoveryDialog dialog(entries, Names(scan.damaged), &window);
        Prompts::ShowModal(dialog);
        switch (dialog.Chosen()) {
        case TRecoveryDialog::Choice::Restore: {
            const bool restored = RestoreRecovery(window, scan.orphans.front());
            for (size_t i = 1; i < scan.orphans.size(); ++i) {
                OrphanedRecovery& work = scan.orphans[i];
                // The new window claims the file once this one lets go of it.
                work.lock.reset();
                startWindow(QString::fromStdString(work.fileName));
            }
            // Speaks of this window only: with three orphans, the second and third were passed to
            // startWindow even when restoring the first failed. RunCardcal uses it to decide where
            // a card file named on the command line opens.
            return restored;
        }
        case TRecoveryDialog::Choice::Discard:
            if (!ConfirmDiscard(&window))
                continue;
            for (OrphanedRecovery& work : scan.orphans)
                work.Remove();
            return false;
        case TRecoveryDialog::Choice::Later:
            KeepForLater(scan.orphans);
            return false;
        }
    }
}

#pragma once

#include "app/CardAutosave.h"
#include "card/CardRecovery.h"

#include <QImage>
#include <QString>

#include <functional>

class TForm1;
class TMyCard;

// The window's side of the recovery of unsaved work (CardRecovery.h): where the
// files go, the offer at start and the opening of recovered work.

// $XDG_STATE_HOME/cardcal/recovery.
QString RecoveryFolder();

// The window's autosave into folder, fed with the card and with the calendar's
// dates while their dialog has changes; a failed write is said once in a message,
// then in the status line.
CardAutosave* StartAutosave(TForm1& window, const QString& folder, CardAutosave::Timing timing);

// The card's front drawn into width x height pixels on white.
QImage CardPicture(const TMyCard& card, int width, int height);

// Starts a window of its own for one recovered piece of work; false when it
// cannot (the work then waits for the next start).
using StartRecoveryWindow = std::function<bool(const QString& recoveryFile)>;
bool StartProgramWindow(const QString& recoveryFile);

// At start: offers the work of windows that ended without saving in one dialog.
// 復元 opens the latest in window and each other one in a window of its own,
// 破棄 removes them all after a question, 後で keeps them for the next start.
// True when work was opened in window.
bool OfferRecoveries(TForm1& window, const QString& folder,
                     const StartRecoveryWindow& startWindow = StartProgramWindow);

// Opens the work of one claimed recovery file in window as an unsaved card bound
// to its card file; the window's own recovery file takes it over before the
// claimed one goes. False when it could not be opened (the file then stays).
bool RestoreRecovery(TForm1& window, OrphanedRecovery& work);

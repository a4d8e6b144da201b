/*
 * Connects the window's arranging and view actions to the card page and its document. One local
 * helper makes a page command run only while the card page is shown, another ties a checkable
 * action to a page setter and a stored setting, and a third enables the actions that suit the
 * selection. The connections live as long as context, so page and document, which are held by
 * reference, have to outlive it.
 */
#include "app/CardArrangeCommands.h"

#include "app/Application.h"
#include "app/CardPage.h"
#include "app/Settings.h"
#include "app/WindowActions.h"
#include "card/CardDocument.h"

#include <QAction>

#include <algorithm>

namespace {

const QString kGridKey = QStringLiteral("CardView/Grid");
const QString kSnapKey = QStringLiteral("CardView/Snap");

} // namespace

void BindArrangeCommands(const WindowActions& a, CardDocument& document, CardPage& page,
                         std::function<bool()> cardPageShown, QObject* context)
{
    // The connected lambda outlives this call, so it copies cardPageShown and command and refers
    // only to page.
    const auto onCardPage = [&](QAction* action, std::function<void(CardPage&)> command) {
        QObject::connect(action, &QAction::triggered, context,
                         ReportingErrors([&page, cardPageShown, command] {
                             if (cardPageShown())
                                 command(page);
                         }));
    };
    onCardPage(a.Action_EditSelectAll, &CardPage::SelectAll);
    onCardPage(a.Action_EditPositionSize, &CardPage::EditPositionAndSize);
    onCardPage(a.Action_EditCardSize, &CardPage::EditCardSize);
    onCardPage(a.Action_ViewFit, &CardPage::ZoomToFit);
    onCardPage(a.Action_ViewTrueSize, &CardPage::ZoomTrueSize);
    // how is copied into the command because the loop's binding ends with each pass.
    for (const auto& [action, how] : a.align)
        onCardPage(action, [how = how](CardPage& p) { p.Align(how); });
    // Angles are in tenths of a degree, positive to the right: 900 is the 90° turn, and -900 below
    // turns back.
    onCardPage(a.Action_RotateRight,
               [](CardPage& p) { p.Document().TurnSelection(900, QStringLiteral("右へ90°回転")); });
    onCardPage(a.Action_RotateLeft, [](CardPage& p) {
        p.Document().TurnSelection(-900, QStringLiteral("左へ90°回転"));
    });
    onCardPage(a.Action_FlipHorizontal,
               [](CardPage& p) { p.Document().MirrorSelection(true, QStringLiteral("左右反転")); });
    onCardPage(a.Action_FlipVertical, [](CardPage& p) {
        p.Document().MirrorSelection(false, QStringLiteral("上下反転"));
    });

    const auto toggle = [&](QAction* action, const QString& key, bool byDefault,
                            void (CardPage::*set)(bool)) {
        // Restored before the connection below is made, so the starting state is passed to the
        // page by hand and is not written back to the settings.
        action->setChecked(Settings::Value(key, byDefault).toBool());
        (page.*set)(action->isChecked());
        QObject::connect(action, &QAction::toggled, context, [&page, key, set](bool on) {
            RunReportingErrors([&] {
                (page.*set)(on);
                // Stored after the page has taken the choice: a setter that throws leaves the
                // remembered value as it was.
                Settings::SetValue(key, on);
            });
        });
    };
    toggle(a.Action_ViewGrid, kGridKey, false, &CardPage::SetShowGrid);
    toggle(a.Action_ViewSnap, kSnapKey, true, &CardPage::SetSnapping);

    // Holds its own copy of the actions, since it stays connected after this function returns.
    const auto follow = [&document, a] {
        const std::vector<TMyCardItem*>& selection = document.Selection();
        const bool any = !selection.empty();
        for (const auto& [action, how] : a.align)
            action->setEnabled(any);
        a.Action_EditPositionSize->setEnabled(document.Selected() != nullptr);
        a.Action_RotateRight->setEnabled(any);
        a.Action_RotateLeft->setEnabled(any);
        // A mirrored text or code would be unreadable: labels and QR codes never flip.
        const bool flippable =
            any && std::all_of(selection.begin(), selection.end(),
                               [](const TMyCardItem* i) { return i->CanFlip(); });
        a.Action_FlipHorizontal->setEnabled(flippable);
        a.Action_FlipVertical->setEnabled(flippable);
    };
    // Run once by hand, as the signal comes only with the next change of the selection.
    follow();
    QObject::connect(&document, &CardDocument::selectionChanged, context, follow);
}

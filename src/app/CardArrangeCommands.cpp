#include "app/CardArrangeCommands.h"

#include "app/Application.h"
#include "app/CardPage.h"
#include "app/Settings.h"
#include "app/WindowActions.h"
#include "card/CardDocument.h"

#include <QAction>

namespace {

const QString kGridKey = QStringLiteral("CardView/Grid");
const QString kSnapKey = QStringLiteral("CardView/Snap");

} // namespace

void BindArrangeCommands(const WindowActions& a, CardDocument& document, CardPage& page,
                         std::function<bool()> cardPageShown, QObject* context)
{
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
    for (const auto& [action, how] : a.align)
        onCardPage(action, [how = how](CardPage& p) { p.Align(how); });

    const auto toggle = [&](QAction* action, const QString& key, bool byDefault,
                            void (CardPage::*set)(bool)) {
        action->setChecked(Settings::Value(key, byDefault).toBool());
        (page.*set)(action->isChecked());
        QObject::connect(action, &QAction::toggled, context, [&page, key, set](bool on) {
            RunReportingErrors([&] {
                (page.*set)(on);
                Settings::SetValue(key, on);
            });
        });
    };
    toggle(a.Action_ViewGrid, kGridKey, false, &CardPage::SetShowGrid);
    toggle(a.Action_ViewSnap, kSnapKey, true, &CardPage::SetSnapping);

    const auto follow = [&document, align = a.align, position = a.Action_EditPositionSize] {
        const bool any = !document.Selection().empty();
        for (const auto& [action, how] : align)
            action->setEnabled(any);
        position->setEnabled(document.Selected() != nullptr);
    };
    follow();
    QObject::connect(&document, &CardDocument::selectionChanged, context, follow);
}

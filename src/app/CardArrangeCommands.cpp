// The commands that arrange the card's items and set up the card view: select all,
// typed position and size, the 配置 menu and the 表示 menu. The page does the work;
// the window routes its menus there and remembers the view's choices.

#include "app/Application.h"
#include "app/CardPage.h"
#include "app/Settings.h"
#include "app/Unit1.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <functional>

namespace {

const QString kGridKey = QStringLiteral("CardView/Grid");
const QString kSnapKey = QStringLiteral("CardView/Snap");

struct AlignEntry
{
    const char* name;
    const char16_t* caption;
    CardAlignment how;
};

constexpr AlignEntry kAlignEntries[] = {
    {"Action_AlignLeft", u"左揃え(&L)", CardAlignment::Left},
    {"Action_AlignHorizontalCentre", u"左右中央揃え(&C)", CardAlignment::HorizontalCentre},
    {"Action_AlignRight", u"右揃え(&R)", CardAlignment::Right},
    {"Action_AlignTop", u"上揃え(&T)", CardAlignment::Top},
    {"Action_AlignVerticalCentre", u"上下中央揃え(&M)", CardAlignment::VerticalCentre},
    {"Action_AlignBottom", u"下揃え(&B)", CardAlignment::Bottom},
    {"Action_DistributeHorizontally", u"左右に等間隔(&H)", CardAlignment::DistributeHorizontally},
    {"Action_DistributeVertically", u"上下に等間隔(&V)", CardAlignment::DistributeVertically},
    {"Action_AlignCardHorizontalCentre", u"カードの左右中央へ(&E)",
     CardAlignment::CardHorizontalCentre},
    {"Action_AlignCardVerticalCentre", u"カードの上下中央へ(&N)",
     CardAlignment::CardVerticalCentre},
};

} // namespace

void TForm1::createArrangeCommands()
{
    // Each runs on the card page only, as the page's keys do.
    const auto onCardPage = [this](QAction* action, std::function<void(CardPage&)> command) {
        connect(action, &QAction::triggered, this, ReportingErrors([this, command] {
                    if (CardPageShown())
                        command(*Page);
                }));
    };
    Action_EditSelectAll =
        newAction("Action_EditSelectAll", "Edit", QStringLiteral("すべて選択(&A)"),
                  QKeySequence(Qt::CTRL | Qt::Key_A));
    Action_EditPositionSize =
        newAction("Action_EditPositionSize", "Edit", QStringLiteral("位置とサイズ(&Z)..."));
    addSeparator(MenuItem_Edit, "MenuItem_AfterEditDuplicate");
    addMenuItem(MenuItem_Edit, "MenuItem_EditSelectAll", Action_EditSelectAll);
    addMenuItem(MenuItem_Edit, "MenuItem_EditPositionSize", Action_EditPositionSize);
    QAction* cardEntry =
        addMenuItem(PopupMenu_Card, "MenuItem_CardPositionSize", Action_EditPositionSize);
    PopupMenu_Card->removeAction(cardEntry);
    PopupMenu_Card->insertAction(MenuItem_AfterZOrder, cardEntry);

    onCardPage(Action_EditSelectAll, &CardPage::SelectAll);
    onCardPage(Action_EditPositionSize, &CardPage::EditPositionAndSize);

    MenuItem_View = menuBar()->addMenu(QStringLiteral("表示(&V)"));
    MenuItem_View->setObjectName("MenuItem_View");
    Action_ViewGrid = newAction("Action_ViewGrid", "View", QStringLiteral("グリッドを表示(&G)"));
    Action_ViewSnap = newAction("Action_ViewSnap", "View", QStringLiteral("スナップ(&S)"));
    Action_ViewFit = newAction("Action_ViewFit", "View", QStringLiteral("全体を表示(&W)"));
    Action_ViewTrueSize = newAction("Action_ViewTrueSize", "View", QStringLiteral("100 %(&1)"));
    for (QAction* toggle : {Action_ViewGrid, Action_ViewSnap})
        toggle->setCheckable(true);
    Action_ViewGrid->setChecked(Settings::Value(kGridKey, false).toBool());
    Action_ViewSnap->setChecked(Settings::Value(kSnapKey, true).toBool());
    Page->SetShowGrid(Action_ViewGrid->isChecked());
    Page->SetSnapping(Action_ViewSnap->isChecked());
    // The toggles are the actions themselves, so the menu shows their check marks.
    MenuItem_View->addAction(Action_ViewGrid);
    MenuItem_View->addAction(Action_ViewSnap);
    addSeparator(MenuItem_View, "MenuItem_AfterSnap");
    addMenuItem(MenuItem_View, "MenuItem_ViewFit", Action_ViewFit);
    addMenuItem(MenuItem_View, "MenuItem_ViewTrueSize", Action_ViewTrueSize);
    addMenuItem(MenuItem_View, "MenuItem_ViewZoomUp", Action_ViewZoomUp);
    addMenuItem(MenuItem_View, "MenuItem_ViewZoomDown", Action_ViewZoomDown);
    connect(Action_ViewGrid, &QAction::toggled, this, [this](bool on) {
        RunReportingErrors([&] {
            Page->SetShowGrid(on);
            Settings::SetValue(kGridKey, on);
        });
    });
    connect(Action_ViewSnap, &QAction::toggled, this, [this](bool on) {
        RunReportingErrors([&] {
            Page->SetSnapping(on);
            Settings::SetValue(kSnapKey, on);
        });
    });
    onCardPage(Action_ViewFit, &CardPage::ZoomToFit);
    onCardPage(Action_ViewTrueSize, &CardPage::ZoomTrueSize);

    MenuItem_Align = menuBar()->addMenu(QStringLiteral("配置(&A)"));
    MenuItem_Align->setObjectName("MenuItem_Align");
    for (const AlignEntry& entry : kAlignEntries) {
        QAction* action = newAction(entry.name, "Align", QString::fromUtf16(entry.caption));
        AlignActions.push_back(action);
        MenuItem_Align->addAction(action);
        onCardPage(action, [how = entry.how](CardPage& page) { page.Align(how); });
    }

    const auto follow = [this] {
        const bool any = !Document->Selection().empty();
        for (QAction* action : AlignActions)
            action->setEnabled(any);
        Action_EditPositionSize->setEnabled(Document->Selected() != nullptr);
    };
    follow();
    connect(Document.get(), &CardDocument::selectionChanged, this, follow);
}

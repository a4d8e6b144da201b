/*
 * Builds the menu bar and the two context menus out of the window's actions. Most entries are
 * separate QAction objects made by AddMenuItem: a change of the command's action flows to the
 * entry's text and enabled state, and a click on the entry flows back as a trigger of the action.
 * This lets one command appear in several menus under different object names, and lets the card
 * popup hide its entry while the menu bar keeps its own. BuildWindowMenus has to run before
 * ShowCardPopupEntries, which uses the entry pointers stored while the popup is built.
 */
#include "app/WindowMenus.h"

#include "app/WindowActions.h"
#include "card/CardUnit.h"
#include "card/QrCodeItem.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// A menu entry of its own, so that it can carry its own caption and be hidden
// without touching the action; it follows the action's enabled state and, unless
// it has a caption of its own, the action's caption.
QAction* AddMenuItem(QMenu* menu, const char* name, QAction* action, const QString& caption = {})
{
    // The menu is the parent, so the entry is deleted along with it.
    auto* item = new QAction(menu);
    item->setObjectName(name);
    // Captures by value, because the connection below keeps a copy of this lambda long after
    // AddMenuItem has returned.
    const auto follow = [item, action, caption] {
        QString text = caption.isEmpty() ? action->text() : caption;
        // Qt menus show the text after a tab in the shortcut column. The shortcut is only text
        // here and is not set on the entry, so the entry does not react to the key itself.
        // Action_FileOpen with the caption 開く(&O) becomes that caption, a tab and Ctrl+O.
        if (!action->shortcut().isEmpty())
            text += u'\t' + action->shortcut().toString(QKeySequence::NativeText);
        item->setText(text);
        item->setEnabled(action->isEnabled());
    };
    // Called once by hand, since changed is emitted only on later changes and the entry would
    // otherwise start without text.
    follow();
    // With the entry as context object, the connection ends when the entry is deleted, so follow
    // cannot run on a dangling pointer. It changes the entry and not the action, so it does not
    // set off changed on the action again.
    QObject::connect(action, &QAction::changed, item, follow);
    // Triggering the action instead of doing the work here means that a menu click reaches the
    // same handlers as any other trigger of the command.
    QObject::connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    menu->addAction(item);
    return item;
}

// The returned pointer lets the card popup hide a separator together with the entries beside it.
QAction* AddSeparator(QMenu* menu, const char* name)
{
    QAction* separator = menu->addSeparator();
    separator->setObjectName(name);
    return separator;
}

QMenu* AddMenu(QMenuBar* bar, const char* name, const QString& caption)
{
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(name);
    return menu;
}

QMenu* AddSubmenu(QMenu* menu, const char* name, const QString& caption)
{
    QMenu* submenu = menu->addMenu(caption);
    submenu->setObjectName(name);
    return submenu;
}

// Fills menus.FileRecent as well, with a submenu that is still empty. pageSetup comes as a
// parameter because it is not one of the WindowActions; AddMenuItem reads its text at once, so it
// must not be null.
void BuildFileMenu(QMenu* m, const WindowActions& a, QAction* pageSetup, WindowMenus& menus)
{
    AddMenuItem(m, "MenuItem_FileNew", a.Action_FileNew);
    AddMenuItem(m, "MenuItem_FileOpen", a.Action_FileOpen, QStringLiteral("開く(&O)"));
    AddMenuItem(m, "MenuItem_FileSave", a.Action_FileSave, QStringLiteral("保存(&S)"));
    AddMenuItem(m, "MenuItem_FileSaveAs", a.Action_FileSaveAs);
    menus.FileRecent = AddSubmenu(m, "MenuItem_FileRecent", QStringLiteral("最近使ったファイル"));
    AddSeparator(m, "MenuItem13");
    AddMenuItem(m, "MenuItem5", a.Action_FileExport);
    AddMenuItem(m, "MenuItem6", a.Action_FilePrint);
    AddMenuItem(m, "MenuItem_FilePageSetup", pageSetup);
    AddMenuItem(m, "MenuItem_FileMergePrint", a.Action_FileMergePrint);
    AddSeparator(m, "MenuItem7");
    AddMenuItem(m, "MenuItem4", a.Action_FileExit);
}

// Undo, redo, the clipboard commands and 位置とサイズ appear again in the card popup as entries with
// other object names, so a search by name finds one particular entry.
void BuildEditMenu(QMenu* m, const WindowActions& a)
{
    AddMenuItem(m, "MenuItem_EditUndo", a.Action_EditUndo);
    AddMenuItem(m, "MenuItem_EditRedo", a.Action_EditRedo);
    AddSeparator(m, "MenuItem_AfterEditRedo");
    AddMenuItem(m, "MenuItem_EditCut", a.Action_EditCut);
    AddMenuItem(m, "MenuItem_EditCopy", a.Action_EditCopy);
    AddMenuItem(m, "MenuItem_EditPaste", a.Action_EditPaste);
    AddMenuItem(m, "MenuItem_EditDuplicate", a.Action_EditDuplicate);
    AddSeparator(m, "MenuItem_AfterEditDuplicate");
    AddMenuItem(m, "MenuItem_EditSelectAll", a.Action_EditSelectAll);
    AddMenuItem(m, "MenuItem_EditPositionSize", a.Action_EditPositionSize);
    AddMenuItem(m, "MenuItem_EditCardSize", a.Action_EditCardSize);
}

void BuildViewMenu(QMenu* m, const WindowActions& a)
{
    // The toggles are the actions themselves, so the menu shows their check marks.
    m->addAction(a.Action_ViewGrid);
    m->addAction(a.Action_ViewSnap);
    AddSeparator(m, "MenuItem_AfterSnap");
    AddMenuItem(m, "MenuItem_ViewFit", a.Action_ViewFit);
    AddMenuItem(m, "MenuItem_ViewTrueSize", a.Action_ViewTrueSize);
    AddMenuItem(m, "MenuItem_ViewZoomUp", a.Action_ViewZoomUp);
    AddMenuItem(m, "MenuItem_ViewZoomDown", a.Action_ViewZoomDown);
}

// Keeps in menus the entries whose visibility depends on the selection. An entry that should come
// and go has to be stored there and handled in ShowCardPopupEntries; the others stay visible and
// are at most disabled by their action.
void BuildCardPopup(QMenu* m, const WindowActions& a, WindowMenus& menus)
{
    AddMenuItem(m, "MenuItem_CardUndo", a.Action_EditUndo);
    AddMenuItem(m, "MenuItem_CardRedo", a.Action_EditRedo);
    AddSeparator(m, "MenuItem_AfterUndo");
    AddMenuItem(m, "MenuItem_CardCut", a.Action_EditCut);
    AddMenuItem(m, "MenuItem_CardCopy", a.Action_EditCopy);
    AddMenuItem(m, "MenuItem_CardPaste", a.Action_EditPaste);
    AddMenuItem(m, "MenuItem_CardDuplicate", a.Action_EditDuplicate);
    AddSeparator(m, "MenuItem_AfterClipboard");
    // One property entry for each kind of item; ShowCardPopupEntries leaves at most the matching
    // one visible, provided the item classes do not derive from each other.
    menus.editLabel = AddMenuItem(m, "MenuItem_EditLabel", a.Action_EditLabel);
    menus.editPicture = AddMenuItem(m, "MenuItem_EditPicture", a.Action_EditPicture);
    menus.editShape = AddMenuItem(m, "MenuItem_EditShape", a.Action_EditShape);
    menus.editQrCode = AddMenuItem(m, "MenuItem_EditQrCode", a.Action_EditQrCode);
    menus.afterProperty = AddSeparator(m, "MenuItem_AfterProperty");
    menus.bringToFront = AddMenuItem(m, "MenuItem_EditBringToFront", a.Action_EditBringToFront);
    menus.sendToBack = AddMenuItem(m, "MenuItem_EditSendToBack", a.Action_EditSendToBack);
    AddMenuItem(m, "MenuItem_CardPositionSize", a.Action_EditPositionSize);
    menus.afterZOrder = AddSeparator(m, "MenuItem_AfterZOrder");
    QMenu* add = AddSubmenu(m, "MenuItem_EditAddItem", QStringLiteral("項目の追加(&A)"));
    AddMenuItem(add, "MenuItem_EditAddLabel", a.Action_EditAddLabel);
    AddMenuItem(add, "MenuItem_EditAddImage", a.Action_EditAddImage);
    // Has a caption of its own, which replaces the action's Shapeの追加 in this menu only.
    AddMenuItem(add, "MenuItem_EditAddShape", a.Action_EditAddShape, QStringLiteral("図形の追加"));
    AddMenuItem(add, "MenuItem_EditAddQrCode", a.Action_EditAddQrCode);
    menus.deleteItem = AddMenuItem(m, "MenuItem_EditDeleteItem", a.Action_EditDeleteItem);
    AddSeparator(m, "MenuItem14");
    QMenu* zoom = AddSubmenu(m, "MenuItem_Zoom", QStringLiteral("表示の拡大・縮小"));
    AddMenuItem(zoom, "MenuItem16", a.Action_ViewZoomUp);
    AddMenuItem(zoom, "MenuItem8", a.Action_ViewZoomDown);
    AddMenuItem(m, "MenuItem9", a.Action_FileOpen);
    AddMenuItem(m, "MenuItem10", a.Action_FileSave);
    AddSeparator(m, "MenuItem3");
    AddMenuItem(m, "MenuItem11", a.Action_FileExport);
    AddMenuItem(m, "MenuItem12", a.Action_FilePrint);
}

} // namespace

// The returned struct only points to the menus; the window and its menu bar own them. The struct
// may therefore be copied freely, but its pointers end with the window.
WindowMenus BuildWindowMenus(QMainWindow& window, const WindowActions& actions, QAction* pageSetup)
{
    WindowMenus menus;
    QMenuBar* bar = window.menuBar();
    menus.File = AddMenu(bar, "MenuItem_File", QStringLiteral("ファイル(&F)"));
    BuildFileMenu(menus.File, actions, pageSetup, menus);
    menus.Edit = AddMenu(bar, "MenuItem_Edit", QStringLiteral("編集(&E)"));
    BuildEditMenu(menus.Edit, actions);
    menus.View = AddMenu(bar, "MenuItem_View", QStringLiteral("表示(&V)"));
    BuildViewMenu(menus.View, actions);
    menus.Align = AddMenu(bar, "MenuItem_Align", QStringLiteral("配置(&A)"));
    // These entries are the actions themselves, not proxies, so captions and enabled state need no
    // connection. The alignment in the pair is of no use here.
    for (const auto& [action, how] : actions.align)
        menus.Align->addAction(action);
    AddSeparator(menus.Align, "MenuItem_AfterAlign");
    for (QAction* action : {actions.Action_RotateRight, actions.Action_RotateLeft,
                            actions.Action_FlipHorizontal, actions.Action_FlipVertical})
        menus.Align->addAction(action);

    // Belongs to the window but is not on the menu bar, so it appears only when some code pops it
    // up.
    menus.CardPopup = new QMenu(&window);
    menus.CardPopup->setObjectName("PopupMenu_Card");
    BuildCardPopup(menus.CardPopup, actions, menus);

    // Uses the same export and print actions as the card popup; the entries do not choose the
    // page.
    menus.CalendarPopup = new QMenu(&window);
    menus.CalendarPopup->setObjectName("PopupMenu_Calendar");
    AddMenuItem(menus.CalendarPopup, "MenuItem_CalendarExport", actions.Action_FileExport);
    AddMenuItem(menus.CalendarPopup, "MenuItem_CalendarPrint", actions.Action_FilePrint);
    return menus;
}

// Changes the entries and not the actions behind them, so the commands stay available elsewhere.
// With selected null and anySelected true, the property entries are hidden while the order and
// delete entries stay.
void WindowMenus::ShowCardPopupEntries(const TMyCardItem* selected, bool anySelected) const
{
    // dynamic_cast of a null pointer gives null, so without a single selected item all four
    // property entries disappear without a separate test.
    editLabel->setVisible(dynamic_cast<const TMyCardLabel*>(selected) != nullptr);
    editPicture->setVisible(dynamic_cast<const TMyCardImage*>(selected) != nullptr);
    editShape->setVisible(dynamic_cast<const TMyCardShape*>(selected) != nullptr);
    editQrCode->setVisible(dynamic_cast<const TMyCardQrCode*>(selected) != nullptr);
    afterProperty->setVisible(selected != nullptr);
    for (QAction* entry : {bringToFront, sendToBack, afterZOrder, deleteItem})
        entry->setVisible(anySelected);
}

/*
 * Creates the commands of the main window as QAction objects and finds the one that belongs to a
 * key press. CreateWindowActions passes each command through one local helper, which also appends
 * it to the list all, so the named pointers and that list refer to the same objects. ActionForKey
 * searches such a list in order and leaves running the action to its caller. The struct holds
 * plain pointers, which stay valid only as long as the owner that is the actions' parent.
 */
#include "app/WindowActions.h"

#include <QAction>

namespace {

// One row of the alignment commands. The caption is a plain UTF-16 literal so that the table can
// be constexpr; it becomes a QString only when the action is made.
struct AlignEntry
{
    const char* name;
    const char16_t* caption;
    CardAlignment how;
};

// The order of the rows is the order of WindowActions::align, and BuildWindowMenus adds the
// entries of the 配置 menu in that same order. A new row gets its action and its menu entry without
// further code in either place.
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

// The order of creation is also the order of all, so if two commands had the same shortcut,
// ActionForKey would find the one made first here.
WindowActions CreateWindowActions(QObject* owner)
{
    WindowActions a;
    // An action made without this helper would be missing from all, and ActionForKey could not
    // find its shortcut there. A command without a shortcut gets an empty QKeySequence, which
    // AddMenuItem takes as nothing to show.
    const auto make = [&](const char* name, const char* category, const QString& caption,
                          const QKeySequence& shortcut = {}) {
        auto* action = new QAction(caption, owner);
        action->setObjectName(name);
        action->setProperty("category", QString::fromLatin1(category));
        action->setShortcut(shortcut);
        a.all.push_back(action);
        return action;
    };
    const auto ctrl = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };

    a.Action_FileNew =
        make("Action_FileNew", "File", QStringLiteral("新規作成(&N)"), ctrl(Qt::Key_N));
    a.Action_FileOpen =
        make("Action_FileOpen", "File", QStringLiteral("ファイルを開く(&O)"), ctrl(Qt::Key_O));
    a.Action_FileSave =
        make("Action_FileSave", "File", QStringLiteral("ファイルに保存(&S)"), ctrl(Qt::Key_S));
    a.Action_FileSaveAs =
        make("Action_FileSaveAs", "File", QStringLiteral("名前を付けて保存(&A)..."),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    a.Action_FilePrint =
        make("Action_FilePrint", "File", QStringLiteral("印刷(&P)"), ctrl(Qt::Key_P));
    a.Action_FileExit = make("Action_FileExit", "File", QStringLiteral("終了(&X)"));
    a.Action_FileExport =
        make("Action_FileExport", "File", QStringLiteral("EMFにエクスポート(&E)"));
    a.Action_EditUndo =
        make("Action_EditUndo", "Edit", QStringLiteral("元に戻す(&U)"), ctrl(Qt::Key_Z));
    a.Action_EditRedo =
        make("Action_EditRedo", "Edit", QStringLiteral("やり直し(&R)"), ctrl(Qt::Key_Y));
    // setShortcuts replaces the list that make has set, so Ctrl+Y is named again. It stays first
    // because shortcut(), which the menu entries show, returns the first of the list; Ctrl+Shift+Z
    // is found by ActionForKey, which looks at the whole list.
    a.Action_EditRedo->setShortcuts(
        {ctrl(Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    a.Action_EditLabel = make("Action_EditLabel", "Edit", QStringLiteral("ラベルのプロパティ"));
    a.Action_EditPicture = make("Action_EditPicture", "Edit", QStringLiteral("イメージの読込"));
    a.Action_EditShape = make("Action_EditShape", "Edit", QStringLiteral("図形のプロパティ"));
    a.Action_EditAddLabel = make("Action_EditAddLabel", "Edit", QStringLiteral("ラベルの追加"));
    a.Action_EditAddImage = make("Action_EditAddImage", "Edit", QStringLiteral("イメージの追加"));
    a.Action_EditAddShape = make("Action_EditAddShape", "Edit", QStringLiteral("Shapeの追加"));
    a.Action_EditAddQrCode = make("Action_EditAddQrCode", "Edit", QStringLiteral("QRコードの追加"));
    a.Action_EditQrCode = make("Action_EditQrCode", "Edit", QStringLiteral("QRコードのプロパティ"));
    a.Action_FileMergePrint =
        make("Action_FileMergePrint", "File", QStringLiteral("差し込み印刷(&M)..."));
    a.Action_EditDeleteItem =
        make("Action_EditDeleteItem", "Edit", QStringLiteral("項目の削除(&D)"));
    a.Action_EditBringToFront =
        make("Action_EditBringToFront", "Edit", QStringLiteral("手前に移動"));
    a.Action_EditSendToBack = make("Action_EditSendToBack", "Edit", QStringLiteral("背後に移動"));
    a.Action_EditCut =
        make("Action_EditCut", "Edit", QStringLiteral("切り取り(&T)"), ctrl(Qt::Key_X));
    a.Action_EditCopy =
        make("Action_EditCopy", "Edit", QStringLiteral("コピー(&C)"), ctrl(Qt::Key_C));
    a.Action_EditPaste =
        make("Action_EditPaste", "Edit", QStringLiteral("貼り付け(&P)"), ctrl(Qt::Key_V));
    a.Action_EditDuplicate =
        make("Action_EditDuplicate", "Edit", QStringLiteral("複製(&L)"), ctrl(Qt::Key_D));
    a.Action_PageForward =
        make("Action_PageForward", "Page", "Action_PageForward", ctrl(Qt::Key_Tab));
    // The shortcut is written with Key_Tab, although Qt reports Shift+Tab as Key_Backtab;
    // ActionForKey translates the key before it compares.
    a.Action_PageBackward = make("Action_PageBackward", "Page", "Action_PageBackward",
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab));
    a.Action_ViewZoomUp = make("Action_ViewZoomUp", "View", QStringLiteral("拡大"),
                               QKeySequence(Qt::SHIFT | Qt::Key_Up));
    a.Action_ViewZoomDown = make("Action_ViewZoomDown", "View", QStringLiteral("縮小"),
                                 QKeySequence(Qt::SHIFT | Qt::Key_Down));
    a.Action_ViewFront =
        make("Action_ViewFront", "View", QStringLiteral("表面を編集(&F)"), ctrl(Qt::Key_PageUp));
    a.Action_ViewBack =
        make("Action_ViewBack", "View", QStringLiteral("裏面を編集(&B)"), ctrl(Qt::Key_PageDown));
    a.Action_EditSelectAll =
        make("Action_EditSelectAll", "Edit", QStringLiteral("すべて選択(&A)"), ctrl(Qt::Key_A));
    a.Action_EditPositionSize =
        make("Action_EditPositionSize", "Edit", QStringLiteral("位置とサイズ(&Z)..."));
    a.Action_EditCardSize =
        make("Action_EditCardSize", "Edit", QStringLiteral("カードのサイズ(&R)..."));
    a.Action_ViewGrid = make("Action_ViewGrid", "View", QStringLiteral("グリッドを表示(&G)"));
    a.Action_ViewSnap = make("Action_ViewSnap", "View", QStringLiteral("スナップ(&S)"));
    a.Action_ViewFit = make("Action_ViewFit", "View", QStringLiteral("全体を表示(&W)"));
    a.Action_ViewTrueSize = make("Action_ViewTrueSize", "View", QStringLiteral("100 %(&1)"));
    // Once checkable, an action flips its check mark on each trigger, before its triggered
    // handlers run.
    for (QAction* toggle : {a.Action_ViewGrid, a.Action_ViewSnap})
        toggle->setCheckable(true);
    // Each action is stored with its alignment, so one loop can connect the whole list without
    // telling the actions apart by name.
    for (const AlignEntry& entry : kAlignEntries)
        a.align.emplace_back(make(entry.name, "Align", QString::fromUtf16(entry.caption)),
                             entry.how);
    a.Action_RotateRight =
        make("Action_RotateRight", "Align", QStringLiteral("右へ90°回転(&G)"), ctrl(Qt::Key_R));
    a.Action_RotateLeft = make("Action_RotateLeft", "Align", QStringLiteral("左へ90°回転(&F)"),
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    a.Action_FlipHorizontal =
        make("Action_FlipHorizontal", "Align", QStringLiteral("左右反転(&O)"));
    a.Action_FlipVertical = make("Action_FlipVertical", "Align", QStringLiteral("上下反転(&I)"));
    return a;
}

// Modifiers must match exactly: Ctrl+Shift+S finds Action_FileSaveAs and not Action_FileSave. The
// enabled state is not looked at, so a disabled action is returned too; calling trigger() on it
// does nothing.
QAction* ActionForKey(const std::vector<QAction*>& actions, QKeyCombination key)
{
    // Shift stays among the modifiers when Key_Backtab becomes Key_Tab, so Ctrl+Shift with
    // Key_Backtab turns into Ctrl+Shift+Tab and finds Action_PageBackward.
    const Qt::Key code = key.key() == Qt::Key_Backtab ? Qt::Key_Tab : key.key();
    // Qt marks keys of the number pad with KeypadModifier, and a sequence with that mark would not
    // equal a shortcut defined without it. With the mark removed, Shift and the keypad's Up find
    // Action_ViewZoomUp.
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers() & ~Qt::KeypadModifier;
    const QKeySequence sequence(QKeyCombination(modifiers, code));
    // shortcuts() rather than shortcut(), so that second shortcuts such as Ctrl+Shift+Z count as
    // well.
    for (QAction* action : actions)
        if (action->shortcuts().contains(sequence))
            return action;
    return nullptr;
}

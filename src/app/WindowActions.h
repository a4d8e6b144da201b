#pragma once

#include "card/CardAlignment.h"

#include <QKeySequence>
#include <QString>

#include <utility>
#include <vector>

class QAction;
class QObject;

// Every command of the main window as an action named after it. The window's key
// filter runs their shortcuts (see ActionForKey); the menus show them.
struct WindowActions
{
    std::vector<QAction*> all;

    QAction* Action_FileNew = nullptr;
    QAction* Action_FileOpen = nullptr;
    QAction* Action_FileSave = nullptr;
    QAction* Action_FileSaveAs = nullptr;
    QAction* Action_FilePrint = nullptr;
    QAction* Action_FileExit = nullptr;
    QAction* Action_FileExport = nullptr;
    QAction* Action_FileMergePrint = nullptr;
    QAction* Action_EditUndo = nullptr;
    QAction* Action_EditRedo = nullptr;
    QAction* Action_EditLabel = nullptr;
    QAction* Action_EditPicture = nullptr;
    QAction* Action_EditShape = nullptr;
    QAction* Action_EditQrCode = nullptr;
    QAction* Action_EditAddLabel = nullptr;
    QAction* Action_EditAddImage = nullptr;
    QAction* Action_EditAddShape = nullptr;
    QAction* Action_EditAddQrCode = nullptr;
    QAction* Action_EditDeleteItem = nullptr;
    QAction* Action_EditBringToFront = nullptr;
    QAction* Action_EditSendToBack = nullptr;
    QAction* Action_EditCut = nullptr;
    QAction* Action_EditCopy = nullptr;
    QAction* Action_EditPaste = nullptr;
    QAction* Action_EditDuplicate = nullptr;
    QAction* Action_EditSelectAll = nullptr;
    QAction* Action_EditPositionSize = nullptr;
    QAction* Action_EditCardSize = nullptr;
    QAction* Action_PageForward = nullptr;
    QAction* Action_PageBackward = nullptr;
    QAction* Action_ViewZoomUp = nullptr;
    QAction* Action_ViewZoomDown = nullptr;
    // Show the card's front or back.
    QAction* Action_ViewFront = nullptr;
    QAction* Action_ViewBack = nullptr;
    // Checkable: the grid on the card view and snapping while dragging.
    QAction* Action_ViewGrid = nullptr;
    QAction* Action_ViewSnap = nullptr;
    QAction* Action_ViewFit = nullptr;
    QAction* Action_ViewTrueSize = nullptr;
    // The 配置 menu's entries in its order, each with what it does.
    std::vector<std::pair<QAction*, CardAlignment>> align;
    // Turning and mirroring the selection, after the 配置 entries.
    QAction* Action_RotateRight = nullptr;
    QAction* Action_RotateLeft = nullptr;
    QAction* Action_FlipHorizontal = nullptr;
    QAction* Action_FlipVertical = nullptr;
};

// Makes the window's actions, owned by owner, with their captions and shortcuts.
// The actions are added to no widget, so Qt's own shortcut handling never fires
// them as well as the window's key filter.
WindowActions CreateWindowActions(QObject* owner);

// The action whose shortcut is this key, or nullptr. Shift+Tab is taken as
// Shift with Tab, and the keypad's arrows as the arrows.
QAction* ActionForKey(const std::vector<QAction*>& actions, QKeyCombination key);

#pragma once

class QAction;
class QMainWindow;
class QMenu;
class TMyCardItem;
struct WindowActions;

// The window's menu bar and context menus. Their entries are proxies of the
// actions (see WindowMenus.cpp), named so that tests and tools find them.
struct WindowMenus
{
    QMenu* File = nullptr;
    // The last files opened or saved; the window fills it.
    QMenu* FileRecent = nullptr;
    QMenu* Edit = nullptr;
    QMenu* View = nullptr;
    QMenu* Align = nullptr;
    QMenu* CardPopup = nullptr;
    QMenu* CalendarPopup = nullptr;

    // The card's context menu shows the property entry of the selected item's kind,
    // and the entries that act on items only with a selection.
    void ShowCardPopupEntries(const TMyCardItem* selected, bool anySelected) const;

    QAction* editLabel = nullptr;
    QAction* editPicture = nullptr;
    QAction* editShape = nullptr;
    QAction* editQrCode = nullptr;
    QAction* afterProperty = nullptr;
    QAction* bringToFront = nullptr;
    QAction* sendToBack = nullptr;
    QAction* afterZOrder = nullptr;
    QAction* deleteItem = nullptr;
};

// Builds the menu bar of window and the two context menus from the actions;
// pageSetup is the print settings' 用紙の設定 command.
WindowMenus BuildWindowMenus(QMainWindow& window, const WindowActions& actions, QAction* pageSetup);

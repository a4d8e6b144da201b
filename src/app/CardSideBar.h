#pragma once

#include "card/CardDocument.h"

#include <QWidget>

class QAction;
class QStatusBar;
class QTabWidget;
class QToolButton;

// The name of a side as the window shows it.
QString SideName(CardSide side);

// The 表 / 裏 switch above the card: shows which side the document shows and
// switches it.
class TCardSideBar : public QWidget
{
    Q_OBJECT
public:
    TCardSideBar(CardDocument& document, QWidget* parent);

    QToolButton* Button_Front = nullptr;
    QToolButton* Button_Back = nullptr;

private:
    void follow();

    CardDocument& document_;
};

// The window's side commands (Ctrl+PageUp the front, Ctrl+PageDown the back; the
// pages keep Ctrl+Tab) work while the card page is shown, and the status bar
// names the side shown there.
struct CardSideCommands
{
    QAction* front;
    QAction* back;
    QStatusBar* statusBar;
    QTabWidget* pages;
    QWidget* cardPage;
};
void BindCardSides(CardDocument& document, const CardSideCommands& commands);

#pragma once

#include <QFrame>
#include <QPoint>
#include <QWidget>

#include <functional>

class QMenu;
class QPainter;

// Mouse buttons and shift state as the GUI library passes them to its handlers.
enum TMouseButton : int
{
    mbLeft = 0,
    mbRight = 1,
    mbMiddle = 2
};
using TShiftState = int; // a set of the ss... bits
enum : int
{
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64
};

// Shift state of the GUI library from Qt's modifiers and mouse buttons.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});
// The shift state of the keyboard right now, read from the live key state.
TShiftState KeyboardShiftState();

// Turns wheel deltas into whole notches (120 units each), keeping the remainder
// for high-resolution wheels.
class WheelNotches
{
public:
    // Notches for this delta: positive away from the user, negative towards.
    int Add(int delta);

private:
    int rest_ = 0;
};

// Mouse-wheel handlers of a control, in the order the GUI library calls them: the
// general handler first, then the up or down handler once per notch unless the
// general one set handled.
struct TWheelHandlers
{
    std::function<void(TShiftState shift, int delta, QPoint mousePos, bool& handled)> OnMouseWheel;
    std::function<void(TShiftState shift, QPoint mousePos, bool& handled)> OnMouseWheelUp;
    std::function<void(TShiftState shift, QPoint mousePos, bool& handled)> OnMouseWheelDown;

    // Runs the handlers for one wheel event; true when one of them handled it.
    bool Dispatch(WheelNotches& notches, TShiftState shift, int delta, QPoint mousePos) const;
};

// A control that draws nothing itself: its paint, mouse, click, double-click and
// wheel events go to the window's handlers. A click is a left press and release
// on the same control, the release inside it.
class TPaintBox : public QWidget
{
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent);

    // Shown on a right click when set; otherwise the parent's menu opens.
    QMenu* PopupMenu = nullptr;

    // The painter is clipped to the area Qt asks to repaint; updateRect bounds it.
    std::function<void(QPainter& painter, const QRect& updateRect)> OnPaint;
    std::function<void(TMouseButton button, TShiftState shift, int x, int y)> OnMouseDown;
    std::function<void(TShiftState shift, int x, int y)> OnMouseMove;
    std::function<void(TMouseButton button, TShiftState shift, int x, int y)> OnMouseUp;
    std::function<void()> OnMouseLeave;
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    TWheelHandlers Wheel;

    // Where the pointer was at the last mouse event of this control, in its client
    // coordinates: the click handlers read it as the pointer position of the click.
    QPoint LastMousePos() const { return lastMousePos_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool clickPending_ = false;
    QPoint lastMousePos_;
    WheelNotches notches_;
};

// A panel: a frame with an integer Tag, an optional mouse-down handler and context
// menu, and optionally one child that always fills its client area. As in the GUI
// library, the client area is the whole panel: a bevel is drawn inside it.
class TPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent);

    QMenu* PopupMenu = nullptr;
    QWidget* AlignClient = nullptr;
    std::function<void(TMouseButton button, TShiftState shift, int x, int y)> OnMouseDown;

    // Resizes the panel and lays out AlignClient at once, also while hidden.
    void SetClientSize(int width, int height);
    QSize ClientSize() const { return size(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void alignClient();
};

// The mouse button of the GUI library for a Qt button.
TMouseButton MouseButtonOf(Qt::MouseButton button);

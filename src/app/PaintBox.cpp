/*
 * Turns Qt's input and paint events into calls of the std::function handlers that the owner sets
 * on a TPaintBox or TPanel. Each event's button and modifiers are first mapped to the mb... and
 * ss... values, then the handler runs through RunReportingErrors or, for the wheel,
 * DeliverReportingErrors. Handlers that are not set are skipped. In a TPaintBox, clickPending_
 * links a press to its release, lastMousePos_ is updated before the handlers that may read it, and
 * notches_ carries partial wheel turns between events.
 */
#include "app/PaintBox.h"

#include "app/Application.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cstdlib>

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}

TShiftState KeyboardShiftState()
{
    return ShiftStateOf(QGuiApplication::queryKeyboardModifiers());
}

TMouseButton MouseButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    // Extra buttons, such as back and forward, are passed on as mbLeft too; click detection
    // compares with Qt::LeftButton itself, so they never make a click.
    default:
        return mbLeft;
    }
}

int WheelNotches::Add(int delta)
{
    constexpr int kNotch = 120;
    rest_ += delta;
    // Division truncates towards zero, so the remainder keeps its sign: three deltas of 50 give 0,
    // 0 and 1 notch with 30 left, and -150 from zero gives -1 with -30 left.
    const int notches = rest_ / kNotch;
    rest_ -= notches * kNotch;
    return notches;
}

bool TWheelHandlers::Dispatch(WheelNotches& notches, TShiftState shift, int delta,
                              QPoint mousePos) const
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(shift, delta, mousePos, handled);
    // Counted even when the general handler took the event, so the remainder stays in step with
    // the wheel.
    const int count = notches.Add(delta);
    if (handled)
        return true;
    const auto& perNotch = count > 0 ? OnMouseWheelUp : OnMouseWheelDown;
    if (!perNotch)
        return false;
    // A delta of 240 with no remainder calls the up handler twice; handled does not stop the loop.
    // With a count of 0 nothing runs and the result is false.
    for (int i = 0; i < std::abs(count); ++i)
        perNotch(shift, mousePos, handled);
    return handled;
}

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held down.
    setMouseTracking(true);
}

void TPaintBox::paintEvent(QPaintEvent* event)
{
    if (!OnPaint)
        return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    RunReportingErrors([&] { OnPaint(painter, event->rect()); });
}

void TPaintBox::mousePressEvent(QMouseEvent* event)
{
    lastMousePos_ = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        clickPending_ = true;
    if (OnMouseDown)
        RunReportingErrors([&] {
            OnMouseDown(MouseButtonOf(event->button()),
                        ShiftStateOf(event->modifiers(), event->buttons()), lastMousePos_.x(),
                        lastMousePos_.y());
        });
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event)
{
    lastMousePos_ = event->position().toPoint();
    if (OnMouseMove)
        RunReportingErrors([&] {
            OnMouseMove(ShiftStateOf(event->modifiers(), event->buttons()), lastMousePos_.x(),
                        lastMousePos_.y());
        });
}

void TPaintBox::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (OnMouseLeave)
        RunReportingErrors(OnMouseLeave);
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    lastMousePos_ = event->position().toPoint();
    // Must be worked out before the pending flag is cleared below. A release outside the control
    // makes no click, yet still uses up the press.
    const bool click =
        event->button() == Qt::LeftButton && clickPending_ && rect().contains(lastMousePos_);
    if (event->button() == Qt::LeftButton)
        clickPending_ = false;
    if (click && OnClick)
        RunReportingErrors(OnClick);
    if (OnMouseUp)
        RunReportingErrors([&] {
            OnMouseUp(MouseButtonOf(event->button()),
                      ShiftStateOf(event->modifiers(), event->buttons()), lastMousePos_.x(),
                      lastMousePos_.y());
        });
}

// The second press of a double click: the double-click event, then a press with
// ssDouble; its release is no click.
void TPaintBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    lastMousePos_ = event->position().toPoint();
    // A left double click therefore runs OnMouseDown, OnClick, OnMouseUp, OnDblClick, OnMouseDown
    // with ssDouble, then OnMouseUp.
    clickPending_ = false;
    if (event->button() == Qt::LeftButton && OnDblClick)
        RunReportingErrors(OnDblClick);
    if (OnMouseDown)
        RunReportingErrors([&] {
            OnMouseDown(MouseButtonOf(event->button()),
                        ShiftStateOf(event->modifiers(), event->buttons()) | ssDouble,
                        lastMousePos_.x(), lastMousePos_.y());
        });
}

void TPaintBox::wheelEvent(QWheelEvent* event)
{
    const bool handled = DeliverReportingErrors([&] {
        return Wheel.Dispatch(notches_, ShiftStateOf(event->modifiers(), event->buttons()),
                              event->angleDelta().y(), event->position().toPoint());
    });
    // An event left unaccepted is offered by Qt to the parent widget, which can then scroll.
    event->setAccepted(handled);
}

void TPaintBox::contextMenuEvent(QContextMenuEvent* event)
{
    if (!PopupMenu) {
        event->ignore();
        return;
    }
    PopupMenu->popup(event->globalPos());
}

TPanel::TPanel(QWidget* parent) : QFrame(parent) {}

void TPanel::SetClientSize(int width, int height)
{
    resize(width, height);
    // Qt holds back the resize event of a hidden widget until it is shown, so the child is laid
    // out here directly.
    alignClient();
}

void TPanel::alignClient()
{
    if (AlignClient)
        AlignClient->setGeometry(contentsRect());
}

void TPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    alignClient();
}

void TPanel::mousePressEvent(QMouseEvent* event)
{
    // The base class is not called, so the press stays accepted and does not reach the parent,
    // even with no handler set.
    if (OnMouseDown) {
        const QPoint pos = event->position().toPoint();
        RunReportingErrors([&] {
            OnMouseDown(MouseButtonOf(event->button()),
                        ShiftStateOf(event->modifiers(), event->buttons()), pos.x(), pos.y());
        });
    }
}

void TPanel::contextMenuEvent(QContextMenuEvent* event)
{
    if (!PopupMenu) {
        event->ignore();
        return;
    }
    PopupMenu->popup(event->globalPos());
}

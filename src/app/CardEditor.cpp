#include "app/Unit1.h"

#include "app/Unit1.h"

#include "platform/PainterDevice.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QTabWidget>

#include <vector>

namespace {

constexpr int kHandleBand = 8;   // pixels along the inside of the frame
constexpr int kMinDragSize = 32; // pixels, while resizing
constexpr int kGrid = 100;       // card units: 1 mm
constexpr int kDoubleClickWaitMs = 400;

using enum TDragMode;

struct Bands
{
    bool left, right, top, bottom;
};

Bands BandsAt(int x, int y, int w, int h)
{
    return {x < kHandleBand, x >= w - kHandleBand, y < kHandleBand, y >= h - kHandleBand};
}

// The drag mode a press starts; corners are tested before edges.
TDragMode PressMode(const Bands& b)
{
    if (b.left && b.top)
        return dmTopLeft;
    if (b.right && b.top)
        return dmTopRight;
    if (b.right && b.bottom)
        return dmBottomRight;
    if (b.left && b.bottom)
        return dmBottomLeft;
    if (b.top)
        return dmTop;
    if (b.right)
        return dmRight;
    if (b.bottom)
        return dmBottom;
    if (b.left)
        return dmLeft;
    return dmMove;
}

// The hover cursor tests the corners in another order than the press does, so
// in a frame narrower than two bands the two can disagree.
Qt::CursorShape HoverCursor(const Bands& b)
{
    if (b.left && b.top)
        return Qt::SizeFDiagCursor;
    if (b.left && b.bottom)
        return Qt::SizeBDiagCursor;
    if (b.right && b.bottom)
        return Qt::SizeFDiagCursor;
    if (b.right && b.top)
        return Qt::SizeBDiagCursor;
    if (b.top || b.bottom)
        return Qt::SizeVerCursor;
    if (b.left || b.right)
        return Qt::SizeHorCursor;
    return Qt::ArrowCursor;
}

Qt::CursorShape DragCursor(TDragMode mode)
{
    switch (mode) {
    case dmTopLeft:
    case dmBottomRight:
        return Qt::SizeFDiagCursor;
    case dmTopRight:
    case dmBottomLeft:
        return Qt::SizeBDiagCursor;
    case dmTop:
    case dmBottom:
        return Qt::SizeVerCursor;
    case dmRight:
    case dmLeft:
        return Qt::SizeHorCursor;
    case dmMove:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// The frame's rectangle after a drag of (dx, dy) from r in the given mode, kept
// inside the view of viewWidth x viewHeight pixels.
TRect DraggedRect(TDragMode mode, TRect r, int dx, int dy, int viewWidth, int viewHeight)
{
    if (mode == dmMove) {
        OffsetRect(r, dx, dy);
        if (r.Left < 0)
            OffsetRect(r, -r.Left, 0);
        if (r.Top < 0)
            OffsetRect(r, 0, -r.Top);
        if (r.Right > viewWidth)
            OffsetRect(r, viewWidth - r.Right, 0);
        if (r.Bottom > viewHeight)
            OffsetRect(r, 0, viewHeight - r.Bottom);
        return r;
    }
    const bool left = mode == dmTopLeft || mode == dmBottomLeft || mode == dmLeft;
    const bool right = mode == dmTopRight || mode == dmBottomRight || mode == dmRight;
    const bool top = mode == dmTopLeft || mode == dmTopRight || mode == dmTop;
    const bool bottom = mode == dmBottomRight || mode == dmBottomLeft || mode == dmBottom;
    if (left) {
        r.Left += dx;
        if (r.Right - r.Left < kMinDragSize)
            r.Left = r.Right - kMinDragSize;
    }
    if (right) {
        r.Right += dx;
        if (r.Right - r.Left < kMinDragSize)
            r.Right = r.Left + kMinDragSize;
    }
    if (top) {
        r.Top += dy;
        if (r.Bottom - r.Top < kMinDragSize)
            r.Top = r.Bottom - kMinDragSize;
    }
    if (bottom) {
        r.Bottom += dy;
        if (r.Bottom - r.Top < kMinDragSize)
            r.Bottom = r.Top + kMinDragSize;
    }
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::min(r.Right, viewWidth);
    r.Bottom = std::min(r.Bottom, viewHeight);
    return r;
}

int32_t SnapToGrid(int32_t e)
{
    return (e + kGrid / 2) / kGrid * kGrid;
}

bool Contains(const TMyCardItem& item, const TPoint& p)
{
    return item.Left() <= p.X && p.X < item.Left() + item.Width() && item.Top() <= p.Y &&
           p.Y < item.Top() + item.Height();
}

} // namespace

// ---- Zoom and pages ---------------------------------------------------------------

void TForm1::Action_ViewZoomUpExecute()
{
    if (PageControl1->currentWidget() != TabSheet_Card)
        return;
    SetZoom(zoomStep_ + 1);
    Document->Select(nullptr);
}

void TForm1::Action_ViewZoomDownExecute()
{
    if (PageControl1->currentWidget() != TabSheet_Card)
        return;
    SetZoom(zoomStep_ - 1);
    Document->Select(nullptr);
}

void TForm1::PaintBox_CardMouseWheelUp(TShiftState, QPoint, bool& handled)
{
    Action_ViewZoomUp->trigger();
    handled = true;
}

void TForm1::PaintBox_CardMouseWheelDown(TShiftState, QPoint, bool& handled)
{
    Action_ViewZoomDown->trigger();
    handled = true;
}

void TForm1::Action_PageForwardExecute()
{
    const int i = PageControl1->currentIndex() + 1;
    PageControl1->setCurrentIndex(i < PageControl1->count() ? i : 0);
}

void TForm1::Action_PageBackwardExecute()
{
    const int i = PageControl1->currentIndex() - 1;
    PageControl1->setCurrentIndex(i >= 0 ? i : PageControl1->count() - 1);
}

// ---- Coordinates ------------------------------------------------------------------------

namespace {

TPoint ViewToCardPoint(int x, int y, int cw, int ch)
{
    return {RoundHalfEven(static_cast<double>(x * kCardExtentX) / cw),
            RoundHalfEven(static_cast<double>(y * kCardExtentY) / ch)};
}

} // namespace

TRect TForm1::ViewToCardRect(const TRect& r) const
{
    const int cw = PaintBox_Card->width();
    const int ch = PaintBox_Card->height();
    const TPoint topLeft = ViewToCardPoint(r.Left, r.Top, cw, ch);
    const TPoint bottomRight = ViewToCardPoint(r.Right, r.Bottom, cw, ch);
    return {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

TRect TForm1::CardToViewRect(const TRect& r) const
{
    const double cw = PaintBox_Card->width();
    const double ch = PaintBox_Card->height();
    return {RoundHalfEven(cw * (r.Left / static_cast<double>(kCardExtentX))),
            RoundHalfEven(ch * (r.Top / static_cast<double>(kCardExtentY))),
            RoundHalfEven(cw * (r.Right / static_cast<double>(kCardExtentX))),
            RoundHalfEven(ch * (r.Bottom / static_cast<double>(kCardExtentY)))};
}

TRect TForm1::FrameRectOf(const TMyCardItem& item) const
{
    const int cw = PaintBox_Card->width();
    const int ch = PaintBox_Card->height();
    return {cw * item.Left() / kCardExtentX, ch * item.Top() / kCardExtentY,
            cw * (item.Left() + item.Width()) / kCardExtentX + 1,
            ch * (item.Top() + item.Height()) / kCardExtentY + 1};
}

// ---- Selection and the frame ----------------------------------------------------------

void TForm1::ShowFrameAt(const TRect& r)
{
    PaintBox_Resizer->setGeometry(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
    PaintBox_Resizer->raise();
    PaintBox_Resizer->show();
}

void TForm1::HideFrame()
{
    PaintBox_Resizer->hide();
}

void TForm1::CardItemClick(TMyCardItem* item)
{
    if (item)
        Document->Select(item);
}

void TForm1::Panel_CardMouseDown(TMouseButton, TShiftState, int, int)
{
    Document->Select(nullptr);
}

void TForm1::ScrollBox1MouseDown(TMouseButton, TShiftState, int, int)
{
    Document->Select(nullptr);
}

// ---- Card view mouse ----------------------------------------------------------------------

namespace {

// The top-most item of the card under a card point, or nullptr.
TMyCardItem* TopItemAt(const TMyCard& card, const TPoint& p)
{
    for (int i = card.Count() - 1; i >= 0; --i)
        if (TMyCardItem* item = card.ItemAt(i); Contains(*item, p))
            return item;
    return nullptr;
}

} // namespace

// A press on an item waits for the click; a press beside every item deselects.
void TForm1::PaintBox_CardMouseDown(TMouseButton, TShiftState, int x, int y)
{
    const TPoint p = ViewToCardPoint(x, y, PaintBox_Card->width(), PaintBox_Card->height());
    if (!TopItemAt(*Card, p) && Card->Count() > 0)
        Document->Select(nullptr);
}

// The click handlers take the pointer position of the release that made the click.
void TForm1::PaintBox_CardClick()
{
    const QPoint pos = PaintBox_Card->LastMousePos();
    const TPoint p =
        ViewToCardPoint(pos.x(), pos.y(), PaintBox_Card->width(), PaintBox_Card->height());
    StatusBar1->SetSimpleText({});
    if (TMyCardItem* item = TopItemAt(*Card, p)) {
        CardItemClick(item);
        StatusBar1->SetSimpleText(QString::fromLatin1(item->ClassName()));
    }
}

// A double click on the view itself opens nothing; the frame's opens the item.
void TForm1::PaintBox_CardDblClick()
{
    StatusBar1->SetSimpleText({});
}

// ---- The selection frame ----------------------------------------------------------------

// The dashed outline inverts what lies beneath it (pen mode not-xor). The frame is
// a transparent child of Panel_Card: Qt paints the card view under the frame's
// area into the same backing store first, so the raster operation of the frame's
// paint reads the card's pixels there.
void TForm1::PaintBox_ResizerPaint(QPainter& painter, const QRect&)
{
    PainterDevice dc(painter, DeviceCapsOf(*PaintBox_Resizer));
    TCanvas canvas(&dc);
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 2;
    canvas.Pen.Style = psDash;
    canvas.Pen.Mode = pmNotXor;
    canvas.Brush.Style = bsClear;
    // A label whose text does not fit its box gets a red frame, as its text is cut
    // at the card's edge or runs over what lies beside it.
    const auto* label = dynamic_cast<const TMyCardLabel*>(Document->Selected());
    if (label && !label->TextFits()) {
        canvas.Pen.Color = clRed;
        canvas.Pen.Mode = pmCopy;
    }
    canvas.Rectangle(1, 1, PaintBox_Resizer->width(), PaintBox_Resizer->height());
}

void TForm1::PaintBox_ResizerMouseDown(TMouseButton button, TShiftState, int x, int y)
{
    if (button != mbLeft)
        return;
    const QPoint screen = PaintBox_Resizer->mapToGlobal(QPoint(x, y));
    DragStartPoint = {screen.x(), screen.y()};
    const QRect g = PaintBox_Resizer->geometry();
    DragStartRect = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    dragMode_ = PressMode(BandsAt(x, y, g.width(), g.height()));
    if (dragMode_ == dmMove)
        PaintBox_Resizer->setCursor(Qt::SizeAllCursor);
    Document->BeginDrag(dragMode_ == dmMove);
}

void TForm1::PaintBox_ResizerMouseMove(TShiftState shift, int x, int y)
{
    if (!(shift & ssLeft)) {
        // A release outside the window ends the drag here.
        Document->EndDrag();
        dragMode_ = dmNone;
        PaintBox_Resizer->setCursor(
            HoverCursor(BandsAt(x, y, PaintBox_Resizer->width(), PaintBox_Resizer->height())));
        return;
    }
    const TDragMode mode = dragMode_;
    PaintBox_Resizer->setCursor(DragCursor(mode));
    if (mode == dmNone)
        return;
    const QPoint screen = PaintBox_Resizer->mapToGlobal(QPoint(x, y));
    const TRect r =
        DraggedRect(mode, DragStartRect, screen.x() - DragStartPoint.X,
                    screen.y() - DragStartPoint.Y, PaintBox_Card->width(), PaintBox_Card->height());
    TMyCardItem* selected = Document->Selected();
    if (!selected)
        return;

    TRect c = ViewToCardRect(r);
    // Alt is read from the keyboard itself: it places the item off the grid.
    if (!(KeyboardShiftState() & ssAlt))
        c = {SnapToGrid(c.Left), SnapToGrid(c.Top), SnapToGrid(c.Right), SnapToGrid(c.Bottom)};
    c = selected->AdjustedBounds(c);
    if (c.Left < c.Right && c.Top < c.Bottom && !(c == selected->BoundsRect())) {
        // Only the item's old and new areas need repainting, not the whole view.
        dragRepaintArea_ = ItemViewArea(*selected);
        selected->SetBoundsRect(c);
        dragRepaintArea_.reset();
    }
    TRect frame = CardToViewRect(c);
    ++frame.Right;
    ++frame.Bottom;
    PaintBox_Resizer->setGeometry(frame.Left, frame.Top, std::max(0, frame.Width()),
                                  std::max(0, frame.Height()));
}

void TForm1::PaintBox_ResizerMouseUp(TMouseButton, TShiftState, int, int)
{
    Document->EndDrag();
    dragMode_ = dmNone;
    PaintBox_Resizer->setCursor(Qt::ArrowCursor);
}

// Shift+click walks down through the items under the pointer and wraps around.
void TForm1::PaintBox_ResizerClick()
{
    TMyCardItem* selected = Document->Selected();
    if (KeyboardShiftState() != ssShift || !PaintBox_Resizer->isVisible() || !selected)
        return;
    const QPoint pos = PaintBox_Card->mapFromGlobal(
        PaintBox_Resizer->mapToGlobal(PaintBox_Resizer->LastMousePos()));
    const TPoint p =
        ViewToCardPoint(pos.x(), pos.y(), PaintBox_Card->width(), PaintBox_Card->height());
    std::vector<TMyCardItem*> stack;
    for (int i = Card->Count() - 1; i >= 0; --i)
        if (TMyCardItem* item = Card->ItemAt(i); Contains(*item, p))
            stack.push_back(item);
    const auto k = std::find(stack.begin(), stack.end(), selected);
    if (stack.size() < 2 || k == stack.end()) {
        Document->Select(nullptr);
        return;
    }
    Document->Select(std::next(k) == stack.end() ? stack.front() : *std::next(k));
}

// The property dialog opens a moment after the double click, once the click's
// release and whatever else is pending have been handled; it edits what is
// selected then. Another double click meanwhile restarts the wait.
void TForm1::PaintBox_ResizerDblClick()
{
    Document->EndDrag();
    dragMode_ = dmNone;
    PaintBox_Resizer->setCursor(Qt::ArrowCursor);
    propertyDelay_.start(kDoubleClickWaitMs);
}

void TForm1::OpenSelectedProperties()
{
    TMyCardItem* selected = Document ? Document->Selected() : nullptr;
    if (dynamic_cast<TMyCardLabel*>(selected))
        Action_EditLabel->trigger();
    else if (dynamic_cast<TMyCardImage*>(selected))
        Action_EditPicture->trigger();
    else if (dynamic_cast<TMyCardShape*>(selected))
        Action_EditShape->trigger();
    else if (dynamic_cast<TMyCardQrCode*>(selected))
        Action_EditQrCode->trigger();
}

// ---- Keys of the card page --------------------------------------------------------------

bool TForm1::CardPageKeyPress(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    switch (key.key()) {
    case Qt::Key_Delete:
        if (modifiers != Qt::NoModifier || !Document->Selected())
            return false;
        Action_EditDeleteItem->trigger();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (modifiers & ~Qt::ShiftModifier)
            return false;
        Document->SelectNext(key.key() == Qt::Key_Tab && modifiers == Qt::NoModifier);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if ((modifiers != Qt::NoModifier && modifiers != Qt::AltModifier) || !Document->Selected())
            return false;
        const int dx = key.key() == Qt::Key_Left ? -1 : key.key() == Qt::Key_Right ? 1 : 0;
        const int dy = key.key() == Qt::Key_Up ? -1 : key.key() == Qt::Key_Down ? 1 : 0;
        Document->Nudge(dx, dy, modifiers == Qt::NoModifier);
        return true;
    }
    default:
        return false;
    }
}

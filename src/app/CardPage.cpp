#include "app/CardPage.h"

#include "app/Application.h"
#include "app/CardSideBar.h"
#include "card/ItemTurns.h"
#include "card/SampleCard.h"
#include "platform/EmfRecorder.h"
#include "platform/PainterDevice.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kHandleBand = 8;   // pixels along the inside of the frame
constexpr int kHandleSize = 6;   // the visible squares inside the bands
constexpr int kSnapPixels = 4;   // how near a line pulls a dragged item
constexpr int kBandPixels = 3;   // a press moved less than this is a click
constexpr int kMinDragSize = 32; // pixels, while resizing
constexpr int kRotatorSize = 11; // the turning handle's diameter, pixels
constexpr int kRotatorGap = 18;  // from the frame's edge to the handle's centre
constexpr int kTurnSnap = 150;   // Shift: turns in steps of 15 degrees
constexpr int kDoubleClickWaitMs = 400;
constexpr int kMinZoomStep = -5;
constexpr int kMaxZoomStep = 30;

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

bool IsCorner(TDragMode mode)
{
    return mode == dmTopLeft || mode == dmTopRight || mode == dmBottomRight || mode == dmBottomLeft;
}

// The edges a drag mode moves, as SnapResize takes them.
int DraggedEdges(TDragMode mode)
{
    switch (mode) {
    case dmTopLeft:
        return SnapLeft | SnapTop;
    case dmTop:
        return SnapTop;
    case dmTopRight:
        return SnapRight | SnapTop;
    case dmRight:
        return SnapRight;
    case dmBottomRight:
        return SnapRight | SnapBottom;
    case dmBottom:
        return SnapBottom;
    case dmBottomLeft:
        return SnapLeft | SnapBottom;
    case dmLeft:
        return SnapLeft;
    default:
        return 0;
    }
}

// A corner dragged with Shift: the frame grows or shrinks by the larger of its two
// scales, from the opposite corner.
TRect KeptProportions(TDragMode mode, const TRect& start, const TRect& r)
{
    if (start.Width() <= 0 || start.Height() <= 0)
        return r;
    const double scale = std::max(static_cast<double>(r.Width()) / start.Width(),
                                  static_cast<double>(r.Height()) / start.Height());
    const int w = static_cast<int>(std::lround(start.Width() * scale));
    const int h = static_cast<int>(std::lround(start.Height() * scale));
    TRect k = r;
    if (mode == dmTopLeft || mode == dmBottomLeft)
        k.Left = r.Right - w;
    else
        k.Right = r.Left + w;
    if (mode == dmTopLeft || mode == dmTopRight)
        k.Top = r.Bottom - h;
    else
        k.Bottom = r.Top + h;
    return k;
}

TRect Offset(TRect r, int32_t dx, int32_t dy)
{
    OffsetRect(r, dx, dy);
    return r;
}

bool Touches(const TRect& a, const TRect& b)
{
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// Whether the frame's bands resize the item: its edges lie along the card's axes.
// Other turned items are resized by handles on their turned outline.
bool Resizable(const TMyCardItem& item)
{
    return item.Rotation() == 0 || item.Rotation() == 1800;
}

// The handles of a turned item, in the frame's own points: corners, then the
// middles of the top, right, bottom and left edges, with the drag each starts.
struct TurnedHandle
{
    double x, y; // fractions of the frame's width and height
    TDragMode mode;
};
constexpr TurnedHandle kTurnedHandles[] = {
    {0, 0, TDragMode::dmTopLeft},     {1, 0, TDragMode::dmTopRight},
    {1, 1, TDragMode::dmBottomRight}, {0, 1, TDragMode::dmBottomLeft},
    {0.5, 0, TDragMode::dmTop},       {1, 0.5, TDragMode::dmRight},
    {0.5, 1, TDragMode::dmBottom},    {0, 0.5, TDragMode::dmLeft},
};

// Every mode that resizes has its handle.
const TurnedHandle& TurnedHandleOf(TDragMode mode)
{
    return *std::find_if(std::begin(kTurnedHandles), std::end(kTurnedHandles),
                         [mode](const TurnedHandle& h) { return h.mode == mode; });
}

// The frame over a turned item reaches this far past the outline's bounds, so
// that the handles on its corners are whole and can be taken all round.
int FrameMargin(const TMyCardItem& item)
{
    return Resizable(item) ? 0 : kHandleBand;
}

TRect Grown(const TRect& r, int by)
{
    return {r.Left - by, r.Top - by, r.Right + by, r.Bottom + by};
}

int FrameEdges(int snapEdges)
{
    return (snapEdges & SnapLeft ? FrameLeft : 0) | (snapEdges & SnapTop ? FrameTop : 0) |
           (snapEdges & SnapRight ? FrameRight : 0) | (snapEdges & SnapBottom ? FrameBottom : 0);
}

} // namespace

// ---- Construction -----------------------------------------------------------------------

CardPage::CardPage(CardDocument& document, Commands commands, int dpiX, int dpiY, QWidget* parent)
    : QWidget(parent), document_(document), commands_(commands), dpiX_(dpiX), dpiY_(dpiY)
{
    createControls();
    bindHandlers();
    PaintBox_Resizer->hide();
    Panel_Card->AlignClient = PaintBox_Card;
}

void CardPage::createControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TCardSideBar(document_, this));

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setBackgroundRole(QPalette::Button);
    ScrollBox1->setWidgetResizable(true);
    layout->addWidget(ScrollBox1);

    // The scroll box's content: Panel1 at 8,8 with the same margin beyond it.
    auto* content = new QWidget;
    content->setObjectName("ScrollBox1Content");
    content->setBackgroundRole(QPalette::Button);
    content->setAutoFillBackground(true);
    ScrollBox1->setWidget(content);

    Panel1 = new TPanel(content);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    Panel1->move(8, 8);

    Panel_Card = new TPanel(Panel1);
    Panel_Card->setObjectName("Panel_Card");
    Panel_Card->setFrameStyle(QFrame::NoFrame);
    Panel_Card->setAutoFillBackground(true);
    Panel_Card->setBackgroundRole(QPalette::Window);
    QPalette white = Panel_Card->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel_Card->setPalette(white);
    Panel_Card->move(2, 2);
    Panel_Card->SetClientSize(kTemplateWidth, kTemplateHeight);

    PaintBox_Card = new TPaintBox(Panel_Card);
    PaintBox_Card->setObjectName("PaintBox_Card");

    PaintBox_Resizer = new TPaintBox(Panel_Card);
    PaintBox_Resizer->setObjectName("PaintBox_Resizer");
    PaintBox_Resizer->resize(105, 105);

    PaintBox_Rotator = new TPaintBox(Panel_Card);
    PaintBox_Rotator->setObjectName("PaintBox_Rotator");
    PaintBox_Rotator->resize(kRotatorSize, kRotatorSize);
    PaintBox_Rotator->setCursor(Qt::CrossCursor);
    PaintBox_Rotator->setToolTip(QStringLiteral("ドラッグで回転 (Shift: 15°ずつ)"));
    PaintBox_Rotator->hide();
}

void CardPage::bindHandlers()
{
    PaintBox_Card->OnPaint = [this](QPainter& p, const QRect& r) { PaintBox_CardPaint(p, r); };
    PaintBox_Card->OnMouseDown = [this](TMouseButton b, TShiftState s, int x, int y) {
        PaintBox_CardMouseDown(b, s, x, y);
    };
    PaintBox_Card->OnMouseMove = [this](TShiftState s, int x, int y) {
        PaintBox_CardMouseMove(s, x, y);
    };
    PaintBox_Card->OnMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) {
        PaintBox_CardMouseUp(b, s, x, y);
    };
    PaintBox_Card->OnClick = [this] { PaintBox_CardClick(); };
    PaintBox_Card->OnDblClick = [this] { PaintBox_CardDblClick(); };

    PaintBox_Resizer->OnPaint = [this](QPainter& p, const QRect& r) {
        PaintBox_ResizerPaint(p, r);
    };
    PaintBox_Resizer->OnMouseDown = [this](TMouseButton b, TShiftState s, int x, int y) {
        PaintBox_ResizerMouseDown(b, s, x, y);
    };
    PaintBox_Resizer->OnMouseMove = [this](TShiftState s, int x, int y) {
        PaintBox_ResizerMouseMove(s, x, y);
    };
    PaintBox_Resizer->OnMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) {
        PaintBox_ResizerMouseUp(b, s, x, y);
    };
    PaintBox_Resizer->OnClick = [this] { PaintBox_ResizerClick(); };
    PaintBox_Rotator->OnPaint = [this](QPainter& p, const QRect&) { PaintBox_RotatorPaint(p); };
    PaintBox_Rotator->OnMouseDown = [this](TMouseButton b, TShiftState s, int x, int y) {
        PaintBox_RotatorMouseDown(b, s, x, y);
    };
    PaintBox_Rotator->OnMouseMove = [this](TShiftState s, int x, int y) {
        PaintBox_RotatorMouseMove(s, x, y);
    };
    PaintBox_Rotator->OnMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) {
        PaintBox_RotatorMouseUp(b, s, x, y);
    };
    PaintBox_Resizer->OnDblClick = [this] { PaintBox_ResizerDblClick(); };

    // Every wheel notch over the card zooms, through the window's commands.
    TWheelHandlers cardWheel;
    cardWheel.OnMouseWheelUp = [this](TShiftState, QPoint, bool& handled) {
        commands_.zoomUp->trigger();
        handled = true;
    };
    cardWheel.OnMouseWheelDown = [this](TShiftState, QPoint, bool& handled) {
        commands_.zoomDown->trigger();
        handled = true;
    };
    PaintBox_Card->Wheel = cardWheel;
    PaintBox_Resizer->Wheel = cardWheel;

    // A press around the card clears the selection.
    Panel_Card->OnMouseDown = [this](TMouseButton, TShiftState, int, int) {
        document_.Select(nullptr);
    };
    // The scroll box's presses and wheel come through its viewport, its content
    // and its scroll bars (see scrollBoxEvent).
    for (QWidget* view :
         {static_cast<QWidget*>(PaintBox_Card), static_cast<QWidget*>(PaintBox_Resizer),
          static_cast<QWidget*>(Panel_Card)})
        view->installEventFilter(this);
    ScrollBox1->viewport()->installEventFilter(this);
    ScrollBox1->widget()->installEventFilter(this);
    ScrollBox1->horizontalScrollBar()->installEventFilter(this);
    ScrollBox1->verticalScrollBar()->installEventFilter(this);

    connect(&document_, &CardDocument::selectionChanged, this,
            ReportingErrors([this] { followSelection(); }));
    connect(&document_, &CardDocument::itemChanged, this,
            [this](TMyCardItem* item) { RunReportingErrors([&] { itemChanged(item); }); });
    connect(&document_, &CardDocument::cardChanged, PaintBox_Card, qOverload<>(&QWidget::update));
    // A card of another size (opened, set, undone) gets a view of its shape.
    connect(&document_, &CardDocument::cardChanged, this, ReportingErrors([this] {
        if (!(laidOut_ == document_.Front().Extent()))
            SetZoom(zoomStep_);
    }));

    propertyDelay_.setSingleShot(true);
    connect(&propertyDelay_, &QTimer::timeout, this,
            ReportingErrors([this] { openSelectedProperties(); }));
}

bool CardPage::eventFilter(QObject* watched, QEvent* event)
{
    // Items added from the card's menu go where it opened.
    if (event->type() == QEvent::ContextMenu) {
        SetAddPoint(static_cast<QContextMenuEvent*>(event)->globalPos());
        return false;
    }
    const bool area = watched == ScrollBox1->viewport() || watched == ScrollBox1->widget();
    if (area || watched == ScrollBox1->horizontalScrollBar() ||
        watched == ScrollBox1->verticalScrollBar())
        return scrollBoxEvent(event, area);
    return QWidget::eventFilter(watched, event);
}

// clientArea: the press fell on the box itself, not on one of its scroll bars.
bool CardPage::scrollBoxEvent(QEvent* event, bool clientArea)
{
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        RunReportingErrors([&] {
            PaintBox_Card->Wheel.Dispatch(scrollBoxNotches_,
                                          ShiftStateOf(wheel->modifiers(), wheel->buttons()),
                                          wheel->angleDelta().y(), wheel->position().toPoint());
        });
        // The wheel never scrolls the card page.
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress && clientArea)
        RunReportingErrors([this] { document_.Select(nullptr); });
    return false;
}

// ---- The document's reports -------------------------------------------------------------

void CardPage::followSelection()
{
    if (TMyCardItem* item = document_.Selected()) {
        ShowFrameAt(FrameRectOf(*item));
        framed_ = item->Placement();
    } else {
        HideFrame();
    }
    // Several selected items are outlined on the view itself.
    PaintBox_Card->update();
}

void CardPage::itemChanged(TMyCardItem* item)
{
    if (dragRepaintArea_ && item == document_.Selected()) {
        PaintBox_Card->update(*dragRepaintArea_ | itemViewArea(*item));
        return;
    }
    // A command moved, resized or turned the selected item: the frame follows.
    if (item == document_.Selected() && dragMode_ == dmNone && framed_ != item->Placement())
        followSelection();
    PaintBox_Card->update();
}

// ---- Zoom -----------------------------------------------------------------------------

int CardPage::dpiX() const
{
    return dpiX_ > 0 ? dpiX_ : logicalDpiX();
}

int CardPage::dpiY() const
{
    return dpiY_ > 0 ? dpiY_ : logicalDpiY();
}

void CardPage::SetZoom(int step)
{
    step = std::clamp(step, kMinZoomStep, kMaxZoomStep);
    zoomStep_ = step;
    laidOut_ = document_.Front().Extent();
    const double s = std::pow(2.0, step / 10.0);
    const int w = MmToPixels(s * cardWidthMm(), dpiX());
    const int h = MmToPixels(s * cardHeightMm(), dpiY());
    Panel1->SetClientSize(w + 4, h + 4);
    Panel_Card->SetClientSize(w, h);
    // The scroll box's content reaches 8 pixels past Panel1 on every side.
    ScrollBox1->widget()->setMinimumSize(Panel1->geometry().right() + 1 + 8,
                                         Panel1->geometry().bottom() + 1 + 8);

    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    emit statusText(QStringLiteral("Zoom: %1 %, (%2)")
                        .arg(locale.toString(s * 100, 'f', 1), QString::number(step)));
    followSelection();
}

void CardPage::ZoomBy(int steps)
{
    SetZoom(zoomStep_ + steps);
}

void CardPage::ZoomToFit()
{
    // The scroll box's content keeps 8 pixels around Panel1 and its 2-pixel bevel.
    const QSize room = ScrollBox1->viewport()->size() - QSize(2 * 8 + 4, 2 * 8 + 4);
    int step = kMaxZoomStep;
    while (step > kMinZoomStep) {
        const double s = std::pow(2.0, step / 10.0);
        if (MmToPixels(s * cardWidthMm(), dpiX()) <= room.width() &&
            MmToPixels(s * cardHeightMm(), dpiY()) <= room.height())
            break;
        --step;
    }
    SetZoom(step);
}

void CardPage::ZoomTrueSize()
{
    SetZoom(0);
}

void CardPage::SetShowGrid(bool show)
{
    showGrid_ = show;
    PaintBox_Card->update();
}

void CardPage::SetSnapping(bool on)
{
    snapping_ = on;
}

// ---- Coordinates ------------------------------------------------------------------------

namespace {

TPoint ViewToCardPoint(int x, int y, int cw, int ch, const TMyCard& card)
{
    return {RoundHalfEven(static_cast<double>(int64_t{x} * card.Width()) / cw),
            RoundHalfEven(static_cast<double>(int64_t{y} * card.Height()) / ch)};
}

} // namespace

TPoint CardPage::viewToCard(QPoint view) const
{
    return ViewToCardPoint(view.x(), view.y(), PaintBox_Card->width(), PaintBox_Card->height(),
                           document_.Front());
}

TRect CardPage::ViewToCardRect(const TRect& r) const
{
    const int cw = PaintBox_Card->width();
    const int ch = PaintBox_Card->height();
    const TPoint topLeft = ViewToCardPoint(r.Left, r.Top, cw, ch, document_.Front());
    const TPoint bottomRight = ViewToCardPoint(r.Right, r.Bottom, cw, ch, document_.Front());
    return {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

TRect CardPage::CardToViewRect(const TRect& r) const
{
    const double cw = PaintBox_Card->width();
    const double ch = PaintBox_Card->height();
    return {RoundHalfEven(cw * (r.Left / static_cast<double>(cardWidth()))),
            RoundHalfEven(ch * (r.Top / static_cast<double>(cardHeight()))),
            RoundHalfEven(cw * (r.Right / static_cast<double>(cardWidth()))),
            RoundHalfEven(ch * (r.Bottom / static_cast<double>(cardHeight())))};
}

TRect CardPage::FrameRectOf(const TMyCardItem& item) const
{
    return Grown(outlineViewRect(item), FrameMargin(item));
}

TRect CardPage::outlineViewRect(const TMyCardItem& item) const
{
    const int cw = PaintBox_Card->width();
    const int ch = PaintBox_Card->height();
    const TRect r = TurnedBounds(item);
    return {cw * r.Left / cardWidth(), ch * r.Top / cardHeight(), cw * r.Right / cardWidth() + 1,
            ch * r.Bottom / cardHeight() + 1};
}

// ---- Selection and the frame ----------------------------------------------------------

void CardPage::ShowFrameAt(const TRect& r)
{
    PaintBox_Resizer->setGeometry(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
    PaintBox_Resizer->raise();
    PaintBox_Resizer->show();
    placeRotator();
}

void CardPage::HideFrame()
{
    PaintBox_Resizer->hide();
    PaintBox_Rotator->hide();
}

void CardPage::RepaintFrame()
{
    PaintBox_Resizer->update();
}

void CardPage::SelectNewItem(TMyCardItem* item)
{
    document_.Select(item);
    // The new item's frame is placed by its rounded bounds.
    ShowFrameAt(Grown(CardToViewRect(TurnedBounds(*item)), FrameMargin(*item)));
    framed_ = item->Placement();
}

void CardPage::AddPictureAt(const QString& fileName, QPoint view)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError("ファイルを開けません: " + fileName.toStdString() + " (" +
                            file.errorString().toStdString() + ")");
    // Read first: a file no reader understands adds nothing.
    TPicture picture;
    picture.LoadFromBytes(file.readAll(), '.' + QFileInfo(fileName).suffix().toStdString());
    const TRect at = ViewToCardRect({view.x(), view.y(), view.x(), view.y()});
    TMyCardImage* image = AddNewImage(document_.Card());
    image->Picture.Assign(picture);
    image->FitFrameToPicture();
    PlaceNewItem(*image, {at.Left, at.Top});
    SelectNewItem(image);
    document_.ItemAdded(image, QStringLiteral("イメージの追加"));
}

void CardPage::SelectItem(TMyCardItem* item)
{
    if (item)
        document_.Select(item);
}

void CardPage::SelectAll()
{
    document_.SetSelection(CardOrder(document_.Card()));
}

void CardPage::ToggleSelected(TMyCardItem* item)
{
    if (!item)
        return;
    std::vector<TMyCardItem*> items = document_.Selection();
    if (const auto it = std::find(items.begin(), items.end(), item); it != items.end())
        items.erase(it);
    else
        items.push_back(item);
    document_.SetSelection(items);
}

// ---- Snapping ------------------------------------------------------------------------

// The lines a drag of the selection is pulled to: the unselected items' and the
// card's, within a few screen pixels at the present zoom.
SnapTargets CardPage::snapTargets() const
{
    SnapTargets targets;
    targets.Card = document_.Front().Extent();
    for (int i = 0; i < document_.Card().Count(); ++i)
        if (TMyCardItem* item = document_.Card().ItemAt(i); !document_.IsSelected(item))
            targets.Others.push_back(TurnedBounds(*item));
    targets.Tolerance =
        kSnapPixels * cardWidth() / std::max(1, static_cast<int>(PaintBox_Card->width()));
    return targets;
}

namespace {

// The view strip a guide line is drawn in.
QRect GuideArea(const SnapGuide& guide, int cw, int ch, const TMyCard& card)
{
    if (guide.Dir == SnapGuide::Vertical) {
        const int x = static_cast<int>(int64_t{guide.Position} * cw / card.Width());
        return {x - 1, 0, 3, ch};
    }
    const int y = static_cast<int>(int64_t{guide.Position} * ch / card.Height());
    return {0, y - 1, cw, 3};
}

} // namespace

void CardPage::setGuides(std::vector<SnapGuide> guides)
{
    if (guides == guides_)
        return;
    const int cw = PaintBox_Card->width();
    const int ch = PaintBox_Card->height();
    for (const SnapGuide& g : guides_)
        PaintBox_Card->update(GuideArea(g, cw, ch, document_.Front()));
    guides_ = std::move(guides);
    for (const SnapGuide& g : guides_)
        PaintBox_Card->update(GuideArea(g, cw, ch, document_.Front()));
}

// ---- Card view mouse ----------------------------------------------------------------------

namespace {

// The top-most item of the card under a card point, or nullptr.
TMyCardItem* TopItemAt(const TMyCard& card, const TPoint& p)
{
    for (int i = card.Count() - 1; i >= 0; --i)
        if (TMyCardItem* item = card.ItemAt(i); OutlineContains(item->Placement(), p))
            return item;
    return nullptr;
}

} // namespace

// A press on an item waits for the click, or drags several selected items; a press
// beside every item starts a rubber band and, without Shift or Ctrl, deselects.
void CardPage::PaintBox_CardMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    pressShift_ = shift;
    pressPoint_ = {x, y};
    band_.reset();
    groupDrag_.reset();
    const bool adding = shift & (ssShift | ssCtrl);
    TMyCardItem* item = TopItemAt(document_.Card(), viewToCard(pressPoint_));
    if (!item && document_.Card().Count() > 0 && !adding)
        document_.Select(nullptr);
    if (button != mbLeft || (shift & ssDouble))
        return;
    if (!item) {
        band_ = QRect(pressPoint_, pressPoint_);
        return;
    }
    if (!adding && document_.Selection().size() > 1 && document_.IsSelected(item)) {
        groupDrag_ = GroupDrag{document_.Selection(), PlacementsOf(document_.Selection())};
        document_.BeginDrag(true);
    }
}

void CardPage::PaintBox_CardMouseMove(TShiftState shift, int x, int y)
{
    if (!(shift & ssLeft)) {
        // A release outside the window ends the drag here.
        endViewDrag();
        return;
    }
    if (band_) {
        const QRect old = band_->adjusted(-1, -1, 1, 1);
        band_ = QRect(pressPoint_, QPoint(x, y)).normalized();
        PaintBox_Card->update(old | band_->adjusted(-1, -1, 1, 1));
    } else if (groupDrag_) {
        moveSelectedTo({x, y}, snapping_ && !((shift | KeyboardShiftState()) & ssAlt));
    }
}

// The items of the drag keep their places among themselves; their common bounds
// follow the pointer, snapped, and stay on the card.
void CardPage::moveSelectedTo(QPoint view, bool snap)
{
    GroupDrag& drag = *groupDrag_;
    const TPoint from = viewToCard(pressPoint_);
    const TPoint to = viewToCard(view);
    TRect bounds = TurnedBounds(drag.start.front());
    for (const TItemPlacement& p : drag.start) {
        const TRect r = TurnedBounds(p);
        bounds = {std::min(bounds.Left, r.Left), std::min(bounds.Top, r.Top),
                  std::max(bounds.Right, r.Right), std::max(bounds.Bottom, r.Bottom)};
    }
    int32_t dx = to.X - from.X;
    int32_t dy = to.Y - from.Y;
    std::vector<SnapGuide> guides;
    if (snap) {
        SnapResult snapped = SnapMove(Offset(bounds, dx, dy), snapTargets());
        dx += snapped.Dx;
        dy += snapped.Dy;
        guides = std::move(snapped.Guides);
    }
    dx = std::clamp(dx, std::min(0, -bounds.Left), std::max(0, cardWidth() - bounds.Right));
    dy = std::clamp(dy, std::min(0, -bounds.Top), std::max(0, cardHeight() - bounds.Bottom));
    for (size_t i = 0; i < drag.items.size(); ++i)
        if (document_.Card().IndexOf(drag.items[i]) >= 0)
            drag.items[i]->SetBoundsRect(Offset(drag.start[i].Bounds, dx, dy));
    drag.moved = drag.moved || dx != 0 || dy != 0;
    setGuides(std::move(guides));
    PaintBox_Card->update();
}

void CardPage::PaintBox_CardMouseUp(TMouseButton button, TShiftState, int, int)
{
    if (button != mbLeft)
        return;
    if (band_ && (band_->width() >= kBandPixels || band_->height() >= kBandPixels)) {
        const QRect b = *band_;
        const TRect area = ViewToCardRect({b.left(), b.top(), b.right() + 1, b.bottom() + 1});
        std::vector<TMyCardItem*> items;
        if (pressShift_ & (ssShift | ssCtrl))
            items = document_.Selection();
        for (TMyCardItem* item : CardOrder(document_.Card()))
            if (Touches(TurnedBounds(*item), area))
                items.push_back(item);
        document_.SetSelection(items);
    }
    endViewDrag();
}

void CardPage::endViewDrag()
{
    if (band_) {
        PaintBox_Card->update(band_->adjusted(-1, -1, 1, 1));
        band_.reset();
    }
    if (groupDrag_) {
        groupDrag_.reset();
        document_.EndDrag();
        setGuides({});
    }
}

// The click handlers take the pointer position of the release that made the click.
// With Shift or Ctrl the item joins or leaves the selection.
void CardPage::PaintBox_CardClick()
{
    const bool banded = band_ && (band_->width() >= kBandPixels || band_->height() >= kBandPixels);
    if (banded || (groupDrag_ && groupDrag_->moved))
        return;
    const TPoint p = viewToCard(PaintBox_Card->LastMousePos());
    emit statusText(QString());
    TMyCardItem* item = TopItemAt(document_.Card(), p);
    if (pressShift_ & (ssShift | ssCtrl)) {
        ToggleSelected(item);
        return;
    }
    if (item) {
        SelectItem(item);
        emit statusText(QString::fromLatin1(item->ClassName()));
    }
}

// A double click on an item opens its properties (see PaintBox_ResizerDblClick).
void CardPage::PaintBox_CardDblClick()
{
    emit statusText(QString());
    if (TMyCardItem* item =
            TopItemAt(document_.Card(), viewToCard(PaintBox_Card->LastMousePos()))) {
        document_.Select(item);
        propertyDelay_.start(kDoubleClickWaitMs);
    }
}

// ---- The selection frame ----------------------------------------------------------------

// The dashed outline inverts what lies beneath it (pen mode not-xor). The frame is
// a transparent child of Panel_Card: Qt paints the card view under the frame's
// area into the same backing store first, so the raster operation of the frame's
// paint reads the card's pixels there.
void CardPage::PaintBox_ResizerPaint(QPainter& painter, const QRect&)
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
    const TMyCardItem* selected = document_.Selected();
    const auto* label = dynamic_cast<const TMyCardLabel*>(selected);
    if (label && !label->TextFits()) {
        canvas.Pen.Color = clRed;
        canvas.Pen.Mode = pmCopy;
    }
    if (selected && !Resizable(*selected)) {
        // A turned item: its outline, with handles at its corners and edges.
        std::vector<TPoint> outline;
        for (int i = 0; i < 4; ++i) {
            const QPoint p = turnedHandlePoint(i);
            outline.push_back({p.x(), p.y()});
        }
        canvas.Polygon(outline);
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        for (int i = 0; i < int(std::size(kTurnedHandles)); ++i) {
            const QPoint p = turnedHandlePoint(i);
            painter.drawRect(p.x() - kHandleSize / 2, p.y() - kHandleSize / 2, kHandleSize - 1,
                             kHandleSize - 1);
        }
        painter.restore();
        return;
    }
    canvas.Rectangle(1, 1, PaintBox_Resizer->width(), PaintBox_Resizer->height());

    // The handles: squares at the corners and the middle of each side, inside the
    // bands that resize from there.
    const int w = PaintBox_Resizer->width();
    const int h = PaintBox_Resizer->height();
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    for (const int x : {0, (w - kHandleSize) / 2, w - kHandleSize})
        for (const int y : {0, (h - kHandleSize) / 2, h - kHandleSize})
            if (x != (w - kHandleSize) / 2 || y != (h - kHandleSize) / 2)
                painter.drawRect(x, y, kHandleSize - 1, kHandleSize - 1);
    painter.restore();
}

void CardPage::PaintBox_ResizerMouseDown(TMouseButton button, TShiftState, int x, int y)
{
    if (button != mbLeft)
        return;
    const QPoint screen = PaintBox_Resizer->mapToGlobal(QPoint(x, y));
    DragStartPoint = {screen.x(), screen.y()};
    const QRect g = PaintBox_Resizer->geometry();
    DragStartRect = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    const TMyCardItem* selected = document_.Selected();
    dragMode_ = selected && !Resizable(*selected) ? turnedHandleAt(QPoint(x, y))
                                                  : PressMode(BandsAt(x, y, g.width(), g.height()));
    if (selected)
        turnStart_ = selected->Placement();
    if (dragMode_ == dmMove)
        PaintBox_Resizer->setCursor(Qt::SizeAllCursor);
    // Out of the way while the item moves; it comes back at the release.
    PaintBox_Rotator->hide();
    document_.BeginDrag(dragMode_ == dmMove);
}

void CardPage::PaintBox_ResizerMouseMove(TShiftState shift, int x, int y)
{
    if (!(shift & ssLeft)) {
        // A release outside the window ends the drag here.
        document_.EndDrag();
        dragMode_ = dmNone;
        const TMyCardItem* selected = document_.Selected();
        PaintBox_Resizer->setCursor(selected && !Resizable(*selected)
                                        ? Qt::ArrowCursor
                                        : HoverCursor(BandsAt(x, y, PaintBox_Resizer->width(),
                                                              PaintBox_Resizer->height())));
        return;
    }
    const TDragMode mode = dragMode_;
    PaintBox_Resizer->setCursor(DragCursor(mode));
    if (mode == dmNone)
        return;
    const QPoint screen = PaintBox_Resizer->mapToGlobal(QPoint(x, y));
    TRect r =
        DraggedRect(mode, DragStartRect, screen.x() - DragStartPoint.X,
                    screen.y() - DragStartPoint.Y, PaintBox_Card->width(), PaintBox_Card->height());
    TMyCardItem* selected = document_.Selected();
    if (!selected)
        return;
    // Alt is read from the keyboard itself: it places the item where the pointer puts it.
    const bool snapping = snapping_ && !(KeyboardShiftState() & ssAlt);
    const bool proportional = (shift & ssShift) && IsCorner(mode);
    if (mode != dmMove && !Resizable(*selected)) {
        resizeTurned(*selected, screen, snapping && !proportional, proportional);
        return;
    }

    if (proportional)
        r = KeptProportions(mode, DragStartRect, r);
    const bool snap = snapping && !proportional;
    // The frame is one pixel larger right and below than the item, and reaches
    // past a turned item's outline.
    r = Grown(r, -FrameMargin(*selected));
    const TRect converted = ViewToCardRect({r.Left, r.Top, r.Right - 1, r.Bottom - 1});
    const TRect old = selected->BoundsRect();
    TRect c;
    std::vector<SnapGuide> guides;
    if (mode == dmMove) {
        // The frame is over the turned outline: that is what moves and snaps.
        const TRect outline = TurnedBounds(*selected);
        TRect moved = {converted.Left, converted.Top, converted.Left + outline.Width(),
                       converted.Top + outline.Height()};
        if (snap) {
            SnapResult snapped = SnapMove(moved, snapTargets());
            moved = Offset(moved, snapped.Dx, snapped.Dy);
            guides = std::move(snapped.Guides);
        }
        c = Offset(old, moved.Left - outline.Left, moved.Top - outline.Top);
    } else {
        const int edges = DraggedEdges(mode);
        c = {edges & SnapLeft ? converted.Left : old.Left,
             edges & SnapTop ? converted.Top : old.Top,
             edges & SnapRight ? converted.Right : old.Right,
             edges & SnapBottom ? converted.Bottom : old.Bottom};
        if (snap) {
            SnapResizeResult snapped = SnapResize(c, edges, snapTargets());
            c = snapped.Rect;
            guides = std::move(snapped.Guides);
        }
    }
    c = selected->AdjustedBounds(c);
    if (c.Left < c.Right && c.Top < c.Bottom && !(c == old)) {
        // Only the item's old and new areas need repainting, not the whole view.
        dragRepaintArea_ = itemViewArea(*selected);
        selected->SetBoundsRect(c);
        dragRepaintArea_.reset();
    }
    setGuides(std::move(guides));
    TRect frame = CardToViewRect(TurnedBounds(*selected));
    ++frame.Right;
    ++frame.Bottom;
    frame = Grown(frame, FrameMargin(*selected));
    PaintBox_Resizer->setGeometry(frame.Left, frame.Top, std::max(0, frame.Width()),
                                  std::max(0, frame.Height()));
}

void CardPage::PaintBox_ResizerMouseUp(TMouseButton, TShiftState, int, int)
{
    setGuides({});
    document_.EndDrag();
    dragMode_ = dmNone;
    PaintBox_Resizer->setCursor(Qt::ArrowCursor);
    placeRotator();
}

// Shift+click or Ctrl+click on the frame adds the top item under the pointer to
// the selection, or takes it out when it is the selected one.
void CardPage::PaintBox_ResizerClick()
{
    if (!(KeyboardShiftState() & (ssShift | ssCtrl)) || !PaintBox_Resizer->isVisible())
        return;
    const QPoint pos = PaintBox_Card->mapFromGlobal(
        PaintBox_Resizer->mapToGlobal(PaintBox_Resizer->LastMousePos()));
    ToggleSelected(TopItemAt(document_.Card(), viewToCard(pos)));
}

// The property dialog opens a moment after the double click, once the click's
// release and whatever else is pending have been handled; it edits what is
// selected then. Another double click meanwhile restarts the wait.
void CardPage::PaintBox_ResizerDblClick()
{
    document_.EndDrag();
    dragMode_ = dmNone;
    PaintBox_Resizer->setCursor(Qt::ArrowCursor);
    propertyDelay_.start(kDoubleClickWaitMs);
}

void CardPage::openSelectedProperties()
{
    TMyCardItem* selected = document_.Selected();
    if (dynamic_cast<TMyCardLabel*>(selected))
        commands_.editLabel->trigger();
    else if (dynamic_cast<TMyCardImage*>(selected))
        commands_.editPicture->trigger();
    else if (dynamic_cast<TMyCardShape*>(selected))
        commands_.editShape->trigger();
    else if (dynamic_cast<TMyCardQrCode*>(selected))
        commands_.editQrCode->trigger();
}

// ---- Resizing a turned item ------------------------------------------------------------

QPoint CardPage::turnedHandlePoint(int index) const
{
    const TItemPlacement placement = document_.Selected()->Placement();
    const TurnedHandle& h = kTurnedHandles[index];
    const TCardPointF p =
        FromFrame(placement, {h.x * placement.Bounds.Width(), h.y * placement.Bounds.Height()});
    const QPoint origin = PaintBox_Resizer->pos();
    return {static_cast<int>(std::lround(p.X * PaintBox_Card->width() / cardWidth())) - origin.x(),
            static_cast<int>(std::lround(p.Y * PaintBox_Card->height() / cardHeight())) -
                origin.y()};
}

TDragMode CardPage::turnedHandleAt(QPoint framePoint) const
{
    for (int i = 0; i < int(std::size(kTurnedHandles)); ++i) {
        const QPoint d = turnedHandlePoint(i) - framePoint;
        if (std::abs(d.x()) < kHandleBand && std::abs(d.y()) < kHandleBand)
            return kTurnedHandles[i].mode;
    }
    return dmMove;
}

// The handle goes where the pointer has moved it since the press, and the dragged
// edges follow it along the item's own turned axes; the opposite ones stay where
// they lie on the card.
void CardPage::resizeTurned(TMyCardItem& item, QPoint screen, bool snap, bool keepProportions)
{
    const TRect& frame = turnStart_.Bounds;
    const TurnedHandle& h = TurnedHandleOf(dragMode_);
    const TCardPointF pressed = FromFrame(turnStart_, {h.x * frame.Width(), h.y * frame.Height()});
    const TCardPointF handle{pressed.X + double(screen.x() - DragStartPoint.X) * cardWidth() /
                                             std::max(1, PaintBox_Card->width()),
                             pressed.Y + double(screen.y() - DragStartPoint.Y) * cardHeight() /
                                             std::max(1, PaintBox_Card->height())};
    const int32_t least = kMinDragSize * cardWidth() / std::max(1, PaintBox_Card->width());
    const int edges = FrameEdges(DraggedEdges(dragMode_));
    TItemPlacement placed;
    std::vector<SnapGuide> guides;
    if (snap) {
        SnapTurnedResult snapped =
            SnapResizeAlongTurn(turnStart_, edges, handle, least, snapTargets());
        placed = snapped.Placement;
        guides = std::move(snapped.Guides);
    } else {
        placed = ResizedAlongTurn(turnStart_, edges, ToFrame(turnStart_, handle), least,
                                  keepProportions);
    }
    // Items of a fixed shape keep it, about the same centre.
    placed.Bounds = FrameCentredAt(item.AdjustedBounds(placed.Bounds), FrameCentre(placed.Bounds));
    item.SetPlacement(placed);
    setGuides(std::move(guides));
    ShowFrameAt(FrameRectOf(item));
    PaintBox_Rotator->hide();
}

// ---- The turning handle ----------------------------------------------------------------

QPointF CardPage::selectedCentre() const
{
    const TCardPointF c = FrameCentre(document_.Selected()->BoundsRect());
    return {c.X * PaintBox_Card->width() / cardWidth(),
            c.Y * PaintBox_Card->height() / cardHeight()};
}

void CardPage::placeRotator()
{
    if (turning_)
        return; // stays under the pointer until the release
    const TMyCardItem* item = document_.Selected();
    if (!item || !PaintBox_Resizer->isVisible()) {
        PaintBox_Rotator->hide();
        return;
    }
    // Along the item's own up direction from its centre, past its top edge.
    const double angle = item->Rotation() * std::numbers::pi / 1800.0;
    const QPointF up(std::sin(angle), -std::cos(angle));
    const double reach =
        std::abs(item->Height()) / 2.0 * PaintBox_Card->height() / cardHeight() + kRotatorGap;
    const QPointF centre = selectedCentre();
    QPointF at = centre + up * reach;
    if (!QRectF(Panel_Card->rect()).contains(at))
        at = centre - up * reach;
    PaintBox_Rotator->move(static_cast<int>(std::lround(at.x())) - kRotatorSize / 2,
                           static_cast<int>(std::lround(at.y())) - kRotatorSize / 2);
    PaintBox_Rotator->raise();
    PaintBox_Rotator->show();
}

void CardPage::PaintBox_RotatorPaint(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 90, 200), 1.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(1, 1, kRotatorSize - 2, kRotatorSize - 2));
}

void CardPage::PaintBox_RotatorMouseDown(TMouseButton button, TShiftState, int, int)
{
    if (button != mbLeft || !document_.Selected())
        return;
    turning_ = true;
    document_.BeginDrag(QStringLiteral("回転"));
}

// The item turns to face the pointer from its centre: straight above is 0 degrees.
void CardPage::PaintBox_RotatorMouseMove(TShiftState shift, int x, int y)
{
    TMyCardItem* item = document_.Selected();
    if (!turning_ || !item || !(shift & ssLeft))
        return;
    const QPointF d = QPointF(PaintBox_Rotator->mapTo(Panel_Card, QPoint(x, y))) - selectedCentre();
    if (d.isNull())
        return;
    int64_t tenths = std::lround(std::atan2(d.x(), -d.y()) * 1800.0 / std::numbers::pi);
    if (shift & ssShift)
        tenths = (tenths + (tenths >= 0 ? kTurnSnap / 2 : -kTurnSnap / 2)) / kTurnSnap * kTurnSnap;
    item->SetRotation(tenths);
}

void CardPage::PaintBox_RotatorMouseUp(TMouseButton, TShiftState, int, int)
{
    turning_ = false;
    document_.EndDrag();
    placeRotator();
}

// ---- Keys of the card page --------------------------------------------------------------

bool CardPage::KeyPress(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    switch (key.key()) {
    case Qt::Key_Delete:
        if (modifiers != Qt::NoModifier || document_.Selection().empty())
            return false;
        commands_.deleteItem->trigger();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (modifiers & ~Qt::ShiftModifier)
            return false;
        document_.SelectNext(key.key() == Qt::Key_Tab && modifiers == Qt::NoModifier);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if ((modifiers != Qt::NoModifier && modifiers != Qt::AltModifier) ||
            document_.Selection().empty())
            return false;
        const int dx = key.key() == Qt::Key_Left ? -1 : key.key() == Qt::Key_Right ? 1 : 0;
        const int dy = key.key() == Qt::Key_Up ? -1 : key.key() == Qt::Key_Down ? 1 : 0;
        document_.Nudge(dx, dy, modifiers == Qt::NoModifier);
        return true;
    }
    case Qt::Key_Escape:
        if (modifiers != Qt::NoModifier || document_.Selection().empty())
            return false;
        document_.Select(nullptr);
        return true;
    default:
        return false;
    }
}

// ---- The view ---------------------------------------------------------------------------

void CardPage::PaintBox_CardPaint(QPainter& painter, const QRect&)
{
    painter.save();
    {
        PainterDevice dc(painter, DeviceCapsOf(*PaintBox_Card));
        document_.Card().PaintView(&dc, PaintBox_Card->width(), PaintBox_Card->height());
    }
    painter.restore();
    paintOverlay(painter);
}

// What only the screen shows over the card: the grid, the outlines of several
// selected items, the snap guides and the rubber band.
void CardPage::paintOverlay(QPainter& painter) const
{
    const int cw = PaintBox_Card->width();
    const int ch = PaintBox_Card->height();
    if (showGrid_) {
        // Every millimetre while the dots stay apart, else every 5 or 10.
        int pitch = 1;
        while (pitch < 10 && cw * pitch / cardWidthMm() < 6)
            pitch = pitch == 1 ? 5 : 10;
        // Thousands of dots on every repaint of a drag: handed over in one call.
        QList<QPoint> dots;
        for (int x = 0; x <= cardWidthMm(); x += pitch)
            for (int y = 0; y <= cardHeightMm(); y += pitch)
                dots.append(QPoint(int(x * cw / cardWidthMm()), int(y * ch / cardHeightMm())));
        painter.setPen(QPen(QColor(160, 160, 160), 1));
        painter.drawPoints(dots.constData(), static_cast<int>(dots.size()));
    }
    if (document_.Selection().size() > 1) {
        // Just outside the item, white under blue dashes: seen on any colour.
        painter.setBrush(Qt::NoBrush);
        for (const TMyCardItem* item : document_.Selection()) {
            const TRect f = outlineViewRect(*item);
            const QRect outline(f.Left - 1, f.Top - 1, f.Width() + 1, f.Height() + 1);
            painter.setPen(QPen(Qt::white, 1));
            painter.drawRect(outline);
            painter.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
            painter.drawRect(outline);
        }
    }
    painter.setPen(QPen(QColor(220, 0, 160), 1));
    for (const SnapGuide& g : guides_) {
        const QRect a = GuideArea(g, cw, ch, document_.Front());
        if (g.Dir == SnapGuide::Vertical)
            painter.drawLine(a.left() + 1, 0, a.left() + 1, ch);
        else
            painter.drawLine(0, a.top() + 1, cw, a.top() + 1);
    }
    if (band_) {
        painter.setPen(QPen(QColor(0, 90, 200), 1, Qt::DotLine));
        painter.setBrush(QColor(0, 90, 200, 40));
        painter.drawRect(band_->adjusted(0, 0, -1, -1));
    }
}

// The item's rectangle in view pixels, grown to what its drawing reaches beyond
// it: a label's text may run past its edges and a wide pen reaches outside. The
// extent is measured by recording the item alone under the view's mapping; a
// picture always stays inside its rectangle and is not recorded.
QRect CardPage::itemViewArea(TMyCardItem& item) const
{
    const int cw = PaintBox_Card->width();
    const int ch = PaintBox_Card->height();
    const TRect r = CardToViewRect(TurnedBounds(item));
    QRect area(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
    if (!dynamic_cast<const TMyCardImage*>(&item)) {
        const DeviceCaps caps = DeviceCapsOf(*PaintBox_Card);
        auto recorder = CreateEnhMetaFile(&caps, {}, TRect{});
        SetMapMode(recorder.get(), MM_ANISOTROPIC);
        SetWindowExtEx(recorder.get(), cardWidth(), cardHeight());
        SetViewportExtEx(recorder.get(), cw, ch);
        TCanvas canvas;
        DrawItemOnCard(recorder.get(), canvas, item);
        const TRect b = CloseEnhMetaFile(*recorder).bounds();
        if (b.Right >= b.Left && b.Bottom >= b.Top)
            area |= QRect(QPoint(b.Left, b.Top), QPoint(b.Right, b.Bottom));
    }
    // Antialiased edges spill into the neighbouring pixels.
    constexpr int kSpill = 2;
    return area.adjusted(-kSpill, -kSpill, kSpill, kSpill);
}

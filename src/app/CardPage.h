#pragma once

#include "app/PaintBox.h"
#include "card/CardAlignment.h"
#include "card/CardClipboard.h"
#include "card/CardDocument.h"
#include "card/CardSnapping.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class QAction;
class QKeyEvent;
class QScrollArea;

// What a drag of the selection frame changes: the edge or corner it holds, or the
// whole item. The numbers are those of the drag modes the editor has always used.
enum class TDragMode : int
{
    dmNone = 0,
    dmTopLeft = 1,
    dmTop = 2,
    dmTopRight = 3,
    dmRight = 4,
    dmBottomRight = 5,
    dmBottom = 6,
    dmBottomLeft = 7,
    dmLeft = 8,
    dmMove = -1,
};

// The card page: the view of the card in its scroll box, the frame over the
// selection, dragging, zoom, the page's own keys and pictures dropped on the view.
// The selection belongs to the document; the frame follows its reports. A single
// selection gets the frame with its handles; several selected items each get an
// outline drawn over the card and are dragged by pressing on one of them.
class CardPage : public QWidget
{
    Q_OBJECT
public:
    // The window's commands the page's mouse and keys run, so that they behave as
    // the menus do.
    struct Commands
    {
        QAction* editLabel = nullptr;
        QAction* editPicture = nullptr;
        QAction* editShape = nullptr;
        QAction* editQrCode = nullptr;
        QAction* deleteItem = nullptr;
        QAction* zoomUp = nullptr;
        QAction* zoomDown = nullptr;
    };
    // dpiX and dpiY: the screen's pixels per inch; 0 reads the page's own.
    CardPage(CardDocument& document, Commands commands, int dpiX, int dpiY,
             QWidget* parent = nullptr);

    CardDocument& Document() const { return document_; }

    // ---- Controls (owned by Qt through their parents) --------------------------
    QScrollArea* ScrollBox1 = nullptr;
    TPanel* Panel1 = nullptr;
    TPanel* Panel_Card = nullptr;
    TPaintBox* PaintBox_Card = nullptr;
    TPaintBox* PaintBox_Resizer = nullptr;
    // The round handle above the selected item that turns it (Shift: by 15 degrees).
    TPaintBox* PaintBox_Rotator = nullptr;

    // ---- Zoom ----------------------------------------------------------------
    // The card view's size is 2^(step / 10) times the card's; clamped.
    void SetZoom(int step);
    int ZoomStep() const { return zoomStep_; }
    // One step larger or smaller; the selection stays.
    void ZoomBy(int steps);
    // The largest step at which the whole card fits the page.
    void ZoomToFit();
    // The card at its true size on a screen of the page's resolution.
    void ZoomTrueSize();

    // ---- Drawing aids --------------------------------------------------------------
    // Dots on the millimetre grid over the card view.
    void SetShowGrid(bool show);
    bool ShowGrid() const { return showGrid_; }
    // Off: a drag places items where the pointer puts them, as Alt does.
    void SetSnapping(bool on);
    bool Snapping() const { return snapping_; }
    // The lines the dragged item lies on now; empty when no drag is snapped.
    const std::vector<SnapGuide>& Guides() const { return guides_; }

    // ---- Coordinates and the frame ----------------------------------------------
    TRect ViewToCardRect(const TRect& r) const;
    TRect CardToViewRect(const TRect& r) const;
    // The frame's bounds over an item: its outline's bounds, truncated, one pixel
    // larger right and below; over a turned item grown all round by its handles'
    // reach.
    TRect FrameRectOf(const TMyCardItem& item) const;
    // Places the frame at r (Panel_Card coordinates), raises and shows it.
    void ShowFrameAt(const TRect& r);
    void HideFrame();
    // Repaints the frame and the card beneath it.
    void RepaintFrame();

    // ---- Selection through the document -------------------------------------------
    // A click on an item selects it.
    void SelectItem(TMyCardItem* item);
    // Selects a newly added item and lays the frame over its rounded bounds.
    void SelectNewItem(TMyCardItem* item);
    void SelectAll();
    // Shift or Ctrl with a click: the item joins the selection or leaves it.
    void ToggleSelected(TMyCardItem* item);

    // ---- Arranging the selection, one step each (CardPageArrange.cpp) -------------
    // Lines up the selected items; one selected item is lined up with the card.
    void Align(CardAlignment how);
    // Asks for the single selected item's position and size in millimetres.
    void EditPositionAndSize();
    // "カードのサイズ": the card's size from a dialog, one step.
    void EditCardSize();
    // Where the card's context menu opened (screen coordinates): the next item
    // added is placed there. Cleared by TakeAddPoint.
    void SetAddPoint(QPoint screen);
    std::optional<TPoint> TakeAddPoint();
    // Puts a new item's top-left corner at a card point, kept on the card.
    void PlaceNewItem(TMyCardItem& item, const TPoint& at);

    // Where pasted items go: the card point under the mouse when it is over the
    // card view, else the centre of the part of the card the page shows.
    PasteTarget CurrentPasteTarget() const;

    // ---- Dragging ---------------------------------------------------------------
    TDragMode DragMode() const { return dragMode_; }
    TPoint DragStartPoint; // screen coordinates of the press on the frame
    TRect DragStartRect;   // the frame's bounds at that press, Panel_Card coordinates

    // The rubber band being dragged from an empty part of the card, view pixels.
    std::optional<QRect> RubberBand() const { return band_; }

    // The page's own keys: Delete, arrows (Alt: off the grid), Tab and Shift+Tab,
    // Escape.
    // True when the key was used.
    bool KeyPress(const QKeyEvent& key);

    // Paints the card over the whole view.
    void PaintBox_CardPaint(QPainter& painter, const QRect& updateRect);

    // A picture file dropped at a point of the view (PaintBox_Card coordinates)
    // becomes a new picture item with its top-left corner there, as one undo step.
    // A file that cannot be read adds nothing and raises PlatformError.
    void AddPictureAt(const QString& fileName, QPoint view);

signals:
    // The status bar's text: the zoom, or the class of a clicked item.
    void statusText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void bindHandlers();
    bool scrollBoxEvent(QEvent* event, bool clientArea);
    int dpiX() const;
    int dpiY() const;
    // The card view area an item paints, in view pixels.
    QRect itemViewArea(TMyCardItem& item) const;
    // The view rectangle holding an item's turned outline, as the frame takes it.
    TRect outlineViewRect(const TMyCardItem& item) const;
    void itemChanged(TMyCardItem* item);
    void followSelection();
    TPoint viewToCard(QPoint view) const;
    SnapTargets snapTargets() const;
    void setGuides(std::vector<SnapGuide> guides);
    void paintOverlay(QPainter& painter) const;
    void moveSelectedTo(QPoint global, bool snap);
    void endViewDrag();

    // ---- Handlers of the controls -------------------------------------------------
    void PaintBox_CardMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void PaintBox_CardMouseMove(TShiftState shift, int x, int y);
    void PaintBox_CardMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void PaintBox_CardClick();
    void PaintBox_CardDblClick();
    void PaintBox_ResizerPaint(QPainter& painter, const QRect& updateRect);
    void PaintBox_ResizerMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void PaintBox_ResizerMouseMove(TShiftState shift, int x, int y);
    void PaintBox_ResizerMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void PaintBox_ResizerClick();
    void PaintBox_ResizerDblClick();
    void PaintBox_RotatorPaint(QPainter& painter);
    void PaintBox_RotatorMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void PaintBox_RotatorMouseMove(TShiftState shift, int x, int y);
    void PaintBox_RotatorMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    // Puts the turning handle above the selected item's turned top edge, or below
    // it where the card ends above; hidden without a single selection.
    void placeRotator();
    // The selected item's centre in view pixels.
    QPointF selectedCentre() const;
    // A turned item's handle (corners, then edge middles) in frame pixels; the
    // drag a press on the frame starts there.
    QPoint turnedHandlePoint(int index) const;
    TDragMode turnedHandleAt(QPoint framePoint) const;
    // A drag of a turned item's handle to a screen point, snapped when snap is set;
    // a corner keeping the frame's proportions when asked (Shift).
    void resizeTurned(TMyCardItem& item, QPoint screen, bool snap, bool keepProportions);
    // Runs the property command of the selected item's kind.
    void openSelectedProperties();
    // The card's size (the front's, which the back shares) in card units and mm.
    int32_t cardWidth() const { return document_.Front().Width(); }
    int32_t cardHeight() const { return document_.Front().Height(); }
    double cardWidthMm() const { return cardWidth() / 100.0; }
    double cardHeightMm() const { return cardHeight() / 100.0; }

    CardDocument& document_;
    Commands commands_;
    int dpiX_;
    int dpiY_;
    WheelNotches scrollBoxNotches_;
    int zoomStep_ = 0;
    // The card size the view was laid out for.
    TRect laidOut_;
    TDragMode dragMode_ = TDragMode::dmNone;
    // While set, a change of the dragged item repaints only its old and new areas.
    std::optional<QRect> dragRepaintArea_;
    // From a double click on the frame to its property command.
    QTimer propertyDelay_;
    bool showGrid_ = false;
    bool snapping_ = true;
    std::vector<SnapGuide> guides_;
    std::optional<TPoint> addPoint_;
    // Where the selected item lay when the frame was last put over it.
    std::optional<TItemPlacement> framed_;
    bool turning_ = false;     // the turning handle is being dragged
    TItemPlacement turnStart_; // the selected item at the press on the frame
    // A press on the view: the modifiers held, where it was (view pixels), and
    // what it started.
    TShiftState pressShift_ = 0;
    QPoint pressPoint_;
    std::optional<QRect> band_;
    struct GroupDrag
    {
        std::vector<TMyCardItem*> items;
        std::vector<TItemPlacement> start;
        bool moved = false;
    };
    std::optional<GroupDrag> groupDrag_;
};

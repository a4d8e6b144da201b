/*
 * Drives the card page of the form with synthetic mouse, wheel and key events and checks the zoom,
 * selection, item bounds, undo history, status text and painted pixels that result. Positions are
 * mostly given in card units, which the fixture turns into view pixels and, where needed, into
 * pixels of the selection frame, a widget that lies over the selected item. A drag therefore
 * starts with a click in the view, which selects an item and brings up the frame, and goes on with
 * events sent to the frame. Fixed pixel numbers rest on the starting zoom step 10, where the view
 * is 688 x 416 pixels.
 */
#include "AppTestHelpers.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <vector>

namespace {

// Indexes of the sample card's items.
constexpr int kRoundedRect = 0; // Shape2, at the bottom
// These indexes hold for the untouched sample card. Removing an item shifts the ones above it down
// by one; a new item goes to the end and leaves them valid.
constexpr int kLabel3 = 4;      // "住所：〒", over the rounded rectangle
constexpr int kPicture = 3;
constexpr int kStar = 9; // Shape1, on top

class CardEditor : public FormTest
{
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ShowCardPage();
    }

    QWidget* Frame() const { return form->Page->PaintBox_Resizer; }
    // Right and bottom are exclusive here, so they are computed from the size: QRect::right() and
    // QRect::bottom() would each give one less.
    TRect FrameBounds() const
    {
        const QRect g = Frame()->geometry();
        return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
    // isVisible() also needs every parent to be visible, so this can be true only while the card
    // page is the one showing.
    bool FrameShown() const { return Frame()->isVisible(); }

    // The view pixel that shows a card point.
    QPoint ViewPoint(int cx, int cy) const
    {
        // Multiplying before dividing keeps the integer result exact to the pixel. At step 10,
        // card point (4200, 3400) gives 4200 * 688 / 9100 = 317 and 3400 * 416 / 5500 = 257. The
        // view's current size is read on each call, so a point has to be converted again after a
        // zoom.
        return {cx * form->Page->PaintBox_Card->width() / kDefaultCardWidth,
                cy * form->Page->PaintBox_Card->height() / kDefaultCardHeight};
    }

    // The frame pixel over a view pixel.
    QPoint OnFrame(QPoint view) const
    {
        // The result depends on where the frame lies now, so it is valid only until the frame
        // moves or another item is selected.
        return Frame()->mapFromGlobal(form->Page->PaintBox_Card->mapToGlobal(view));
    }

    void ClickView(QPoint pos, Qt::KeyboardModifiers modifiers = {})
    {
        // The click is delivered to the view itself, even at a point that the frame covers on
        // screen. That is how a test can select again while an item is already selected.
        QTest::mouseClick(form->Page->PaintBox_Card, Qt::LeftButton, modifiers, pos);
    }

    // A move with the left button down, as the platform sends it: to the frame,
    // which holds the mouse during a drag, wherever the pointer is.
    void MoveFrameTo(QPoint global, Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint pos = Frame()->mapFromGlobal(global);
        // A move event names no button of its own; the held left button is given only in the list
        // of pressed buttons.
        QMouseEvent move(QEvent::MouseMove, pos, global, Qt::NoButton, Qt::LeftButton, modifiers,
                         QPointingDevice::primaryPointingDevice());
        QSpontaneKeyEvent::setSpontaneous(&move);
        // notify() is called directly because sendEvent() would clear the spontaneous flag, and
        // the event would no longer look like one from the platform.
        QApplication::instance()->notify(Frame(), &move);
    }

    // Presses on the frame at pos (frame pixels), moves by delta in steps and
    // releases there.
    void DragFrame(QPoint pos, QPoint delta, Qt::KeyboardModifiers modifiers = {}, int steps = 4)
    {
        // The path is laid out in screen pixels from the press point. The frame moves or grows
        // during the drag, so a path in frame pixels would shift along with it.
        const QPoint start = Frame()->mapToGlobal(pos);
        QTest::mousePress(Frame(), Qt::LeftButton, modifiers, pos);
        for (int i = 1; i <= steps; ++i) {
            // Steps are rounded to whole pixels, and the last one is exactly start + delta, the
            // point where the button is released. With a delta of (20, 10) and 4 steps the pointer
            // goes through (5, 3), (10, 5), (15, 8) and (20, 10).
            MoveFrameTo(start + delta * i / steps, modifiers);
            QApplication::processEvents();
        }
        QTest::mouseRelease(Frame(), Qt::LeftButton, modifiers,
                            Frame()->mapFromGlobal(start + delta));
    }

    void SendWheel(QWidget* target, int delta)
    {
        const QPoint pos = target->rect().center();
        // The wheel turn goes in as the angle delta, where 120 is one notch and a negative value
        // turns towards the user. The pixel delta stays empty, as with an ordinary mouse wheel.
        QWheelEvent wheel(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::instance()->notify(target, &wheel);
    }

    // This point lies near the bottom right corner, inside the rectangle's 3200 to 9000 by 3100 to
    // 5400, where the click reaches it and not an item above it.
    void SelectRoundedRect() { ClickView(ViewPoint(8500, 5200)); }

    // The rounded rectangle alone on the card: a drag snaps to the grid and the
    // card's own lines only.
    void LeaveOnlyRoundedRect()
    {
        // Index 1 is removed again and again because the later items move down to it; the rounded
        // rectangle at index 0 stays. The other item constants mean nothing after this call.
        while (form->Card->Count() > 1)
            form->Card->Remove(Item(1));
    }
};

TEST_F(CardEditor, ZoomCommandsStepAndClampAndKeepTheSelection)
{
    SelectRoundedRect();
    ASSERT_TRUE(FrameShown());
    Child<QAction>(*form, "Action_ViewZoomUp")->trigger();
    EXPECT_EQ(form->Page->ZoomStep(), 11);
    EXPECT_EQ(form->Document->Selected(), Item(kRoundedRect));
    EXPECT_TRUE(FrameShown());
    // 11 steps: the view is 2^1.1 times 344 x 208, 737 x 446 pixels.
    EXPECT_EQ(FrameBounds(), (TRect{3200 * 737 / 9100, 3100 * 446 / 5500, 9000 * 737 / 9100 + 1,
                                    5400 * 446 / 5500 + 1}));

    // Step 30 is the upper limit and step -5, further down, the lower one: a command at a limit
    // leaves the step as it is. Ten steps double the size, so 30 gives 2^3 = 800 % and -5 gives
    // 2^-0.5 times 344 x 208, which is 243 x 147.
    form->Page->SetZoom(30);
    SelectRoundedRect();
    Child<QAction>(*form, "Action_ViewZoomUp")->trigger();
    EXPECT_EQ(form->Page->ZoomStep(), 30);
    EXPECT_EQ(Child<TStatusBar>(*form, "StatusBar1")->SimpleText(), "Zoom: 800.0 %, (30)");
    EXPECT_EQ(form->Document->Selected(), Item(kRoundedRect));
    EXPECT_TRUE(FrameShown());

    form->Page->SetZoom(-5);
    Child<QAction>(*form, "Action_ViewZoomDown")->trigger();
    EXPECT_EQ(form->Page->ZoomStep(), -5);
    EXPECT_EQ(form->Page->PaintBox_Card->size(), QSize(243, 147));
}

TEST_F(CardEditor, ZoomCommandsDoNothingOnTheCalendarPage)
{
    Child<TStatusBar>(*form, "StatusBar1")->SetSimpleText("kept");
    Child<QTabWidget>(*form, "PageControl1")->setCurrentIndex(0);
    // One step up and two down would end at 9 if the commands acted here. Equal numbers would
    // cancel out and hide it.
    Child<QAction>(*form, "Action_ViewZoomUp")->trigger();
    Child<QAction>(*form, "Action_ViewZoomDown")->trigger();
    Child<QAction>(*form, "Action_ViewZoomDown")->trigger();
    EXPECT_EQ(form->Page->ZoomStep(), 10);
    EXPECT_EQ(Child<TStatusBar>(*form, "StatusBar1")->SimpleText(), "kept");
}

TEST_F(CardEditor, EveryWheelNotchOverTheCardZooms)
{
    SendWheel(form->Page->PaintBox_Card, 120);
    EXPECT_EQ(form->Page->ZoomStep(), 11);
    SendWheel(form->Page->PaintBox_Card, -240); // two notches in one event
    EXPECT_EQ(form->Page->ZoomStep(), 9);
    // Partial turns add up: 60 alone is below the 120 of a notch and changes nothing, and the next
    // 60 completes it. Wheels with fine resolution send such small amounts.
    SendWheel(form->Page->PaintBox_Card, 60); // half a notch waits for the other half
    EXPECT_EQ(form->Page->ZoomStep(), 9);
    SendWheel(form->Page->PaintBox_Card, 60);
    EXPECT_EQ(form->Page->ZoomStep(), 10);
}

TEST_F(CardEditor, WheelOverTheFrameZoomsAndTheFrameFollows)
{
    SelectRoundedRect();
    ASSERT_TRUE(FrameShown());
    const QSize before = Frame()->size();
    // The frame lies over the view and gets the wheel event in its place, so it has to pass the
    // turn on to the zoom and then take its new, smaller bounds.
    SendWheel(Frame(), -120);
    EXPECT_EQ(form->Page->ZoomStep(), 9);
    EXPECT_TRUE(FrameShown());
    EXPECT_EQ(form->Document->Selected(), Item(kRoundedRect));
    EXPECT_LT(Frame()->width(), before.width());
}

TEST_F(CardEditor, WheelOverTheScrollBoxZoomsInsteadOfScrolling)
{
    form->Page->SetZoom(20); // larger than the page: the scroll box has scroll bars
    // Layout has to run before the scroll bar's range can be read.
    QApplication::processEvents();
    QScrollBar* vertical = form->Page->ScrollBox1->verticalScrollBar();
    ASSERT_GT(vertical->maximum(), 0);
    const struct
    {
        QWidget* target;
        int expectedStep;
    } cases[] = {{form->Page->ScrollBox1->viewport(), 19},
                 {form->Page->ScrollBox1->widget(), 18},
                 {vertical, 17}};
    for (const auto& c : cases) {
        SendWheel(c.target, -120); // towards the user: would scroll down
        QApplication::processEvents();
        EXPECT_EQ(form->Page->ZoomStep(), c.expectedStep) << c.target->objectName().toStdString();
        EXPECT_EQ(vertical->value(), 0);
    }
}

TEST_F(CardEditor, PageSwitchingKeepsZoomSelectionAndStatus)
{
    SelectRoundedRect();
    const QString status = Child<TStatusBar>(*form, "StatusBar1")->SimpleText();
    // There are two pages and both commands wrap round: starting at page 1, forward gives 0 and
    // then 1, and backward gives 0 and then 1 again.
    Child<QAction>(*form, "Action_PageForward")->trigger();
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1")->currentIndex(), 0);
    Child<QAction>(*form, "Action_PageForward")->trigger();
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1")->currentIndex(), 1);
    Child<QAction>(*form, "Action_PageBackward")->trigger();
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1")->currentIndex(), 0);
    Child<QAction>(*form, "Action_PageBackward")->trigger();
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1")->currentIndex(), 1);
    EXPECT_EQ(form->Page->ZoomStep(), 10);
    EXPECT_EQ(form->Document->Selected(), Item(kRoundedRect));
    EXPECT_TRUE(FrameShown());
    EXPECT_EQ(Child<TStatusBar>(*form, "StatusBar1")->SimpleText(), status);
}

TEST_F(CardEditor, ClickSelectsTheTopMostItemAndShowsItsClass)
{
    // (4200, 3400) lies in the rounded rectangle and in Label3 above it.
    ClickView(ViewPoint(4200, 3400));
    EXPECT_EQ(form->Document->Selected(), Item(kLabel3));
    EXPECT_EQ(Child<TStatusBar>(*form, "StatusBar1")->SimpleText(), "TMyCardLabel");
    EXPECT_TRUE(FrameShown());
    // FrameRectOf gives the bounds that belong to an item at the current zoom. The comparison
    // shows that the frame was really placed there and not merely made visible.
    EXPECT_EQ(FrameBounds(), form->Page->FrameRectOf(*Item(kLabel3)));

    ClickView(ViewPoint(7000, 1000));
    EXPECT_EQ(form->Document->Selected(), Item(kPicture));
    EXPECT_EQ(Child<TStatusBar>(*form, "StatusBar1")->SimpleText(), "TMyCardImage");

    ClickView(ViewPoint(2000, 5000)); // empty card space
    EXPECT_EQ(form->Document->Selected(), nullptr);
    EXPECT_EQ(Child<TStatusBar>(*form, "StatusBar1")->SimpleText(), "");
    EXPECT_FALSE(FrameShown());
}

TEST_F(CardEditor, FrameLiesOverTheItemOnePixelLargerRightAndBelow)
{
    SelectRoundedRect();
    EXPECT_EQ(Child<TStatusBar>(*form, "StatusBar1")->SimpleText(), "TMyCardShape");
    // At 688 x 416 pixels the left edge is 3200 * 688 / 9100 = 241 and the top 3100 * 416 / 5500 =
    // 234. Right and bottom are 680 and 408 plus the extra pixel, so the frame measures 440 x 175,
    // the size that the press points in later tests assume.
    EXPECT_EQ(FrameBounds(), (TRect{241, 234, 681, 409}));
    EXPECT_EQ(form->Page->DragStartRect, TRect{}); // no drag yet
}

// The frame follows the document's selection, whoever changes it: over the one
// selected item, gone for none or several, gone when the item leaves the card.
TEST_F(CardEditor, FrameFollowsTheDocumentsSelection)
{
    CardDocument& document = *form->Document;
    document.Select(Item(kPicture));
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_EQ(FrameBounds(), form->Page->FrameRectOf(*Item(kPicture)));
    document.SetSelection({Item(kPicture), Item(kStar)});
    EXPECT_FALSE(Frame()->isVisible());
    document.Select(Item(kStar));
    EXPECT_EQ(FrameBounds(), form->Page->FrameRectOf(*Item(kStar)));
    // The pointer is kept because the index no longer leads to the star once it is deleted. It is
    // used again after the undo, which relies on the history keeping the removed item alive and
    // putting the same object back.
    TMyCardItem* star = Item(kStar);
    document.DeleteItem(star, "delete");
    EXPECT_FALSE(Frame()->isVisible());
    document.Undo(); // back, and selected again
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_EQ(FrameBounds(), form->Page->FrameRectOf(*star));
}

TEST_F(CardEditor, PressesAroundTheCardClearTheSelection)
{
    QWidget* const places[] = {form->Page->ScrollBox1->widget(),
                               form->Page->ScrollBox1->viewport()};
    for (QWidget* place : places) {
        // The selection is made anew in each round, since the press before it cleared it.
        SelectRoundedRect();
        ASSERT_TRUE(FrameShown());
        QTest::mousePress(place, Qt::RightButton, {}, QPoint(2, 2));
        QTest::mouseRelease(place, Qt::RightButton, {}, QPoint(2, 2));
        EXPECT_EQ(form->Document->Selected(), nullptr);
        EXPECT_FALSE(FrameShown());
    }
    SelectRoundedRect();
    QTest::mousePress(form->Page->Panel_Card, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseRelease(form->Page->Panel_Card, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(form->Document->Selected(), nullptr);
}

TEST_F(CardEditor, PressOnAScrollBarKeepsTheSelection)
{
    // At step 20 the view is larger than the page, which brings up the scroll bar. The rectangle
    // is selected only after the zoom because its view pixel depends on the zoom.
    form->Page->SetZoom(20);
    QApplication::processEvents();
    SelectRoundedRect();
    QScrollBar* bar = form->Page->ScrollBox1->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 5));
    EXPECT_EQ(form->Document->Selected(), Item(kRoundedRect));
    EXPECT_TRUE(FrameShown());
}

TEST_F(CardEditor, DisabledZoomCommandLeavesItsKeyToTheControl)
{
    Child<QTabWidget>(*form, "PageControl1")->setCurrentIndex(0);
    form->Calendar->ComboBox_Year->setFocus();
    QApplication::processEvents();
    const int year = form->Calendar->ComboBox_Year->currentIndex();
    // Shift+Down is the key of the zoom-down command. While that command is enabled it takes the
    // key even on this page, where it does nothing, so the year stays. Once it is disabled the
    // combo box gets the key and moves on by one.
    QTest::keyClick(form->Calendar->ComboBox_Year, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(form->Calendar->ComboBox_Year->currentIndex(), year);
    Child<QAction>(*form, "Action_ViewZoomDown")->setEnabled(false);
    QTest::keyClick(form->Calendar->ComboBox_Year, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(form->Calendar->ComboBox_Year->currentIndex(), year + 1);
}

TEST_F(CardEditor, CornerDragMovesThoseEdgesOnTheMillimetreGrid)
{
    SelectRoundedRect();
    DragFrame(QPoint(3, 3), QPoint(20, 10));
    // (261, 244) converts to (3452, 3226) and snaps; right and bottom stay.
    EXPECT_EQ(Item(kRoundedRect)->BoundsRect(), (TRect{3500, 3200, 9000, 5400}));
    EXPECT_EQ(FrameBounds(), (TRect{265, 242, 681, 409}));
    // The rectangle from which the drag started is still there after the release; only the mode
    // goes back to none.
    EXPECT_EQ(form->Page->DragStartRect, (TRect{241, 234, 681, 409}));
    EXPECT_EQ(form->Page->DragMode(), TDragMode::dmNone);
}

struct EdgeDrag
{
    const char* name;
    QPoint press; // in the frame of 440 x 175 pixels
    QPoint delta;
    TRect expected;
};

TEST_F(CardEditor, EdgeDragsStopAtThirtyTwoPixels)
{
    LeaveOnlyRoundedRect();
    const EdgeDrag drags[] = {
        // the top edge dragged far below the bottom: 32 pixels high, 409 - 32 = 377
        {"top", {220, 2}, {0, 300}, {3200, 5000, 9000, 5400}},
        {"bottom", {220, 172}, {0, -300}, {3200, 3100, 9000, 3500}},
        {"left", {2, 80}, {600, 0}, {8600, 3100, 9000, 5400}},
        {"right", {437, 80}, {-600, 0}, {3200, 3100, 3600, 5400}},
    };
    for (const EdgeDrag& drag : drags) {
        SCOPED_TRACE(drag.name);
        // SetBounds takes left, top, width and height, so this is again (3200, 3100) to (9000,
        // 5400). Without it each drag would start from the result of the one before, and the press
        // points would miss their edges.
        Item(kRoundedRect)->SetBounds(3200, 3100, 5800, 2300);
        SelectRoundedRect();
        DragFrame(drag.press, drag.delta);
        EXPECT_EQ(Item(kRoundedRect)->BoundsRect(), drag.expected);
    }
}

TEST_F(CardEditor, MoveStopsAtTheCardsLeftEdgeKeepingItsPixelWidth)
{
    LeaveOnlyRoundedRect();
    SelectRoundedRect();
    // The pointer goes 400 pixels left but the frame has only 241 to go. It stops at 0 and is
    // moved, not squeezed: the width stays 5800 after snapping.
    DragFrame(QPoint(220, 80), QPoint(-400, 0));
    // The frame (0, 234)-(440, 409) converts to (0, 3094)-(5820, 5407).
    EXPECT_EQ(Item(kRoundedRect)->BoundsRect(), (TRect{0, 3100, 5800, 5400}));
    EXPECT_EQ(FrameBounds(), (TRect{0, 234, 440, 409}));
    EXPECT_EQ(form->Page->PaintBox_Resizer->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CardEditor, MoveWithinTheCardKeepsEveryEdgeOnTheGrid)
{
    LeaveOnlyRoundedRect();
    SelectRoundedRect();
    // The offset is chosen off the grid: the frame's corner at (118, 157) converts to about (1561,
    // 2076). The size is 5800 x 2300, whole multiples of 100, so a snapped corner puts the
    // opposite edges on the grid too.
    DragFrame(QPoint(220, 80), QPoint(-123, -77));
    const TRect r = Item(kRoundedRect)->BoundsRect();
    for (int edge : {r.Left, r.Top, r.Right, r.Bottom})
        EXPECT_EQ(edge % 100, 0) << edge;
}

TEST_F(CardEditor, AltKeepsTheExactConvertedPositions)
{
    SelectRoundedRect();
    // A single step is enough for one pixel. Without Alt the position 3201 would snap back to 3200
    // and the drag would show no change.
    DragFrame(QPoint(220, 80), QPoint(1, 0), Qt::AltModifier, 1);
    // The frame's top-left corner (242, 234) converts to (3201, 3094); a move
    // keeps the item's size.
    EXPECT_EQ(Item(kRoundedRect)->BoundsRect(), (TRect{3201, 3094, 9001, 5394}));
}

TEST_F(CardEditor, DragIsMeasuredFromThePressSoItCanBeReversed)
{
    LeaveOnlyRoundedRect();
    SelectRoundedRect();
    const QPoint start = Frame()->mapToGlobal(QPoint(220, 80));
    QTest::mousePress(Frame(), Qt::LeftButton, {}, QPoint(220, 80));
    // The button stays down between the two moves, so both belong to one drag. If each move were
    // added to the snapped result of the last, rounding could leave the item beside its old place
    // on the way back.
    MoveFrameTo(start + QPoint(-60, -50));
    EXPECT_NE(Item(kRoundedRect)->BoundsRect(), (TRect{3200, 3100, 9000, 5400}));
    MoveFrameTo(start);
    EXPECT_EQ(Item(kRoundedRect)->BoundsRect(), (TRect{3200, 3100, 9000, 5400}));
    QTest::mouseRelease(Frame(), Qt::LeftButton, {}, Frame()->mapFromGlobal(start));
}

TEST_F(CardEditor, CardMenuOpensOverTheViewAndTheFrame)
{
    SelectRoundedRect();
    for (QWidget* target : {static_cast<QWidget*>(form->Page->PaintBox_Card), Frame()}) {
        const QPoint pos(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
        QSpontaneKeyEvent::setSpontaneous(&event);
        QApplication::instance()->notify(target, &event);
        EXPECT_TRUE(Child<QMenu>(*form, "PopupMenu_Card")->isVisible())
            << target->objectName().toStdString();
        // Closing the menu makes the second round meaningful: it then shows that the frame's own
        // event opened it.
        Child<QMenu>(*form, "PopupMenu_Card")->close();
    }
}

TEST_F(CardEditor, RightPressOnTheFrameStartsNoDrag)
{
    SelectRoundedRect();
    // With the left button this point would start a resize at the top left corner.
    QTest::mousePress(Frame(), Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_EQ(form->Page->DragMode(), TDragMode::dmNone);
    QTest::mouseRelease(Frame(), Qt::RightButton, {}, QPoint(3, 3));
}

TEST_F(CardEditor, ShiftClickOnTheFrameAddsOrRemovesTheTopItemUnderThePointer)
{
    // The label lies over the rounded rectangle there.
    const QPoint view = ViewPoint(4200, 3400);
    SelectRoundedRect();
    ASSERT_EQ(form->Document->Selected(), Item(kRoundedRect));
    // The frame belongs to the rounded rectangle, but the click acts on the topmost item at that
    // point, the label. Two items are selected afterwards, and the frame shows for a single one
    // only.
    QTest::mouseClick(Frame(), Qt::LeftButton, Qt::ShiftModifier, OnFrame(view));
    EXPECT_EQ(form->Document->Selection(),
              (std::vector<TMyCardItem*>{Item(kRoundedRect), Item(kLabel3)}));
    EXPECT_FALSE(FrameShown());

    // A click without Shift on the frame changes nothing.
    ClickView(view);
    ASSERT_EQ(form->Document->Selected(), Item(kLabel3));
    // The frame now lies over the label, so the same view point has to be converted to a different
    // frame pixel than before.
    QTest::mouseClick(Frame(), Qt::LeftButton, {}, OnFrame(view));
    EXPECT_EQ(form->Document->Selected(), Item(kLabel3));

    // Shift+click on the selected item's own frame clears the selection.
    QTest::mouseClick(Frame(), Qt::LeftButton, Qt::ShiftModifier, OnFrame(view));
    EXPECT_TRUE(form->Document->Selection().empty());
    EXPECT_FALSE(FrameShown());
}

TEST_F(CardEditor, HoverAndPressReadTheBandsInTheirOwnOrder)
{
    // A frame 12 pixels wide: its left and right bands overlap.
    TMyCardShape* narrow = AddNewShape(*form->Card);
    // At step 10 the left edge is 1000 * 688 / 9100 = 75 and the right one 1150 * 688 / 9100 = 86
    // plus the extra pixel, which makes the 12 pixels checked below.
    narrow->SetBounds(1000, 1000, 150, 3000);
    ClickView(ViewPoint(1075, 2500));
    ASSERT_EQ(form->Document->Selected(), narrow);
    ASSERT_EQ(Frame()->width(), 12);

    const QPoint leftRightBottom(5, Frame()->height() - 3);
    QTest::mouseMove(Frame(), leftRightBottom);
    // At x = 5 the pointer is in the left and the right band at once. Hovering settles on bottom
    // left and shows that diagonal, while the press settles on mode 5, bottom right. Changing the
    // order of tests in either place changes one of these two results.
    EXPECT_EQ(Frame()->cursor().shape(), Qt::SizeBDiagCursor); // left and bottom first
    QTest::mousePress(Frame(), Qt::LeftButton, {}, leftRightBottom);
    EXPECT_EQ(int(form->Page->DragMode()), 5); // right and bottom first
    QTest::mouseRelease(Frame(), Qt::LeftButton, {}, leftRightBottom);
    EXPECT_EQ(form->Page->DragMode(), TDragMode::dmNone);
}

struct Zone
{
    QPoint pos; // in the rounded rectangle's 440 x 175 frame
    int mode;
    Qt::CursorShape hover;
};

TEST_F(CardEditor, EachZoneStartsItsModeWithItsCursor)
{
    SelectRoundedRect();
    // Modes run clockwise from 1 at the top left corner to 8 at the left edge; -1 is the move in
    // the middle. The points lie a few pixels inside the 440 x 175 frame, so they fit only this
    // item at step 10.
    const Zone zones[] = {
        {{3, 3}, 1, Qt::SizeFDiagCursor},     {{220, 3}, 2, Qt::SizeVerCursor},
        {{436, 3}, 3, Qt::SizeBDiagCursor},   {{436, 80}, 4, Qt::SizeHorCursor},
        {{436, 171}, 5, Qt::SizeFDiagCursor}, {{220, 171}, 6, Qt::SizeVerCursor},
        {{3, 171}, 7, Qt::SizeBDiagCursor},   {{3, 80}, 8, Qt::SizeHorCursor},
        {{220, 80}, -1, Qt::ArrowCursor},
    };
    for (const Zone& zone : zones) {
        SCOPED_TRACE(zone.mode);
        QTest::mouseMove(Frame(), zone.pos);
        EXPECT_EQ(Frame()->cursor().shape(), zone.hover);
        QTest::mousePress(Frame(), Qt::LeftButton, {}, zone.pos);
        EXPECT_EQ(int(form->Page->DragMode()), zone.mode);
        // Hovering over the middle shows the plain arrow; the move cursor appears only with the
        // press.
        if (zone.mode == -1) {
            EXPECT_EQ(Frame()->cursor().shape(), Qt::SizeAllCursor);
        }
        QTest::mouseRelease(Frame(), Qt::LeftButton, {}, zone.pos);
    }
}

struct DoubleClickCase
{
    int item;
    QPoint cardPoint;
    const char* action;
};

TEST_F(CardEditor, DoubleClickOpensThePropertyCommandAfterTheWait)
{
    // The commands open their dialogs: each is cancelled as soon as it shows, and
    // the picture dialog is cancelled at once.
    QTimer closer;
    // The timer keeps firing inside a dialog's own event loop, which is what lets it close a
    // dialog that the test is waiting in. When no dialog is open it does nothing.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    closer.start(20);
    Prompts::HookSet hooks;
    hooks.fileDialog = [](TFileDialog&) { return false; };
    const Prompts::ScopedHooks scoped(hooks);

    const DoubleClickCase cases[] = {{kStar, {850, 450}, "Action_EditShape"},
                                     {kPicture, {7000, 1000}, "Action_EditPicture"},
                                     {kLabel3, {4200, 3400}, "Action_EditLabel"}};
    for (const DoubleClickCase& c : cases) {
        SCOPED_TRACE(c.action);
        std::vector<QString> ran;
        bool timerRan = false;
        // The connections below end with this object. It is declared after the variables that the
        // lambdas refer to and is therefore destroyed before them, so a command triggered in a
        // later round cannot reach variables that are gone.
        QObject listener;
        for (QAction* action : form->Actions())
            QObject::connect(action, &QAction::triggered, &listener, [&, action] {
                // Events were processed during the wait: the timer below ran.
                EXPECT_TRUE(timerRan);
                ran.push_back(action->objectName());
            });
        const QPoint view = ViewPoint(c.cardPoint.x(), c.cardPoint.y());
        ClickView(view); // the first click selects and shows the frame
        ASSERT_EQ(form->Document->Selected(), Item(c.item));
        // A timer of zero runs as soon as events are processed, so its flag tells whether the
        // event loop had a turn between the double click and the command.
        QTimer::singleShot(0, form.get(), [&] { timerRan = true; });
        const QPoint onFrame = OnFrame(view);
        QTest::mouseDClick(Frame(), Qt::LeftButton, {}, onFrame);
        QTest::mouseRelease(Frame(), Qt::LeftButton, {}, onFrame);
        // The input handler returns at once; the command follows after the wait.
        EXPECT_TRUE(ran.empty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ran.empty(); }, 5000));
        // Comparing the whole list also rules out a second command, or the same one running twice.
        EXPECT_EQ(ran, std::vector<QString>{c.action});
    }
}

TEST_F(CardEditor, DoubleClickOnTheViewEmptiesTheStatus)
{
    ClickView(ViewPoint(2000, 5000));
    // The first click already left the status empty, so a text is set here to show that the double
    // click clears it.
    Child<TStatusBar>(*form, "StatusBar1")->SetSimpleText("x");
    QTest::mouseDClick(form->Page->PaintBox_Card, Qt::LeftButton, {}, ViewPoint(2000, 5000));
    QTest::mouseRelease(form->Page->PaintBox_Card, Qt::LeftButton, {}, ViewPoint(2000, 5000));
    EXPECT_EQ(Child<TStatusBar>(*form, "StatusBar1")->SimpleText(), "");
}

// Records the areas the card view repaints.
class PaintRecorder : public QObject
{
public:
    // Qt drops a destroyed filter object from the widget, so a recorder on the stack may go away
    // before the view does.
    explicit PaintRecorder(QWidget* view) { view->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // Returning false lets the event go on to the view, which still paints as usual.
        return false;
    }
};

TEST_F(CardEditor, DraggingRepaintsOnlyTheItemsOldAndNewAreas)
{
    form->Page->SetZoom(30); // the largest view
    QApplication::processEvents();
    ClickView(ViewPoint(850, 450));
    ASSERT_EQ(form->Document->Selected(), Item(kStar));
    // Painting left over from the zoom and the selection is finished before the recorder starts;
    // otherwise those areas would count as part of the drag.
    QApplication::processEvents();

    // Snap guides repaint their own lines across the view.
    form->Page->SetSnapping(false);
    const TRect before = form->Page->CardToViewRect(Item(kStar)->BoundsRect());
    // The turning handle steps aside for the drag and comes back after it.
    const QRect handle = form->Page->PaintBox_Rotator->geometry();
    PaintRecorder recorder(form->Page->PaintBox_Card);
    DragFrame(QPoint(40, 40), QPoint(60, 45), {}, 6);
    QApplication::processEvents();
    const TRect after = form->Page->CardToViewRect(Item(kStar)->BoundsRect());
    ASSERT_NE(before, after);

    // The allowed area is the rectangle round the item's places before and after the drag and the
    // turning handle's two places. At step 30 the view is 2752 x 1664 pixels, so repainting all of
    // it would fall far outside.
    const QRect items =
        QRect(QPoint(before.Left, before.Top), QPoint(before.Right, before.Bottom)) |
        QRect(QPoint(after.Left, after.Top), QPoint(after.Right, after.Bottom)) | handle |
        form->Page->PaintBox_Rotator->geometry();
    ASSERT_FALSE(recorder.painted.isEmpty());
    // Only the item areas, with the frame's extra pixel, the star's outline
    // (about 5 pixels wide at this zoom) and a little spill.
    EXPECT_TRUE(items.adjusted(-8, -8, 8, 8).contains(recorder.painted.boundingRect()))
        << recorder.painted.boundingRect().x() << "," << recorder.painted.boundingRect().y() << " "
        << recorder.painted.boundingRect().width() << "x"
        << recorder.painted.boundingRect().height();
}

// Pixel checks of the frame: its dashes invert what lies beneath.
TEST_F(CardEditor, FrameOutlineInvertsTheCardBeneathIt)
{
    TMyCardShape* black = AddNewShape(*form->Card);
    black->SetBounds(1000, 1000, 4000, 3000);
    black->SetBrush(TBrush{clBlack, bsSolid});
    TMyCardShape* inner = AddNewShape(*form->Card);
    inner->SetBounds(2000, 2000, 1000, 1000);
    // Without an outline of its own the inner shape draws no line where the frame's dashes are
    // read.
    inner->SetPen(TPen{clBlack, psClear, 1});

    // Over the black fill the frame's dashes are white, with black gaps.
    ClickView(ViewPoint(2500, 2500));
    ASSERT_EQ(form->Document->Selected(), inner);
    QApplication::processEvents();
    // The picture has to include the frame as well as the view beneath it. The frame's bounds are
    // then used directly as pixel positions in it.
    QImage view = form->Page->Panel_Card->grab().toImage();
    const TRect f = FrameBounds();
    int white = 0, dark = 0;
    // Each comparison adds 1 or 0. Three rows are read because the dashes need not lie on the very
    // first one, and the ends are left out to keep clear of the corners. Finding both colours
    // proves dashes with gaps, not a solid line.
    for (int y = f.Top; y <= f.Top + 2; ++y)
        for (int x = f.Left + 2; x < f.Right - 2; ++x) {
            const QColor c = view.pixelColor(x, y);
            white += c == Qt::white;
            dark += c.lightness() < 50;
        }
    EXPECT_GT(white, 0);
    EXPECT_GT(dark, 0);

    // Over white card space the dashes are black.
    ClickView(ViewPoint(850, 450));
    QApplication::processEvents();
    view = form->Page->Panel_Card->grab().toImage();
    const TRect s = FrameBounds();
    int inverted = 0;
    for (int y = s.Top + 2; y < s.Bottom - 2; ++y)
        inverted += view.pixelColor(s.Left + 1, y).lightness() < 50;
    EXPECT_GT(inverted, 0);
}

// ---- Undo steps of the mouse and the keys ------------------------------------------

TEST_F(CardEditor, WholeDragIsOneStep)
{
    SelectRoundedRect();
    TMyCardItem* item = Item(kRoundedRect);
    const TRect before = item->BoundsRect();
    // The eight moves each change the item, but they are gathered into one step that leads from
    // the bounds at the press to those at the release.
    DragFrame(QPoint(200, 80), QPoint(-60, -40), {}, 8);
    const TRect after = item->BoundsRect();
    ASSERT_NE(after, before);
    EXPECT_EQ(form->Document->History().count(), 1);
    EXPECT_EQ(Child<QAction>(*form, "Action_EditUndo")->text(),
              QStringLiteral("元に戻す: 項目の移動(&U)"));
    Child<QAction>(*form, "Action_EditUndo")->trigger();
    EXPECT_EQ(item->BoundsRect(), before);
    EXPECT_EQ(form->Document->Selected(), item);
    EXPECT_EQ(FrameBounds(), form->Page->FrameRectOf(*item));
    // Redoing the move first keeps its step in the history, so the resize that follows becomes the
    // second one.
    Child<QAction>(*form, "Action_EditRedo")->trigger();
    EXPECT_EQ(item->BoundsRect(), after);

    // A resize at the bottom-right corner; a press and release without a move
    // leaves no step.
    const QPoint corner(Frame()->width() - 3, Frame()->height() - 3);
    DragFrame(corner, QPoint(30, 20));
    EXPECT_EQ(Child<QAction>(*form, "Action_EditUndo")->text(),
              QStringLiteral("元に戻す: 項目のサイズ変更(&U)"));
    // Moves are sent here too, all to the press point. The item's bounds do not change, and so no
    // step is recorded.
    DragFrame(QPoint(100, 60), QPoint(0, 0));
    EXPECT_EQ(form->Document->History().count(), 2);
}

TEST_F(CardEditor, ArrowKeysMoveTheSelectedItemOnTheGridAltOffIt)
{
    SelectRoundedRect();
    TMyCardItem* item = Item(kRoundedRect);
    // The left edge starts between grid lines. An arrow key goes to the next line in its
    // direction, not a full 100 units on: 3250 becomes 3300 and then 3400. With Alt it goes 10
    // units, 3300 to 3290, and a plain Left from there stops at 3200.
    item->SetBounds(3250, 3100, 5000, 2000);
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        TPoint expected; // the item's top-left corner afterwards
    } cases[] = {
        {Qt::Key_Right, {}, {3300, 3100}}, {Qt::Key_Right, {}, {3400, 3100}},
        {Qt::Key_Left, {}, {3300, 3100}},  {Qt::Key_Up, {}, {3300, 3000}},
        {Qt::Key_Down, {}, {3300, 3100}},  {Qt::Key_Left, Qt::AltModifier, {3290, 3100}},
        {Qt::Key_Left, {}, {3200, 3100}},  {Qt::Key_Down, Qt::AltModifier, {3200, 3110}},
        {Qt::Key_Down, {}, {3200, 3200}},  {Qt::Key_Down, {}, {3200, 3300}},
        {Qt::Key_Down, {}, {3200, 3400}},  {Qt::Key_Down, {}, {3200, 3500}},
        {Qt::Key_Down, {}, {3200, 3500}}, // the bottom edge of the card
    };
    int steps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.expected.X << ',' << c.expected.Y);
        const TPoint at{item->Left(), item->Top()};
        QTest::keyClick(form->Page->PaintBox_Card, c.key, c.modifiers);
        EXPECT_EQ((TPoint{item->Left(), item->Top()}), c.expected);
        EXPECT_EQ(item->Width(), 5000);
        // A key that moves the item adds one step, and one that is stopped adds none: the 13 keys
        // leave 12 steps. SetBounds above is not counted, as it changes the item directly and not
        // through the history.
        steps += at == c.expected ? 0 : 1;
        EXPECT_EQ(form->Document->History().count(), steps);
        EXPECT_EQ(FrameBounds(), form->Page->FrameRectOf(*item));
    }
    // Shift+Up still zooms.
    const int zoom = form->Page->ZoomStep();
    QTest::keyClick(form->Page->PaintBox_Card, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(form->Page->ZoomStep(), zoom + 1);
    EXPECT_EQ(form->Document->History().count(), steps);
}

TEST_F(CardEditor, TabAndShiftTabWalkThroughTheItems)
{
    // With nothing selected, Tab starts at the bottom item. The walk wraps at both ends: going
    // back from item 0 leads to the star, the last item, and Tab from there returns to item 0.
    QTest::keyClick(form->Page->PaintBox_Card, Qt::Key_Tab);
    EXPECT_EQ(form->Document->Selected(), Item(0));
    EXPECT_TRUE(FrameShown());
    QTest::keyClick(form->Page->PaintBox_Card, Qt::Key_Tab);
    EXPECT_EQ(form->Document->Selected(), Item(1));
    QTest::keyClick(form->Page->PaintBox_Card, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(form->Page->PaintBox_Card, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(form->Document->Selected(), Item(kStar));
    QTest::keyClick(form->Page->PaintBox_Card, Qt::Key_Tab);
    EXPECT_EQ(form->Document->Selected(), Item(0));
    EXPECT_EQ(FrameBounds(), form->Page->FrameRectOf(*Item(0)));
}

TEST_F(CardEditor, DeleteKeyDeletesTheSelectedItemAfterTheQuestion)
{
    Prompts::HookSet answerYes;
    answerYes.messageBox = [](const Prompts::MessageRequest&) { return Prompts::Answer::Yes; };
    const Prompts::ScopedHooks hooks(answerYes);
    SelectRoundedRect();
    TMyCardItem* item = Item(kRoundedRect);
    QTest::keyClick(form->Page->PaintBox_Card, Qt::Key_Delete);
    EXPECT_EQ(form->Card->IndexOf(item), -1);
    EXPECT_FALSE(FrameShown());
    // The undo has to bring back the same object at its old index 0, not a copy at the end. Both
    // redo keys, Ctrl+Shift+Z and Ctrl+Y, are then tried, with an undo between them so that the
    // second has something to redo.
    QTest::keyClick(form->Page->PaintBox_Card, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->Card->ItemAt(0), item);
    QTest::keyClick(form->Page->PaintBox_Card, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form->Card->IndexOf(item), -1);
    QTest::keyClick(form->Page->PaintBox_Card, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(form->Page->PaintBox_Card, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(form->Card->IndexOf(item), -1);
}

TEST_F(CardEditor, CardKeysStayOffTheCalendarPage)
{
    Child<QTabWidget>(*form, "PageControl1")->setCurrentWidget(form->Calendar);
    // The click is sent straight to the view although the other page is showing, to give the arrow
    // key an item that it could move.
    SelectRoundedRect();
    const TRect before = Item(kRoundedRect)->BoundsRect();
    QTest::keyClick(form->Calendar->ComboBox_Year, Qt::Key_Right);
    EXPECT_EQ(Item(kRoundedRect)->BoundsRect(), before);
    EXPECT_EQ(form->Document->History().count(), 0);
}

} // namespace

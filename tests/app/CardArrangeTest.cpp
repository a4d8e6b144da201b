#include "AppTestHelpers.h"
#include "app/Settings.h"
#include "card/ItemTurns.h"
#include "card/SampleCard.h"
#include "dialogs/PositionSizeDialog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <vector>

namespace {

// The card page at the start zoom (688 x 416 view pixels at 96 dpi) holding three
// shapes of its own and nothing else.
class CardArrange : public FormTest
{
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ShowCardPage();
        // The three shapes must be the only items, since tests compare the whole selection and the
        // whole stacking order.
        form->Document->Clear();
        a = AddShape({1000, 1000, 2000, 1500});
        b = AddShape({3000, 2000, 4500, 3000});
        c = AddShape({5000, 500, 5500, 2500});
        // Placing the shapes must not count as undoable steps, because tests expect exact numbers
        // of steps after their own actions.
        form->Document->ClearHistory();
        // The pixel distances in the tests hold for this size only: one pixel is about 13.2 card
        // units. A failure here keeps the test body from running with wrong numbers.
        ASSERT_EQ(View()->size(), QSize(688, 416));
    }

    // Sets the bounds directly on the new shape, without going through mouse, snapping or menu.
    TMyCardShape* AddShape(const TRect& bounds)
    {
        TMyCardShape* shape = AddNewShape(*form->Card);
        shape->SetBoundsRect(bounds);
        return shape;
    }

    TPaintBox* View() const { return form->Page->PaintBox_Card; }
    QWidget* Frame() const { return form->Page->PaintBox_Resizer; }

    // The view pixel over a card point, rounded down.
    QPoint ViewPoint(int cx, int cy) const
    {
        return {cx * View()->width() / kDefaultCardWidth,
                cy * View()->height() / kDefaultCardHeight};
    }

    std::vector<TMyCardItem*> Selection() const { return form->Document->Selection(); }

    // A move with the left button down, as the platform sends it to the widget
    // holding the mouse.
    static void MoveWithButton(QWidget* target, QPoint pos, Qt::KeyboardModifiers modifiers = {})
    {
        // A move changes no button, so the event's own button is none and the held one appears in
        // the button state, which is where a drag is recognised.
        QMouseEvent move(QEvent::MouseMove, pos, target->mapToGlobal(pos), Qt::NoButton,
                         Qt::LeftButton, modifiers, QPointingDevice::primaryPointingDevice());
        // Marks the event as coming from the window system, as a real mouse move would be, instead
        // of from the program.
        QSpontaneKeyEvent::setSpontaneous(&move);
        QApplication::instance()->notify(target, &move);
    }

    // Presses on the frame at pos (frame pixels), moves by delta in steps and
    // releases there; the frame follows the drag.
    void DragFrame(QPoint pos, QPoint delta, Qt::KeyboardModifiers modifiers = {})
    {
        // The start is kept in screen coordinates because the frame moves under the pointer. Each
        // step is mapped back into the frame where it then lies; fixed frame positions would add
        // the frame's own movement to the drag.
        const QPoint start = Frame()->mapToGlobal(pos);
        QTest::mousePress(Frame(), Qt::LeftButton, modifiers, pos);
        // A delta of (40, 20) is sent as (10, 5), (20, 10), (30, 15) and (40, 20), so the last
        // move already reaches the release point.
        for (int i = 1; i <= 4; ++i)
            MoveWithButton(Frame(), Frame()->mapFromGlobal(start + delta * i / 4), modifiers);
        QTest::mouseRelease(Frame(), Qt::LeftButton, modifiers,
                            Frame()->mapFromGlobal(start + delta));
    }

    // Presses on target at from, moves to to in steps and releases there.
    static void Drag(QWidget* target, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        // The target stays where it is during the drag, so positions within it can be used as they
        // are, unlike in DragFrame.
        QTest::mousePress(target, Qt::LeftButton, modifiers, from);
        for (int i = 1; i <= 4; ++i)
            MoveWithButton(target, from + (to - from) * i / 4, modifiers);
        QTest::mouseRelease(target, Qt::LeftButton, modifiers, to);
    }

    TMyCardShape* a = nullptr;
    TMyCardShape* b = nullptr;
    TMyCardShape* c = nullptr;
};

TEST_F(CardArrange, ShiftAndCtrlClicksAddAndRemoveItems)
{
    QTest::mouseClick(View(), Qt::LeftButton, {}, ViewPoint(1500, 1200));
    EXPECT_EQ(Selection(), (std::vector<TMyCardItem*>{a}));
    EXPECT_TRUE(Frame()->isVisible());
    QTest::mouseClick(View(), Qt::LeftButton, Qt::ShiftModifier, ViewPoint(3500, 2500));
    EXPECT_EQ(Selection(), (std::vector<TMyCardItem*>{a, b}));
    // Several selected items have no frame with handles.
    EXPECT_FALSE(Frame()->isVisible());
    QTest::mouseClick(View(), Qt::LeftButton, Qt::ControlModifier, ViewPoint(5200, 1000));
    EXPECT_EQ(Selection(), (std::vector<TMyCardItem*>{a, b, c}));
    // Ctrl on an item that is already selected takes it out, and the others keep their order.
    QTest::mouseClick(View(), Qt::LeftButton, Qt::ControlModifier, ViewPoint(1500, 1200));
    EXPECT_EQ(Selection(), (std::vector<TMyCardItem*>{b, c}));
    // A plain click on one of them selects it alone.
    QTest::mouseClick(View(), Qt::LeftButton, {}, ViewPoint(5200, 1000));
    EXPECT_EQ(Selection(), (std::vector<TMyCardItem*>{c}));
    // Shift+click on the frame takes its item out; on the frame of another, adds.
    const QPoint onC = Frame()->mapFromGlobal(View()->mapToGlobal(ViewPoint(5200, 1000)));
    QTest::mouseClick(Frame(), Qt::LeftButton, Qt::ShiftModifier, onC);
    EXPECT_TRUE(Selection().empty());
    // A Shift press beside every item keeps the selection.
    form->Document->Select(a);
    // The point (8000, 5000) lies outside all three shapes; without Shift, a press there would
    // clear the selection.
    QTest::mouseClick(View(), Qt::LeftButton, Qt::ShiftModifier, ViewPoint(8000, 5000));
    EXPECT_EQ(Selection(), (std::vector<TMyCardItem*>{a}));
}

TEST_F(CardArrange, RubberBandSelectsTheItemsItTouchesShiftAdds)
{
    struct Case
    {
        const char* name;
        // Left and Top are the press, Right and Bottom the release, so the sides may be the wrong
        // way round.
        TRect band;                // card points of the press and the release
        std::vector<int> expected; // 0 a, 1 b, 2 c
    };
    // The first band covers 1500 to 3200 across and 1200 to 2200 down. It holds neither a nor b
    // completely, so touching an item is enough. The presses lie beside the items, since a press
    // on one would drag it.
    const Case cases[] = {
        // Over the right part of a and the upper left of b, pressed beside both.
        {"a and b", {3200, 1200, 1500, 2200}, {0, 1}},
        // Dragged the other way: the same rectangle.
        {"reversed", {1500, 2200, 3200, 1200}, {0, 1}},
        // Between the items: nothing.
        {"empty", {2300, 300, 2800, 900}, {}},
        {"only c", {5300, 100, 6000, 800}, {2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Clears what the case before selected, so the band alone decides.
        form->Document->Select(nullptr);
        Drag(View(), ViewPoint(k.band.Left, k.band.Top), ViewPoint(k.band.Right, k.band.Bottom));
        std::vector<TMyCardItem*> expected;
        for (int i : k.expected)
            expected.push_back(std::vector<TMyCardItem*>{a, b, c}[i]);
        EXPECT_EQ(Selection(), expected);
        // The band has to be gone once the button is released, even when it caught nothing.
        EXPECT_FALSE(form->Page->RubberBand().has_value());
    }
    // Shift adds to what is selected.
    form->Document->Select(c);
    Drag(View(), ViewPoint(800, 800), ViewPoint(1200, 1200), Qt::ShiftModifier);
    // The item caught by the band comes after the one selected before, although a lies below c on
    // the card.
    EXPECT_EQ(Selection(), (std::vector<TMyCardItem*>{c, a}));
}

TEST_F(CardArrange, DraggingOneOfSeveralMovesThemAllInOneStep)
{
    form->Document->SetSelection({a, b});
    Drag(View(), ViewPoint(1500, 1200), ViewPoint(1500, 1200) + QPoint(40, 30));
    // The distance is taken from where a ended, not from the pixels, since snapping may adjust it.
    // What matters is that b moved by exactly the same amount.
    const int dx = a->Left() - 1000;
    const int dy = a->Top() - 1000;
    EXPECT_GT(dx, 0);
    EXPECT_GT(dy, 0);
    EXPECT_EQ(b->BoundsRect(), (TRect{3000 + dx, 2000 + dy, 4500 + dx, 3000 + dy}));
    EXPECT_EQ(c->BoundsRect(), (TRect{5000, 500, 5500, 2500}));
    EXPECT_EQ(Selection(), (std::vector<TMyCardItem*>{a, b}));
    // The drag sent four moves but leaves one step, so a single undo brings both items back.
    EXPECT_EQ(form->Document->History().count(), 1);
    Child<QAction>(*form, "Action_EditUndo")->trigger();
    EXPECT_EQ(a->BoundsRect(), (TRect{1000, 1000, 2000, 1500}));
    EXPECT_EQ(b->BoundsRect(), (TRect{3000, 2000, 4500, 3000}));
    EXPECT_EQ(Selection(), (std::vector<TMyCardItem*>{a, b}));
}

TEST_F(CardArrange, SeveralDraggedPastTheCardsEdgeStopThereTogether)
{
    form->Document->SetSelection({a, b});
    // 200 pixels left are about 2645 card units: a's left edge would be at -1645.
    Drag(View(), ViewPoint(1500, 1200), ViewPoint(1500, 1200) - QPoint(200, 0));
    // The group can go left by 1000 at most, the distance of a from the edge. b has 3000 to spare
    // but moves the same 1000, so the gap between them is kept.
    EXPECT_EQ(a->BoundsRect(), (TRect{0, 1000, 1000, 1500}));
    EXPECT_EQ(b->BoundsRect(), (TRect{2000, 2000, 3500, 3000}));
}

TEST_F(CardArrange, ArrowKeysMoveEverySelectedItemInOneStepEach)
{
    form->Document->SetSelection({a, c});
    // An arrow key moves by 100 units, and with Alt by 10: a goes from (1000, 1000) to (1100,
    // 990).
    QTest::keyClick(View(), Qt::Key_Right);
    QTest::keyClick(View(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(a->BoundsRect(), (TRect{1100, 990, 2100, 1490}));
    EXPECT_EQ(c->BoundsRect(), (TRect{5100, 490, 5600, 2490}));
    EXPECT_EQ(b->BoundsRect(), (TRect{3000, 2000, 4500, 3000}));
    EXPECT_EQ(form->Document->History().count(), 2);
    QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(a->BoundsRect(), (TRect{1000, 1000, 2000, 1500}));
    EXPECT_EQ(c->BoundsRect(), (TRect{5000, 500, 5500, 2500}));
    // The group stops at the card's top edge: c is at 500 there, so five steps
    // up take it to 0 and the sixth does nothing.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(View(), Qt::Key_Up);
    EXPECT_EQ(c->Top(), 0);
    // a has room above it, yet it stops at 1000 - 500 = 500 together with c.
    EXPECT_EQ(a->Top(), 500);
}

TEST_F(CardArrange, CtrlASelectsAllEscapeClearsDeleteRemovesAllInOneStep)
{
    Prompts::HookSet hooks;
    QString asked;
    // Answers the question before deleting with yes and keeps its caption, which must give the
    // number of items.
    hooks.messageBox = [&](const Prompts::MessageRequest& request) {
        asked = request.caption;
        return Prompts::Answer::Yes;
    };
    const Prompts::ScopedHooks scoped(hooks);
    QTest::keyClick(View(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Selection(), (std::vector<TMyCardItem*>{a, b, c}));
    QTest::keyClick(View(), Qt::Key_Escape);
    EXPECT_TRUE(Selection().empty());

    form->Document->SetSelection({a, c});
    QTest::keyClick(View(), Qt::Key_Delete);
    EXPECT_EQ(asked, QStringLiteral("2 個の項目"));
    ASSERT_EQ(form->Card->Count(), 1);
    EXPECT_EQ(form->Card->ItemAt(0), b);
    EXPECT_EQ(form->Document->History().count(), 1);
    Child<QAction>(*form, "Action_EditUndo")->trigger();
    ASSERT_EQ(form->Card->Count(), 3);
    // Undo has to bring back the same objects at their old places in the order, not equal copies
    // at the end; the pointers held by this test are compared.
    EXPECT_EQ(form->Card->ItemAt(0), a);
    EXPECT_EQ(form->Card->ItemAt(2), c);
}

TEST_F(CardArrange, FrontAndBackKeepTheOrderOfTheSelectedItems)
{
    // A fourth item that is not selected makes it visible that the moved items pass it and that
    // the others keep their order.
    TMyCardShape* d = AddShape({0, 0, 100, 100});
    form->Document->SetSelection({c, a});
    Child<QAction>(*form, "Action_EditBringToFront")->trigger();
    // The selection was given as c, a, but a stays below c: the order on the card counts, not the
    // order of selecting.
    EXPECT_EQ(CardOrder(*form->Card), (std::vector<TMyCardItem*>{b, d, a, c}));
    Child<QAction>(*form, "Action_EditSendToBack")->trigger();
    EXPECT_EQ(CardOrder(*form->Card), (std::vector<TMyCardItem*>{a, c, b, d}));
    // Front and back were two steps, so the first order returns after two undos.
    Child<QAction>(*form, "Action_EditUndo")->trigger();
    Child<QAction>(*form, "Action_EditUndo")->trigger();
    EXPECT_EQ(CardOrder(*form->Card), (std::vector<TMyCardItem*>{a, b, c, d}));
}

// Gives an action and the bounds it must produce, starting from the fixture's positions in every
// case.
struct AlignCase
{
    const char* action;
    TRect a, b,
        c; // a {1000, 1000, 2000, 1500}, b {3000, 2000, 4500, 3000}, c {5000, 500, 5500, 2500}
};

// Worked by hand: the common bounds are (1000, 500)-(5500, 3000).
const AlignCase kAlignCases[] = {
    {"Action_AlignLeft",
     {1000, 1000, 2000, 1500},
     {1000, 2000, 2500, 3000},
     {1000, 500, 1500, 2500}},
    // centre 3250
    {"Action_AlignHorizontalCentre",
     {2750, 1000, 3750, 1500},
     {2500, 2000, 4000, 3000},
     {3000, 500, 3500, 2500}},
    {"Action_AlignRight",
     {4500, 1000, 5500, 1500},
     {4000, 2000, 5500, 3000},
     {5000, 500, 5500, 2500}},
    {"Action_AlignTop", {1000, 500, 2000, 1000}, {3000, 500, 4500, 1500}, {5000, 500, 5500, 2500}},
    // centre 1750
    {"Action_AlignVerticalCentre",
     {1000, 1500, 2000, 2000},
     {3000, 1250, 4500, 2250},
     {5000, 750, 5500, 2750}},
    {"Action_AlignBottom",
     {1000, 2500, 2000, 3000},
     {3000, 2000, 4500, 3000},
     {5000, 1000, 5500, 3000}},
    // a and c stay; widths 3000 in 4500: two gaps of 750
    {"Action_DistributeHorizontally",
     {1000, 1000, 2000, 1500},
     {2750, 2000, 4250, 3000},
     {5000, 500, 5500, 2500}},
    // c (top) and b (bottom) stay; heights 3500 in 2500: two gaps of -500
    {"Action_DistributeVertically",
     {1000, 2000, 2000, 2500},
     {3000, 2000, 4500, 3000},
     {5000, 500, 5500, 2500}},
    // bounds 4500 wide on 9100: left at 2300, all 1300 to the right
    {"Action_AlignCardHorizontalCentre",
     {2300, 1000, 3300, 1500},
     {4300, 2000, 5800, 3000},
     {6300, 500, 6800, 2500}},
    // bounds 2500 high on 5500: top at 1500, all 1000 down
    {"Action_AlignCardVerticalCentre",
     {1000, 2000, 2000, 2500},
     {3000, 3000, 4500, 4000},
     {5000, 1500, 5500, 3500}},
};

TEST_F(CardArrange, AlignMenuLinesUpTheSelectionInOneStepEach)
{
    ASSERT_EQ(Child<QMenu>(*form, "MenuItem_Align")->title(), QStringLiteral("配置(&A)"));
    // The alignments, then a separator and the four turns and mirrors.
    ASSERT_EQ(Child<QMenu>(*form, "MenuItem_Align")->actions().size(), std::size(kAlignCases) + 5);
    for (const AlignCase& k : kAlignCases) {
        SCOPED_TRACE(k.action);
        auto* action = form->findChild<QAction*>(k.action);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(Child<QMenu>(*form, "MenuItem_Align")->actions().contains(action));
        form->Document->SetSelection({a, b, c});
        const int steps = form->Document->History().index();
        action->trigger();
        EXPECT_EQ(a->BoundsRect(), k.a);
        EXPECT_EQ(b->BoundsRect(), k.b);
        EXPECT_EQ(c->BoundsRect(), k.c);
        EXPECT_EQ(form->Document->History().index(), steps + 1);
        Child<QAction>(*form, "Action_EditUndo")->trigger();
        EXPECT_EQ(a->BoundsRect(), (TRect{1000, 1000, 2000, 1500}));
        EXPECT_EQ(b->BoundsRect(), (TRect{3000, 2000, 4500, 3000}));
    }
    // One item is lined up with the card.
    form->Document->Select(b);
    form->findChild<QAction*>("Action_AlignRight")->trigger();
    EXPECT_EQ(b->BoundsRect(), (TRect{7600, 2000, 9100, 3000}));
    EXPECT_EQ(form->Document->Selected(), b);
    // Without a selection the entries are off.
    form->Document->Select(nullptr);
    for (QAction* action : Child<QMenu>(*form, "MenuItem_Align")->actions())
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
        }
}

// Worked by hand: a and b span (1000, 1000)-(4500, 3000), centre (2750, 2000).
// A quarter turn clockwise takes a's centre (1500, 1250) to (3500, 750) and b's
// (3750, 2500) to (2250, 3000); each frame keeps its size and turns by 90 degrees.
TEST_F(CardArrange, TurningSeveralItemsGoesAboutTheirCommonCentreInOneStep)
{
    form->Document->SetSelection({a, b});
    const int steps = form->Document->History().count();
    Child<QAction>(*form, "Action_RotateRight")->trigger();
    EXPECT_EQ(a->BoundsRect(), Rect(3000, 500, 4000, 1000));
    EXPECT_EQ(b->BoundsRect(), Rect(1500, 2500, 3000, 3500));
    EXPECT_EQ(a->Rotation(), 900);
    EXPECT_EQ(b->Rotation(), 900);
    EXPECT_EQ(form->Document->History().count(), steps + 1);
    EXPECT_EQ(Selection(), (std::vector<TMyCardItem*>{a, b}));

    // The turned outline is what a click hits: below b's unturned frame.
    form->Document->Select(nullptr);
    QTest::mouseClick(View(), Qt::LeftButton, {}, ViewPoint(2000, 3600));
    EXPECT_EQ(form->Document->Selected(), b);

    form->Document->Undo();
    EXPECT_EQ(a->BoundsRect(), Rect(1000, 1000, 2000, 1500));
    EXPECT_EQ(b->BoundsRect(), Rect(3000, 2000, 4500, 3000));
    EXPECT_EQ(a->Rotation(), 0);
    EXPECT_EQ(b->Rotation(), 0);
}

// The handle above the selected item turns it to face the pointer from its
// centre; Shift keeps to 15-degree steps. The whole drag is one step.
TEST_F(CardArrange, TurningHandleTurnsTheItemShiftBySteps)
{
    QWidget* handle = form->Page->PaintBox_Rotator;
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "shift" : "free");
        a->SetPlacement({{1000, 1000, 2000, 1500}});
        form->Document->Select(a);
        ASSERT_TRUE(handle->isVisible());
        const QPoint centre = ViewPoint(1500, 1250);
        EXPECT_LT(handle->geometry().center().y(), ViewPoint(0, 1000).y()); // above the frame
        EXPECT_NEAR(handle->geometry().center().x(), centre.x(), 1);
        const int steps = form->Document->History().count();
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
        // Right of the centre and a little below: about 93 degrees.
        const QPoint to = handle->mapFromGlobal(View()->mapToGlobal(centre + QPoint(100, 5)));
        Drag(handle, handle->rect().center(), to, modifiers);
        if (shift)
            EXPECT_EQ(a->Rotation(), 900);
        else
            EXPECT_NEAR(a->Rotation(), 929, 3);
        EXPECT_EQ(a->BoundsRect(), Rect(1000, 1000, 2000, 1500)); // about its centre
        EXPECT_EQ(form->Document->History().count(), steps + 1);
        EXPECT_EQ(form->Document->History().undoText(), QStringLiteral("回転"));
    }
}

// A turned item is resized by the handles on its turned outline, along its own
// axes: turned a quarter, its right edge lies at the bottom of the outline; dragged
// 38 pixels (about 500 units) down, the frame is 500 units wider and the outline's
// top stays where it was.
TEST_F(CardArrange, HandlesOfATurnedItemResizeItAlongItsOwnAxes)
{
    a->SetPlacement({{1000, 1000, 3000, 2000}, 900});
    form->Document->Select(a);
    ASSERT_EQ(TurnedBounds(*a), Rect(1500, 500, 2500, 2500));
    const int steps = form->Document->History().count();
    const QPoint handle = Frame()->mapFromGlobal(View()->mapToGlobal(ViewPoint(2000, 2500)));
    DragFrame(handle, QPoint(0, 38));
    EXPECT_EQ(a->Rotation(), 900);
    EXPECT_NEAR(a->Width(), 2500, 20);
    EXPECT_EQ(a->Height(), 1000);
    EXPECT_NEAR(TurnedBounds(*a).Top, 500, 2);
    EXPECT_EQ(TurnedBounds(*a).Left, 1500);
    EXPECT_EQ(form->Document->History().count(), steps + 1);
    // Inside the outline, away from the handles, the item moves as a whole.
    const TRect before = a->BoundsRect();
    DragFrame(Frame()->mapFromGlobal(View()->mapToGlobal(ViewPoint(2000, 1500))), QPoint(20, 0));
    EXPECT_EQ(a->Width(), before.Width());
    EXPECT_GT(a->Left(), before.Left);
}

// a turned 30 degrees at (1000, 3000)-(3000, 4000): its bottom-right corner lies
// at (2616.03, 4433.01), the outline's lowest point, its top-left at (1383.97,
// 2566.99). Taken from just below the outline's bounds, the corner handle is dragged
// 28 and 3 pixels (370 and 40 units) to about (2986, 4473): 14 units from b's
// left edge, which pulls it there, and near no line down, so the grid takes it to
// 4500. With Alt it stays where the pointer puts it.
TEST_F(CardArrange, TurnedItemsHandleSnapsAltDoesNotShiftKeepsProportions)
{
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::AltModifier),
          Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        SCOPED_TRACE(modifiers.toInt());
        a->SetPlacement({{1000, 3000, 3000, 4000}, 300});
        form->Document->Select(a);
        const int steps = form->Document->History().count();
        const QPoint press =
            Frame()->mapFromGlobal(View()->mapToGlobal(ViewPoint(2616, 4433) + QPoint(0, 4)));
        ASSERT_TRUE(Frame()->rect().contains(press));
        const QPoint start = Frame()->mapToGlobal(press);
        QTest::mousePress(Frame(), Qt::LeftButton, modifiers, press);
        MoveWithButton(Frame(), Frame()->mapFromGlobal(start + QPoint(14, 1)), modifiers);
        MoveWithButton(Frame(), Frame()->mapFromGlobal(start + QPoint(28, 3)), modifiers);
        const std::array<TCardPointF, 4> corners = TurnedCorners(a->Placement());
        if (modifiers == Qt::AltModifier) {
            EXPECT_NEAR(corners[2].X, 2986, 3);
            EXPECT_NEAR(corners[2].Y, 4473, 3);
            EXPECT_TRUE(form->Page->Guides().empty());
        } else if (modifiers == Qt::ShiftModifier) {
            // Not snapped; the 2 : 1 frame grows by its larger scale.
            EXPECT_NEAR(a->Width(), 2 * a->Height(), 1);
            EXPECT_GT(a->Width(), 2000);
            EXPECT_TRUE(form->Page->Guides().empty());
        } else {
            EXPECT_NEAR(corners[2].X, 3000, 1);
            EXPECT_NEAR(corners[2].Y, 4500, 1);
            EXPECT_EQ(form->Page->Guides(), (std::vector<SnapGuide>{{SnapGuide::Vertical, 3000}}));
        }
        EXPECT_NEAR(corners[0].X, 1383.97, 1);
        EXPECT_NEAR(corners[0].Y, 2566.99, 1);
        EXPECT_EQ(a->Rotation(), 300);
        QTest::mouseRelease(Frame(), Qt::LeftButton, modifiers,
                            Frame()->mapFromGlobal(start + QPoint(28, 3)));
        EXPECT_TRUE(form->Page->Guides().empty());
        EXPECT_EQ(form->Document->History().count(), steps + 1);
    }
}

// Mirrored text or codes would be unreadable: the two mirror entries are off
// while a label or a QR code is among the selection.
TEST_F(CardArrange, MirrorEntriesAreOffForLabelsAndQrCodes)
{
    TMyCardLabel* label = AddNewLabel(*form->Card);
    TMyCardQrCode* code = AddNewQrCode(*form->Card);
    QAction* flipH = Child<QAction>(*form, "Action_FlipHorizontal");
    QAction* flipV = Child<QAction>(*form, "Action_FlipVertical");
    const struct
    {
        std::vector<TMyCardItem*> selection;
        bool enabled;
    } cases[] = {
        {{a}, true},         {{a, b}, true},  {{label}, false},
        {{a, label}, false}, {{code}, false}, {{}, false},
    };
    for (const auto& c : cases) {
        form->Document->SetSelection(c.selection);
        EXPECT_EQ(flipH->isEnabled(), c.enabled);
        EXPECT_EQ(flipV->isEnabled(), c.enabled);
        EXPECT_EQ(Child<QAction>(*form, "Action_RotateRight")->isEnabled(), !c.selection.empty());
    }
    form->Document->SetSelection({a});
    flipH->trigger();
    EXPECT_TRUE(a->FlipH());
    EXPECT_FALSE(a->FlipV());
    EXPECT_EQ(a->BoundsRect(), Rect(1000, 1000, 2000, 1500)); // mirrored in place
}

TEST_F(CardArrange, CornerHandleResizesFromThatCornerShiftKeepsProportions)
{
    form->Document->Select(b);
    ASSERT_TRUE(Frame()->isVisible());
    // Two pixels in from the frame's corner lies within the handle; a press further in would move
    // the item instead.
    DragFrame(QPoint(Frame()->width() - 2, Frame()->height() - 2), QPoint(40, 20));
    EXPECT_EQ(b->Left(), 3000);
    EXPECT_EQ(b->Top(), 2000);
    // 40 and 20 pixels are about 529 and 264 card units, snapped to a line.
    EXPECT_GT(b->Width(), 1500 + 400);
    EXPECT_GT(b->Height(), 1000 + 200);
    EXPECT_EQ(form->Document->History().count(), 1);

    // The top-left handle with Shift: the bottom-right corner stays and the sides
    // keep their 3 : 2.
    b->SetBoundsRect({3000, 2000, 4500, 3000});
    form->Document->Select(b);
    // The pointer goes 60 pixels left, about 794 units, but just 10 up, about 132. The larger pull
    // decides: the width grows by more than 600 and the height follows in proportion.
    DragFrame(QPoint(2, 2), QPoint(-60, -10), Qt::ShiftModifier);
    // The allowance of 15 units is a little over one view pixel, room for rounding between pixels
    // and card units.
    EXPECT_NEAR(b->BoundsRect().Right, 4500, 15);
    EXPECT_NEAR(b->BoundsRect().Bottom, 3000, 15);
    EXPECT_GT(b->Width(), 1500 + 600);
    EXPECT_NEAR(static_cast<double>(b->Width()) / b->Height(), 1.5, 0.03);
}

TEST_F(CardArrange, DragSnapsToAnotherItemsEdgeWithAGuideAltDoesNot)
{
    a->SetBoundsRect({1000, 1000, 2050, 1500}); // its right edge off the grid
    for (const bool alt : {false, true}) {
        SCOPED_TRACE(alt ? "alt" : "snapping");
        // The first round has moved b, so each round starts again from the same place.
        b->SetBoundsRect({3000, 2000, 4500, 3000});
        form->Document->Select(b);
        const QPoint press(100, 50);
        // Kept in screen coordinates, because the frame has moved by the time the later positions
        // are mapped into it.
        const QPoint start = Frame()->mapToGlobal(press);
        const Qt::KeyboardModifiers modifiers = alt ? Qt::AltModifier : Qt::NoModifier;
        QTest::mousePress(Frame(), Qt::LeftButton, modifiers, press);
        // From view pixel 226 to 154: b's left edge at 2037, 13 units from a's right.
        MoveWithButton(Frame(), Frame()->mapFromGlobal(start + QPoint(-72, 0)), modifiers);
        if (alt) {
            EXPECT_NE(b->Left(), 2050);
            EXPECT_TRUE(form->Page->Guides().empty());
        } else {
            // The edge lands on 2050 exactly, although the pointer is 13 units away and 2050 is no
            // grid line; the guide must stand at that same position.
            EXPECT_EQ(b->Left(), 2050);
            const std::vector<SnapGuide>& guides = form->Page->Guides();
            EXPECT_NE(std::find(guides.begin(), guides.end(), SnapGuide{SnapGuide::Vertical, 2050}),
                      guides.end());
        }
        // Snapping shifts the whole item; moving one edge alone would change the width.
        EXPECT_EQ(b->Width(), 1500);
        QTest::mouseRelease(Frame(), Qt::LeftButton, modifiers,
                            Frame()->mapFromGlobal(start + QPoint(-72, 0)));
        // Guides belong to a running drag and must be gone after the release.
        EXPECT_TRUE(form->Page->Guides().empty());
    }
}

TEST_F(CardArrange, SnappingOffPlacesWhereThePointerPuts)
{
    a->SetBoundsRect({1000, 1000, 2050, 1500});
    Child<QAction>(*form, "Action_ViewSnap")->setChecked(false);
    // Switching the action stores the choice at once, without closing the window.
    EXPECT_FALSE(Settings::Value(QStringLiteral("CardView/Snap")).toBool());
    form->Document->Select(b);
    DragFrame(QPoint(100, 50), QPoint(-72, 0));
    // The left edge starts at view pixel 226 and ends at 154, and 154 * 9100 / 688 is 2036.9,
    // rounded to 2037. Neither a's edge at 2050 nor the grid line at 2000 draws it in.
    EXPECT_EQ(b->Left(), 2037);
    EXPECT_NE(b->Left() % 100, 0);
    // The choice is stored, so it is switched on again for the tests that follow.
    Child<QAction>(*form, "Action_ViewSnap")->setChecked(true);
}

TEST_F(CardArrange, PositionAndSizeAreTypedInTenthsOfAMillimetre)
{
    b->SetBoundsRect({3004, 2000, 4500, 3000}); // left not on a tenth
    form->Document->Select(b);
    ASSERT_TRUE(Child<QAction>(*form, "Action_EditPositionSize")->isEnabled());
    struct Typed
    {
        const char* name;
        double left, top, width, height, degrees;
        TRect expected;
        int32_t rotation;
    };
    const Typed cases[] = {
        {"typed", 12.3, 4.5, 20.0, 10.1, 0, {1230, 450, 3230, 1460}, 0},
        // Values left as shown keep their exact units: 30.0 is 3004 rounded.
        {"only the height", 30.0, 20.0, 15.0, 12.0, 0, {3004, 2000, 4500, 3200}, 0},
        // The turn to a tenth of a degree, about the frame's centre.
        {"turned", 30.0, 20.0, 15.0, 10.0, 30.5, {3004, 2000, 4500, 3000}, 305},
    };
    for (const Typed& k : cases) {
        SCOPED_TRACE(k.name);
        b->SetBoundsRect({3004, 2000, 4500, 3000});
        QTimer::singleShot(0, form.get(), [&] {
            auto* dialog = qobject_cast<TPositionSizeDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_DOUBLE_EQ(dialog->Edit_Left->value(), 30.0);
            EXPECT_DOUBLE_EQ(dialog->Edit_Width->value(), 15.0);
            dialog->Edit_Left->setValue(k.left);
            dialog->Edit_Top->setValue(k.top);
            dialog->Edit_Width->setValue(k.width);
            dialog->Edit_Height->setValue(k.height);
            dialog->Edit_Rotation->setValue(k.degrees);
            dialog->Button_OK->click();
        });
        const int steps = form->Document->History().index();
        Child<QAction>(*form, "Action_EditPositionSize")->trigger();
        EXPECT_EQ(b->BoundsRect(), k.expected);
        EXPECT_EQ(b->Rotation(), k.rotation);
        EXPECT_EQ(form->Document->History().index(), steps + 1);
    }
    Child<QAction>(*form, "Action_EditUndo")->trigger();
    EXPECT_EQ(b->Rotation(), 0);
    Child<QAction>(*form, "Action_EditUndo")->trigger();
    EXPECT_EQ(b->BoundsRect(), (TRect{3004, 2000, 4500, 3000}));

    // Cancel changes nothing.
    QTimer::singleShot(0, form.get(), [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    const int steps = form->Document->History().index();
    Child<QAction>(*form, "Action_EditPositionSize")->trigger();
    EXPECT_EQ(form->Document->History().index(), steps);
    // Several selected: no single item to type.
    form->Document->SetSelection({a, b});
    EXPECT_FALSE(Child<QAction>(*form, "Action_EditPositionSize")->isEnabled());
}

TEST_F(CardArrange, ItemAddedFromTheContextMenuGoesWhereItOpened)
{
    // View pixel (344, 208) is card point (4550, 2750) exactly.
    const QPoint pos(344, 208);
    // The event is sent straight to the view with the position where the menu opens; that position
    // decides where the next item goes.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, View()->mapToGlobal(pos));
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(View(), &event);
    // The menu is closed before the action runs, so the remembered position has to survive the
    // closing.
    Child<QMenu>(*form, "PopupMenu_Card")->close();
    Child<QAction>(*form, "Action_EditAddShape")->trigger();
    // A new item is put on top, which is the last place in the card's order.
    TMyCardItem* added = form->Card->ItemAt(form->Card->Count() - 1);
    EXPECT_EQ(added->BoundsRect(), (TRect{4550, 2750, 5550, 3750}));
    // Added again without the menu: the top-left corner, as always.
    Child<QAction>(*form, "Action_EditAddShape")->trigger();
    EXPECT_EQ(form->Card->ItemAt(form->Card->Count() - 1)->BoundsRect(), (TRect{0, 0, 1000, 1000}));

    // Near the card's corner the new item stays on the card.
    const QPoint corner(680, 410);
    // Pixel (680, 410) is about card point (8994, 5420). An item of 1000 x 1000 there would reach
    // past 9100 and 5500, so it is moved back to 9100 - 1000 = 8100 and 5500 - 1000 = 4500.
    QContextMenuEvent late(QContextMenuEvent::Mouse, corner, View()->mapToGlobal(corner));
    QSpontaneKeyEvent::setSpontaneous(&late);
    QApplication::instance()->notify(View(), &late);
    Child<QMenu>(*form, "PopupMenu_Card")->close();
    Child<QAction>(*form, "Action_EditAddShape")->trigger();
    EXPECT_EQ(form->Card->ItemAt(form->Card->Count() - 1)->BoundsRect(),
              (TRect{8100, 4500, 9100, 5500}));
}

TEST_F(CardArrange, ZoomKeepsTheSelectionFitAndTrueSize)
{
    form->Document->SetSelection({a, b});
    Child<QAction>(*form, "Action_ViewZoomUp")->trigger();
    EXPECT_EQ(Selection(), (std::vector<TMyCardItem*>{a, b}));
    form->Document->Select(c);
    Child<QAction>(*form, "Action_ViewZoomDown")->trigger();
    EXPECT_EQ(form->Document->Selected(), c);
    EXPECT_EQ(Frame()->geometry(),
              QRect(QPoint(c->Left() * View()->width() / kDefaultCardWidth,
                           c->Top() * View()->height() / kDefaultCardHeight),
                    QPoint(c->BoundsRect().Right * View()->width() / kDefaultCardWidth,
                           c->BoundsRect().Bottom * View()->height() / kDefaultCardHeight)));

    // 91 x 55 mm at 96 dpi.
    Child<QAction>(*form, "Action_ViewTrueSize")->trigger();
    EXPECT_EQ(View()->size(), QSize(344, 208));

    Child<QAction>(*form, "Action_ViewFit")->trigger();
    const QSize room = form->Page->ScrollBox1->viewport()->size();
    const QSize used = form->Page->Panel1->size() + QSize(16, 16);
    EXPECT_LE(used.width(), room.width());
    EXPECT_LE(used.height(), room.height());
    Child<QAction>(*form, "Action_ViewZoomUp")->trigger();
    const QSize larger = form->Page->Panel1->size() + QSize(16, 16);
    EXPECT_TRUE(larger.width() > room.width() || larger.height() > room.height());
}

TEST_F(CardArrange, GridAndSnappingAreRemembered)
{
    Child<QAction>(*form, "Action_ViewGrid")->setChecked(true);
    Child<QAction>(*form, "Action_ViewSnap")->setChecked(false);
    EXPECT_TRUE(form->Page->ShowGrid());
    EXPECT_FALSE(form->Page->Snapping());
    // The first window is destroyed before the next one is built, so the values can come from the
    // stored settings alone.
    form.reset();
    form = std::make_unique<TForm1>(Environment());
    EXPECT_TRUE(Child<QAction>(*form, "Action_ViewGrid")->isChecked());
    // Both the menu's check mark and the page itself are tested, since a window could restore one
    // and forget the other.
    EXPECT_TRUE(form->Page->ShowGrid());
    EXPECT_FALSE(Child<QAction>(*form, "Action_ViewSnap")->isChecked());
    EXPECT_FALSE(form->Page->Snapping());
    // The choices outlast the window, so they are set back for later tests.
    Child<QAction>(*form, "Action_ViewGrid")->setChecked(false);
    Child<QAction>(*form, "Action_ViewSnap")->setChecked(true);
}

TEST_F(CardArrange, DoubleClickOpensTheClickedItemsDialog)
{
    QStringList opened;
    // The list grows when the action for a shape is triggered, which shows which dialog was asked
    // for without looking at the dialog itself.
    QObject::connect(Child<QAction>(*form, "Action_EditShape"), &QAction::triggered, form.get(),
                     [&] { opened << QStringLiteral("shape"); });
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    // The dialog blocks in its own event loop, so a repeating timer looks every 20 ms for a modal
    // dialog and cancels it; without it the test would hang there.
    closer.start(20);
    // Two other items are selected first, so the double click has to select c alone before the
    // dialog opens for it.
    form->Document->SetSelection({a, b});
    QTest::mouseDClick(View(), Qt::LeftButton, {}, ViewPoint(5200, 1000));
    EXPECT_EQ(form->Document->Selected(), c);
    // The dialog may be opened after the double click has returned, so the wait keeps handling
    // events until the action has been triggered once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }));
}

} // namespace

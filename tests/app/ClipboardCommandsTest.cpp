/*
 * Drives copy, cut, paste, duplicate and undo on the card page through Ctrl+key presses and
 * actions, then reads the result off the card's items, the selection, the undo history and the
 * clipboard. The fixture gives a test two shapes of its own, an empty history and a known
 * clipboard text, so counts start from 2 items and 0 steps. Items are read by index in stacking
 * order, so what a command adds turns up from index 2. The clipboard is shared by the whole
 * process, so SetUp or the test itself puts there what the test relies on.
 */
#include "AppTestHelpers.h"
#include "card/CardClipboard.h"
#include "card/SampleCard.h"

#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <functional>

namespace {

// The card page with two shapes of its own, the clipboard holding a text.
class ItemCommandsClipboard : public FormTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because the lines below already use form. The history is
        // cleared after the shapes are added, so that a later count of 1 means the command under
        // test made exactly one step.
        FormTest::SetUp();
        ShowCardPage();
        form->Document->Clear();
        first = AddShape(TRect{1000, 1000, 3000, 2000}, clRed);
        second = AddShape(TRect{4000, 2500, 5000, 4000}, clBlue);
        form->Document->ClearHistory();
        // A test that finds this text again has shown that its command left the clipboard alone.
        // Setting it also replaces whatever an earlier test copied.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    }

    // Bounds are in hundredths of a millimetre, left, top, right, bottom: {1000, 1000, 3000, 2000}
    // is 20 mm wide and 10 mm high.
    TMyCardShape* AddShape(const TRect& bounds, TColor color)
    {
        TMyCardShape* shape = AddNewShape(*form->Card);
        shape->SetBoundsRect(bounds);
        shape->Brush.Color = color;
        return shape;
    }

    // Ctrl+key on the card view, as the user presses it.
    void Press(Qt::Key key)
    {
        QTest::keyClick(form->Page->PaintBox_Card, key, Qt::ControlModifier);
    }

    // Lists the places from the bottom item to the top one. Comparing by value also works where
    // the card holds new objects, as after Clear and a paste, when first and second no longer
    // stand for its items.
    std::vector<TRect> Bounds() const
    {
        std::vector<TRect> bounds;
        for (int i = 0; i < form->Card->Count(); ++i)
            bounds.push_back(Item(i)->BoundsRect());
        return bounds;
    }

    // Kept as pointers so that the undo tests can check for the very same objects, not just for
    // equal ones.
    TMyCardShape* first = nullptr;
    TMyCardShape* second = nullptr;
};

TEST_F(ItemCommandsClipboard, CopyAndPasteAddsAShiftedCopyThatOneUndoRemoves)
{
    form->Document->Select(first);
    Press(Qt::Key_C);
    EXPECT_TRUE(HasCardItems(*QGuiApplication::clipboard()->mimeData()));
    Press(Qt::Key_V);

    // The place copied from is taken by the original: 2 mm right and down.
    ASSERT_EQ(form->Card->Count(), 3);
    auto* pasted = dynamic_cast<TMyCardShape*>(Item(2));
    ASSERT_NE(pasted, nullptr);
    // The shift is 200 units on both axes: left 1000 becomes 1200 and right 3000 becomes 3200, so
    // the size stays 2000 x 1000.
    EXPECT_EQ(pasted->BoundsRect(), (TRect{1200, 1200, 3200, 2200}));
    EXPECT_EQ(pasted->Brush.Color, clRed);
    EXPECT_EQ(form->Document->Selection(), std::vector<TMyCardItem*>{pasted});
    // Adding the copy and selecting it must count as a single step, or the one undo below would
    // not take the copy off.
    EXPECT_EQ(form->Document->History().count(), 1);

    Press(Qt::Key_Z);
    EXPECT_EQ(form->Card->Count(), 2);
    EXPECT_EQ(Item(0), first);
    EXPECT_EQ(Item(1), second);
    EXPECT_TRUE(form->Document->Selection().empty());
}

TEST_F(ItemCommandsClipboard, PasteIntoAnEmptyCardKeepsThePlace)
{
    form->Document->SetSelection({first, second});
    Child<QAction>(*form, "Action_EditCopy")->trigger();
    // With the originals gone their places are free, so the paste is expected without the 2 mm
    // shift. The items must come from the clipboard's own data, since the card no longer has them.
    form->Document->Clear();
    Child<QAction>(*form, "Action_EditPaste")->trigger();

    EXPECT_EQ(Bounds(), (std::vector<TRect>{{1000, 1000, 3000, 2000}, {4000, 2500, 5000, 4000}}));
    EXPECT_EQ(form->Document->Selection().size(), 2u);
}

TEST_F(ItemCommandsClipboard, DuplicateOffsetsByTwoMillimetresAndLeavesTheClipboard)
{
    // Selected in reverse on purpose: copies made in selection order would put the blue shape's
    // copy below the red one's and fail the list below.
    form->Document->SetSelection({second, first});
    Press(Qt::Key_D);

    // The copies go on top in the originals' stacking order.
    EXPECT_EQ(Bounds(), (std::vector<TRect>{{1000, 1000, 3000, 2000},
                                            {4000, 2500, 5000, 4000},
                                            {1200, 1200, 3200, 2200},
                                            {4200, 2700, 5200, 4200}}));
    EXPECT_EQ(form->Document->Selection(), (std::vector<TMyCardItem*>{Item(2), Item(3)}));
    // Duplicating must not go by way of the clipboard, or the user would lose what was copied
    // before.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_EQ(form->Document->History().count(), 1);
}

TEST_F(ItemCommandsClipboard, CutTakesTheItemsOffInOneStep)
{
    form->Document->SetSelection({first, second});
    Press(Qt::Key_X);
    EXPECT_EQ(form->Card->Count(), 0);
    EXPECT_TRUE(HasCardItems(*QGuiApplication::clipboard()->mimeData()));

    Child<QAction>(*form, "Action_EditUndo")->trigger();
    EXPECT_EQ(form->Card->Count(), 2);
    // Undoing a cut puts back the original object, so pointers held elsewhere, such as first,
    // still match the item on the card.
    EXPECT_EQ(Item(0), first);
    EXPECT_EQ(form->Document->Selection().size(), 2u);
}

TEST_F(ItemCommandsClipboard, NothingSelectedCopiesNothing)
{
    form->Document->Select(nullptr);
    EXPECT_FALSE(Child<QAction>(*form, "Action_EditCopy")->isEnabled());
    // The keys are pressed as well as the action's state checked, because a key press that did get
    // through would replace the text or add an item.
    Press(Qt::Key_C);
    Press(Qt::Key_D);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_EQ(form->Card->Count(), 2);
}

TEST_F(ItemCommandsClipboard, TextOfAnotherProgramPastesAsALabel)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("  山田 太郎\r\n営業部\r\n"));
    Press(Qt::Key_V);

    ASSERT_EQ(form->Card->Count(), 3);
    auto* label = dynamic_cast<TMyCardLabel*>(Item(2));
    ASSERT_NE(label, nullptr);
    // The two leading spaces and the last line break are dropped, and the inner CR LF becomes a
    // single LF, so two lines remain.
    EXPECT_EQ(label->Caption(), "山田 太郎\n営業部");
    // The box takes both lines, so the editor shows no box too small for its text.
    EXPECT_TRUE(label->TextFits());
    EXPECT_EQ(form->Document->Selected(), label);
    Child<QAction>(*form, "Action_EditUndo")->trigger();
    EXPECT_EQ(form->Card->Count(), 2);
}

TEST_F(ItemCommandsClipboard, APicturePastesAsAPictureItem)
{
    // Width and height differ so that swapping them would show, and the pixel read below, (3, 2),
    // is the last one of the last row.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QGuiApplication::clipboard()->setImage(picture);
    Press(Qt::Key_V);

    ASSERT_EQ(form->Card->Count(), 3);
    auto* image = dynamic_cast<TMyCardImage*>(Item(2));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Picture.Width(), 4);
    EXPECT_EQ(image->Picture.Height(), 3);
    EXPECT_EQ(image->Picture.Image().pixelColor(3, 2), QColor(Qt::green));
}

// Drawing programs offer the SVG beside its source as text: the drawing wins and
// keeps its bytes as vectors.
TEST_F(ItemCommandsClipboard, ADrawingPastesAsAVectorPictureItem)
{
    const QByteArray svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><rect width="20" height="10" fill="#00f"/></svg>)";
    // Allocated without a delete because QClipboard::setMimeData takes ownership of the object.
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/svg+xml"), svg);
    mime->setText(QString::fromUtf8(svg));
    QGuiApplication::clipboard()->setMimeData(mime);
    Press(Qt::Key_V);

    ASSERT_EQ(form->Card->Count(), 3);
    auto* image = dynamic_cast<TMyCardImage*>(Item(2));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->Picture.IsVector());
    // Equal bytes show that the drawing is kept as it came, neither turned into pixels nor written
    // out anew.
    EXPECT_EQ(image->Picture.SaveToBytes(), svg);
    EXPECT_STREQ(image->ClassName(), "TMyCardVectorImage");
    Child<QAction>(*form, "Action_EditUndo")->trigger();
    EXPECT_EQ(form->Card->Count(), 2);
}

// A picture of another program gets a frame of its own proportions: 600 x 450
// pixels are 50.8 x 38.1 mm at 300 dpi, more than 30 mm, so 30 x 22.5 mm. With
// the mouse over the card it lands there; else in the middle of what is shown.
TEST_F(ItemCommandsClipboard, APictureLandsAtTheMouseInItsOwnProportions)
{
    QImage picture(600, 450, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QGuiApplication::clipboard()->setImage(picture);
    TPaintBox* view = form->Page->PaintBox_Card;
    const struct
    {
        const char* name;
        QPoint mouse; // view pixels
        bool atMouse;
    } cases[] = {
        {"over the card", {100, 80}, true},
        {"near its right edge", {view->width() - 5, 10}, true},
        {"off the card", {-50, -50}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Paste reads no position from the key press, so the real cursor has to be moved. The
        // check below stops the test where a platform ignores the move, since the places expected
        // later would mean nothing.
        QCursor::setPos(view->mapToGlobal(c.mouse));
        if (c.atMouse) {
            ASSERT_EQ(QCursor::pos(), view->mapToGlobal(c.mouse)) << "the platform moves no cursor";
        }
        Press(Qt::Key_V);
        // The pictures pile up over the cases, since none is undone, so the newest is the last
        // item and not a fixed index.
        auto* image = dynamic_cast<TMyCardImage*>(Item(form->Card->Count() - 1));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Width(), 3000);
        EXPECT_EQ(image->Height(), 2250);
        const TRect card = form->Card->Extent();
        EXPECT_GE(image->Left(), 0);
        EXPECT_LE(image->Left() + image->Width(), card.Right);
        if (c.atMouse) {
            // A rectangle without width or height turns a single view pixel into a card point, by
            // the page's own conversion at the current zoom.
            const TRect at =
                form->Page->ViewToCardRect({c.mouse.x(), c.mouse.y(), c.mouse.x(), c.mouse.y()});
            EXPECT_EQ(image->Top(), at.Top);
            // On the 9100 wide card the left edge can be at most 9100 - 3000 = 6100, so a paste 5
            // pixels from the right edge is pulled back to 6100.
            EXPECT_EQ(image->Left(), std::min(at.Left, card.Right - 3000)); // kept on the card
        } else {
            // The whole card is shown at this zoom: its middle.
            EXPECT_NEAR(image->Left() + 1500, card.Width() / 2, 20);
            // 1500 and 1125 are half the picture's size, so centres are compared. The 20 units
            // allow 0.2 mm of rounding.
            EXPECT_NEAR(image->Top() + 1125, card.Height() / 2, 20);
        }
    }
}

TEST_F(ItemCommandsClipboard, UnusableContentPastesNothingAndSaysSo)
{
    struct Case
    {
        const char* name;
        // A function rather than a ready object: the clipboard takes over the QMimeData it is
        // given, so it is built at the moment of its case.
        std::function<QMimeData*()> content;
    };
    const Case cases[] = {
        {"damaged items",
         [] {
             auto* mime = new QMimeData;
             // The length is given because these are raw bytes: two control bytes and the four
             // letters of "junk" make 6.
             mime->setData(QString::fromLatin1(kCardItemsMimeType), QByteArray("\x01\x02junk", 6));
             return mime;
         }},
        {"blank text",
         [] {
             auto* mime = new QMimeData;
             mime->setText(QStringLiteral(" \r\n\t"));
             return mime;
         }},
        {"refused drawing",
         [] {
             auto* mime = new QMimeData;
             mime->setData(
                 QStringLiteral("image/svg+xml"),
                 R"(<!DOCTYPE svg [<!ENTITY a "a">]><svg xmlns="http://www.w3.org/2000/svg">&a;</svg>)");
             return mime;
         }},
        {"foreign format",
         [] {
             auto* mime = new QMimeData;
             mime->setData(QStringLiteral("application/x-other"), "abc");
             return mime;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one window, so the last message is wiped first. Otherwise a case that
        // says nothing would pass on the text of the one before.
        Child<TStatusBar>(*form, "StatusBar1")->SetSimpleText({});
        QGuiApplication::clipboard()->setMimeData(c.content());
        Press(Qt::Key_V);
        // Still 2 in the last case too, because no case may add an item.
        EXPECT_EQ(form->Card->Count(), 2);
        EXPECT_EQ(form->Document->History().count(), 0);
        EXPECT_TRUE(Child<TStatusBar>(*form, "StatusBar1")
                        ->SimpleText()
                        .contains(QStringLiteral("貼り付け")));
    }
}

} // namespace

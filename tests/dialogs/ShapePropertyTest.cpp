/*
 * Drives the shape property dialog from both sides: through its SetItem and GetItem calls as the
 * program does, and through clicks and list choices as a user does. The tests hold the stored
 * shape, pen and brush apart from what the widgets show, because the two may differ when a value
 * has no list entry. Changes are counted through OnItemChange, and where the counter is installed
 * decides whether the setup before it counts. The drawing tests render one list entry into a small
 * image and probe single pixels, so their coordinates depend on that image's size and on the
 * entry's layout.
 */
#include "DialogTestHelpers.h"
#include "dialogs/ShapePropertyUnit.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

// The arguments are the fields these tests vary. Tests compare the result with GetItemPen as a
// whole, so a stray change in another compared field would show as well.
TPen Pen(TColor color, TPenStyle style, int width)
{
    TPen pen;
    pen.Color = color;
    pen.Style = style;
    pen.Width = width;
    return pen;
}

TBrush Brush(TColor color, TBrushStyle style)
{
    TBrush brush;
    brush.Color = color;
    brush.Style = style;
    return brush;
}

class ShapeDialog : public testing::Test
{
protected:
    // Counting starts at this call: anything reported earlier is lost, and the count is not reset
    // here. The handler captures the fixture, which owns both the form and the counter.
    void CountChanges()
    {
        form.OnItemChange = [this](QObject* sender) {
            EXPECT_EQ(sender, &form);
            ++changes;
        };
    }

    // Draws one entry of a list through its delegate, as the open list does.
    QImage RenderEntry(TOwnerDrawComboBox* combo, int index, bool selected)
    {
        // The 120 pixel width matters to the probes: column 60 is the centre, and columns 110 and
        // 115 lie near the right edge, beyond short texts.
        QImage image(120, ShapeDialog::kHeight, QImage::Format_RGB32);
        // Magenta is none of the expected colours, so an area the delegate leaves unpainted fails
        // the comparison instead of passing by chance.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        // This takes palette and font from the list's view, but also the view's own rectangle and
        // state. Both are therefore replaced afterwards; set earlier, they would be overwritten.
        option.initFrom(combo->view());
        option.rect = image.rect();
        // A plain assignment drops focus and hover flags copied from the view, so the drawing
        // depends on the selected flag alone.
        option.state = QStyle::State_Enabled;
        if (selected)
            option.state |= QStyle::State_Selected;
        combo->itemDelegate()->paint(&painter, option, combo->model()->index(index, 0));
        return image;
    }

    // The match is exact, so antialiased pixels blended with the background are not counted.
    static int CountPixels(const QImage& image, const QColor& color)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == color;
        return count;
    }

    QColor Highlight() const { return form.palette().color(QPalette::Highlight); }
    QColor HighlightedText() const { return form.palette().color(QPalette::HighlightedText); }

    static constexpr int kHeight = TShapePropertyForm::kItemHeight;
    // The row where a centred pen line or a brush sample is expected to cross the entry.
    static constexpr int kMiddle = kHeight / 2;
    TShapePropertyForm form;
    int changes = 0;
};

TEST_F(ShapeDialog, FormHasItsCaptionSizeAndLists)
{
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("図形のプロパティ"));
    EXPECT_EQ(form.size(), QSize(359, 241));
    EXPECT_EQ(form.ComboBox_Shape->count(), 25);
    EXPECT_EQ(form.ComboBox_PenStyle->currentText(), "0 psSolid");
    EXPECT_EQ(form.ComboBox_PenWidth->count(), 9);
    EXPECT_EQ(form.ComboBox_PenWidth->currentText(), "1");
    EXPECT_EQ(form.ComboBox_BrushStyle->count(), 8);
    EXPECT_EQ(form.ComboBox_BrushStyle->currentText(), "1 bsClear");
    EXPECT_EQ(form.ColorButton_PenColor->ButtonColor(), clBlack);
    EXPECT_EQ(form.ColorButton_BrushColor->ButtonColor(), clBlack);
    EXPECT_TRUE(form.Button1->isDefault());
    for (TOwnerDrawComboBox* combo : {form.ComboBox_Shape, form.ComboBox_PenStyle,
                                      form.ComboBox_PenWidth, form.ComboBox_BrushStyle}) {
        EXPECT_FALSE(combo->isEditable());
        QStyleOptionViewItem option;
        // The height is a literal rather than kItemHeight, so changing that constant makes this
        // check fail.
        EXPECT_EQ(combo->itemDelegate()->sizeHint(option, combo->model()->index(0, 0)).height(),
                  18);
    }
}

TEST_F(ShapeDialog, SetItemShapeSelectsTheEntryOfThatKind)
{
    // The position in this array is the expected list index, the value is the shape kind. The two
    // part at index 9: kind 11 comes before 9 and 10, and kind 100 follows 13 at index 14. Code
    // that took the index for the kind would fail here.
    const int order[] = {0,  1,   2,   3,   4,   5,   6,   7,   8,   11,  9,   10, 12,
                         13, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110};
    CountChanges();
    for (int i = 0; i < 25; ++i) {
        SCOPED_TRACE(order[i]);
        form.SetItemShape(order[i]);
        EXPECT_EQ(form.ComboBox_Shape->currentIndex(), i);
        // The space after the number matters: without it, kind 1 would also accept the entry of
        // kind 10 or 100.
        EXPECT_TRUE(form.ComboBox_Shape->currentText().startsWith(QString::number(order[i]) + " "));
    }
    // The loop ended on kind 110 at index 24. Moving back to index 9 gives the unknown kind below
    // a known entry to leave in place.
    form.SetItemShape(11);
    EXPECT_EQ(form.ComboBox_Shape->currentIndex(), 9);
    EXPECT_EQ(form.ComboBox_Shape->currentText(), QString::fromUtf8("11 三角形（下）"));

    form.SetItemShape(14); // no such entry: the previous one stays on show
    EXPECT_EQ(form.ComboBox_Shape->currentIndex(), 9);
    // The unknown kind is stored although the list cannot show it, so opening and accepting the
    // dialog does not have to alter the item.
    EXPECT_EQ(form.GetItemShape(), 14);
    // The counter ran through all the SetItemShape calls above, so setting the shape from code is
    // silent.
    EXPECT_EQ(changes, 0);
}

// Style and width fall back separately: psInsideFrame with width 12 shows solid and 1, while
// psClear with width 0 shows its own style entry but still 1 for the width.
TEST_F(ShapeDialog, PenOutsideTheListsShowsDefaultsButKeepsItsValues)
{
    const struct
    {
        TPenStyle style;
        int width;
        const char* shownStyle;
        const char* shownWidth;
    } cases[] = {
        {psInsideFrame, 12, "0 psSolid", "1"},
        {psClear, 0, "7 psClear", "1"},
        {psDashDotDot, 9, "4 psDashDotDot", "9"},
        {psDot, 3, "2 psDot", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownStyle);
        form.SetItemPen(Pen(clRed, c.style, c.width));
        EXPECT_EQ(form.ComboBox_PenStyle->currentText(), c.shownStyle);
        EXPECT_EQ(form.ComboBox_PenWidth->currentText(), c.shownWidth);
        // The getter must return the pen as given, not one rebuilt from the lists; otherwise width
        // 12 would come back as 1.
        EXPECT_EQ(form.GetItemPen(), Pen(clRed, c.style, c.width));
    }
    // Until the user picks a width.
    ChooseEntry(form.ComboBox_PenWidth, 4);
    // Widths start at 1, so index 4 is width 5. From here the choice replaces the stored width.
    EXPECT_EQ(form.GetItemPen().Width, 5);
}

TEST_F(ShapeDialog, PickingAFillColourWhileClearMakesTheBrushSolid)
{
    ScriptedColorPicker picker(clRed);
    form.SetItemBrush(Brush(clWhite, bsClear));
    // Installed after SetItemBrush, because a new colour set from code is reported too and would
    // add to the count of the click.
    CountChanges();
    QTest::mouseClick(form.ColorButton_BrushColor, Qt::LeftButton);
    EXPECT_EQ(form.GetItemBrush(), Brush(clRed, bsSolid));
    // The list is not moved along with the brush: it still shows the clear entry while the stored
    // style is already solid.
    EXPECT_EQ(form.ComboBox_BrushStyle->currentText(), "1 bsClear");
    // Colour and style change together, yet the click is reported once.
    EXPECT_EQ(changes, 1);

    // A hatched brush keeps its style.
    form.SetItemBrush(Brush(clRed, bsCross));
    // Created while the red picker is still in scope; the check below needs this newer one to
    // answer the click.
    ScriptedColorPicker blue(clBlue);
    QTest::mouseClick(form.ColorButton_BrushColor, Qt::LeftButton);
    EXPECT_EQ(form.GetItemBrush(), Brush(clBlue, bsCross));
}

TEST_F(ShapeDialog, SetItemBrushKeepsItsStyleWhenTheColourChanges)
{
    CountChanges();
    form.SetItemBrush(Brush(clYellow, bsClear));
    // Turning a clear brush solid belongs to the user's click. A colour set from code must leave
    // the clear style alone.
    EXPECT_EQ(form.GetItemBrush(), Brush(clYellow, bsClear));
    EXPECT_EQ(form.ColorButton_BrushColor->ButtonColor(), clYellow);
    EXPECT_EQ(form.ComboBox_BrushStyle->currentText(), "1 bsClear");
    EXPECT_EQ(changes, 1); // the button reported the new colour

    // Style 9 lies beyond the eight entries. Here the list ends with no selection, unlike the
    // shape list, which keeps its previous entry, and the pen lists, which fall back to a default.
    // The colour is the same yellow as before, so the button has nothing new to report and the
    // count stays at 1.
    form.SetItemBrush(Brush(clYellow, TBrushStyle(9)));
    EXPECT_EQ(form.ComboBox_BrushStyle->currentIndex(), -1);
    EXPECT_EQ(form.GetItemBrush().Style, 9);
    EXPECT_EQ(changes, 1);
}

TEST_F(ShapeDialog, EveryUserChangeRaisesOnItemChangeOnce)
{
    // One gray picker serves both colour buttons; both colours start black, so either click is a
    // real change.
    ScriptedColorPicker picker(clGray);
    form.SetItemShape(0);
    form.SetItemPen(Pen(clBlack, psSolid, 1));
    form.SetItemBrush(Brush(clBlack, bsSolid));
    // The starting values are set before counting begins, and each differs from what its case
    // picks below.
    CountChanges();

    const struct
    {
        const char* what;
        // Change and check are separate so that the count is tested between them, before the
        // getters are called.
        std::function<void()> change;
        std::function<void()> check;
    } cases[] = {
        {"shape", [&] { ChooseEntry(form.ComboBox_Shape, 9); },
         [&] { EXPECT_EQ(form.GetItemShape(), 11); }},
        {"pen colour", [&] { QTest::mouseClick(form.ColorButton_PenColor, Qt::LeftButton); },
         [&] { EXPECT_EQ(form.GetItemPen().Color, clGray); }},
        {"pen style", [&] { ChooseEntry(form.ComboBox_PenStyle, 0); },
         [&] { EXPECT_EQ(form.GetItemPen().Style, psClear); }},
        {"pen width", [&] { ChooseEntry(form.ComboBox_PenWidth, 8); },
         [&] { EXPECT_EQ(form.GetItemPen().Width, 9); }},
        {"brush colour", [&] { QTest::mouseClick(form.ColorButton_BrushColor, Qt::LeftButton); },
         [&] { EXPECT_EQ(form.GetItemBrush().Color, clGray); }},
        {"brush style", [&] { ChooseEntry(form.ComboBox_BrushStyle, 7); },
         [&] { EXPECT_EQ(form.GetItemBrush().Style, bsDiagCross); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The handler stays installed across the cases, so the counter has to start again for each
        // one.
        changes = 0;
        c.change();
        EXPECT_EQ(changes, 1);
        c.check();
    }
}

TEST_F(ShapeDialog, PenListsDrawOnBlackForLightColoursAndOnWhiteOtherwise)
{
    // The sum of the three colour channels decides: 193 + 192 + 192 = 577 gives black, 3 x 192 =
    // 576 gives white.
    const struct
    {
        TColor color;
        QColor background;
    } cases[] = {
        {clWhite, kBlack},      {clBlack, kWhite}, {0xC1C0C0, kBlack}, // 577 is light
        {0xC0C0C0, kWhite},                                            // 576 is not
        {clWindow, kBlack}, // system colours count with their RGB value
        {clWindowText, kWhite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        form.SetItemPen(Pen(c.color, psSolid, 1));
        for (TOwnerDrawComboBox* combo : {form.ComboBox_PenStyle, form.ComboBox_PenWidth}) {
            // Index 1 is the solid style in one list and width 2 in the other, so both draw an
            // unbroken line through the middle row. Pixel (3, 2) lies above that line.
            const QImage entry = RenderEntry(combo, 1, false);
            EXPECT_EQ(entry.pixelColor(3, 2), c.background);
            EXPECT_EQ(entry.pixelColor(60, kMiddle), ToQColor(c.color));
        }
    }
}

TEST_F(ShapeDialog, SelectedPenEntryDrawsInTheHighlightTextColour)
{
    // Red would normally be drawn on white; a selected entry must drop both the pen's colour and
    // that background.
    form.SetItemPen(Pen(clRed, psSolid, 1));
    for (TOwnerDrawComboBox* combo : {form.ComboBox_PenStyle, form.ComboBox_PenWidth}) {
        const QImage entry = RenderEntry(combo, 1, true);
        EXPECT_EQ(entry.pixelColor(3, 2), Highlight());
        EXPECT_EQ(entry.pixelColor(60, kMiddle), HighlightedText());
    }
}

TEST_F(ShapeDialog, PenEntriesUseTheChosenWidthAndStyle)
{
    // Counts the red pixels of column 60 from top to bottom, which for a solid horizontal line is
    // its thickness.
    auto lineRows = [&](const QImage& entry) {
        int rows = 0;
        for (int y = 0; y < kHeight; ++y)
            rows += entry.pixelColor(60, y) == ToQColor(clRed);
        return rows;
    };
    form.SetItemPen(Pen(clRed, psSolid, 3));
    EXPECT_EQ(lineRows(RenderEntry(form.ComboBox_PenStyle, 1, false)), 3);
    // The width list draws the entry's own width, 7 at index 6, not the pen's 3; the style list
    // above uses the pen's 3.
    EXPECT_EQ(lineRows(RenderEntry(form.ComboBox_PenWidth, 6, false)), 7); // entry "7"

    // The clear style: "(none)" in the style list, an empty entry in the width list.
    form.SetItemPen(Pen(clRed, psClear, 3));
    const QImage none = RenderEntry(form.ComboBox_PenStyle, 0, false);
    EXPECT_NE(none.pixelColor(110, kMiddle), ToQColor(clRed)); // no line
    // but text in the pen's colour, however the font's strokes fall on the pixels
    int redInk = 0;
    for (int y = 0; y < none.height(); ++y)
        for (int x = 0; x < none.width(); ++x) {
            const QColor pixel = none.pixelColor(x, y);
            // Red text smoothed onto white keeps red at 255 and lowers green and blue equally,
            // such as (255, 128, 128) at half cover. Testing for pure red could miss thin strokes.
            redInk += pixel != kWhite && pixel.red() == 255 && pixel.green() == pixel.blue();
        }
    EXPECT_GT(redInk, 0);
    const QImage empty = RenderEntry(form.ComboBox_PenWidth, 2, false);
    // White everywhere also proves that the magenta fill was fully covered.
    EXPECT_EQ(CountPixels(empty, kWhite), empty.width() * empty.height());
}

TEST_F(ShapeDialog, BrushListDrawsSamplesOnAContrastingBackground)
{
    const QColor window = form.palette().color(QPalette::Base);
    // With channel sums of 734 for 0xE0FFFF and 510 for yellow, the first gets black. The other
    // background is the palette's base colour, not the fixed white of the pen lists.
    const struct
    {
        TColor fill;
        QColor background;
    } cases[] = {{0xE0FFFF, kBlack}, {clYellow, window}, {clWindow, kBlack}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fill);
        form.SetItemBrush(Brush(c.fill, bsSolid));
        const QImage solid = RenderEntry(form.ComboBox_BrushStyle, 0, false);
        EXPECT_EQ(solid.pixelColor(2, 2), c.background);
        EXPECT_EQ(solid.pixelColor(4, 4), kBlack); // the sample's outline, 4 pixels in
        EXPECT_EQ(solid.pixelColor(60, kMiddle), ToQColor(c.fill));
        const QImage clear = RenderEntry(form.ComboBox_BrushStyle, 1, false);
        EXPECT_EQ(clear.pixelColor(110, 2), c.background);
        // Both probes sit at the far right, where a sample would reach but the text does not.
        EXPECT_EQ(clear.pixelColor(115, kMiddle), c.background); // "(none)", no sample
    }
    const QImage selected = RenderEntry(form.ComboBox_BrushStyle, 2, true);
    // The pixel lies outside the sample, whose outline starts 4 pixels in, so it shows the entry's
    // background.
    EXPECT_EQ(selected.pixelColor(2, 2), Highlight());
}

TEST_F(ShapeDialog, ForwardDiagonalHatchRunsDownToTheRight)
{
    form.SetItemBrush(Brush(clRed, bsFDiagonal));
    const QImage hatch = RenderEntry(form.ComboBox_BrushStyle, 4, false);
    // Find a hatch pixel inside the sample and follow the line one step.
    const QColor red = ToQColor(clRed);
    // The test does not assume where the hatch pattern starts, so it searches 20 columns of the
    // middle row for a line.
    for (int x = 20; x < 40; ++x) {
        if (hatch.pixelColor(x, kMiddle) == red) {
            EXPECT_EQ(hatch.pixelColor(x + 1, kMiddle + 1), red);
            // Rows count downwards, so the next pixel of the line is at x + 1 on the row below.
            // Checking x - 1 as well rules out the opposite diagonal and a solid fill.
            EXPECT_NE(hatch.pixelColor(x - 1, kMiddle + 1), red);
            return;
        }
    }
    // Reached when no red pixel was found; without it the test would pass without checking a
    // direction.
    ADD_FAILURE() << "no hatch line found";
}

} // namespace

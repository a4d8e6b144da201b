/*
 * Checks the main window against tables of expected values: its start state, the sample card, the
 * commands and menus, zooming, the calendar's year list and the way it closes. The tests run on
 * the FormTest fixture, which supplies the window as form; Child fetches a control by its object
 * name and Item a card item by its index. Tables of small structs are walked row by row, with a
 * trace naming the row that failed. Other tests trigger actions or switch pages and read the state
 * back. Remembered window state outlives a single window, so the test that changes it closes one
 * more window at the end.
 */
#include "AppTestHelpers.h"

#include "app/CardFileHandling.h"
#include "card/SampleCard.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <string>
#include <vector>

namespace {

// Turns a UTF-8 literal into a QString, so that Japanese text is compared as text and not as the
// address of a character array.
QString Str(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The pixel sizes follow from a card of 91 x 55 mm. At 96 dpi 91 mm are 343.9 pixels and 55 mm are
// 207.9; step 10 doubles them, and rounding gives 688 x 416.
TEST_F(FormTest, StartsOnTheCalendarPageWithTheSampleCardAtStepTen)
{
    EXPECT_EQ(form->windowTitle(), Str("Orvennaで印刷ソフトを作りませんか？"));
    // Both sides go through Str because EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_EQ(Str(kApplicationTitle), Str("Orvennaで印刷ソフトを作りませんか？"));
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1")->currentIndex(), 0);
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1")->currentWidget(), form->Calendar);
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1")->tabText(0), Str("カレンダー"));
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1")->tabText(1), Str("名刺"));
    EXPECT_EQ(form->Page->ZoomStep(), 10);
    EXPECT_EQ(Child<TStatusBar>(*form, "StatusBar1")->SimpleText(), "Zoom: 200.0 %, (10)");
    EXPECT_EQ(form->Page->PaintBox_Card->size(), QSize(688, 416));
    EXPECT_EQ(form->Page->Panel_Card->ClientSize(), QSize(688, 416));
    // Panel_Card sits 2 pixels inside Panel1 on each side, hence 688 + 4 and 416 + 4.
    EXPECT_EQ(form->Page->Panel1->ClientSize(), QSize(692, 420));
    EXPECT_EQ(form->Page->Panel1->pos(), QPoint(8, 8));
    EXPECT_EQ(form->Page->Panel_Card->pos(), QPoint(2, 2));
    // isVisibleTo tells whether the control would show if the form did, so the check also means
    // something for a window that is not on the screen.
    EXPECT_FALSE(form->Page->PaintBox_Resizer->isVisibleTo(form.get()));
    EXPECT_EQ(form->Page->DragMode(), TDragMode::dmNone);
    EXPECT_EQ(form->Document->Selected(), nullptr);
    EXPECT_EQ(form->Card->Count(), 10);
}

TEST_F(FormTest, ClientAreaAndStatusBarHaveTheDesignedSizes)
{
    // Qt counts the menu bar in the window's height. With it taken off, the client height no
    // longer depends on how tall the platform's style draws the menu.
    const int client = form->height() - form->menuBar()->height();
    EXPECT_EQ(form->width(), 792);
    EXPECT_EQ(client, 539);
    EXPECT_EQ(Child<TStatusBar>(*form, "StatusBar1")->height(), 24);
}

// One row of the sample card's table. The bounds are in hundredths of a millimetre, so a card of
// 91 x 55 mm spans 0 to 9100 across and 0 to 5500 down.
struct SampleItem
{
    const char* className;
    TRect bounds; // Left, Top, Right, Bottom
};

TEST_F(FormTest, SampleCardHasTheTenTemplateItemsInDrawingOrder)
{
    // The row number is the item's index, and a higher index is drawn later: the frame at 0 lies
    // beneath the labels inside it. Other tests address the same items by number, such as 3 for
    // the picture and 9 for the star, and must change along with this order.
    const SampleItem expected[] = {
        {"TMyCardShape", {3200, 3100, 9000, 5400}}, // Shape2
        {"TMyCardLabel", {200, 1200, 6100, 1800}},  // Label1
        {"TMyCardLabel", {0, 2300, 9100, 3200}},    // Label2
        {"TMyCardImage", {6300, 100, 9050, 1900}},  // Image2
        {"TMyCardLabel", {4000, 3300, 5300, 3650}}, // Label3
        {"TMyCardLabel", {4000, 4100, 5000, 4450}}, // Label4
        {"TMyCardLabel", {4000, 4600, 5500, 4950}}, // Label5
        {"TMyCardLabel", {1300, 200, 6200, 800}},   // Label6
        {"TMyCardLabel", {4500, 3600, 7000, 3950}}, // Label7
        {"TMyCardShape", {500, 200, 1200, 712}},    // Shape1: 41 px -> 512, truncated
    };
    // Stops on a wrong count, since the loop would otherwise ask for items that do not exist.
    ASSERT_EQ(form->Card->Count(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Compares the characters of the class name; EXPECT_EQ would compare two pointers.
        EXPECT_STREQ(Item(i)->ClassName(), expected[i].className);
        EXPECT_EQ(Item(i)->BoundsRect(), expected[i].bounds);
    }
}

// What a label of the sample card must carry. The index is the item's place on the card, which is
// why the rows jump over 0, 3 and 9: those items are shapes and the picture.
struct SampleLabel
{
    int index;
    const char* caption;
    const char* font;
    int size; // half-points
    TColor color;
    TFontStyles style;
    TAlignment alignment;
};

TEST_F(FormTest, SampleLabelsCarryTheirTextsAndConvertedFonts)
{
    // The sizes 19, 23 and 15 are what TemplateFontSize makes of 20, 24 and 16;
    // FontSizesFollowThePanelHeightInMillimetres checks the same pairs without a window.
    const SampleLabel labels[] = {
        {1, "developed with Orvenna", "Arial", 19, clDefault, 0, taLeftJustify},
        {2, "Orvenna で印刷ソフトを作りませんか？", "ＭＳ Ｐ明朝", 23, clBlue, fsItalic, taCenter},
        {4, "住所：〒", "ＭＳ Ｐゴシック", 15, clDefault, 0, taLeftJustify},
        {5, "電話：", "ＭＳ Ｐゴシック", 15, clDefault, 0, taLeftJustify},
        {6, "電子メール:", "ＭＳ Ｐゴシック", 15, clDefault, 0, taLeftJustify},
        {7, "Sample code for Orvenna", "ＭＳ Ｐゴシック", 15, clDefault, 0, taLeftJustify},
        {8, "？？？ビル\u3000？階", "ＭＳ Ｐゴシック", 15, clDefault, 0, taLeftJustify},
    };
    for (const SampleLabel& expected : labels) {
        SCOPED_TRACE(expected.index);
        // The cast gives null when the item has another type, and the assertion then ends the test
        // before the pointer is used.
        auto* label = dynamic_cast<TMyCardLabel*>(Item(expected.index));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Caption(), expected.caption);
        EXPECT_EQ(label->Font.Name, expected.font);
        EXPECT_EQ(label->Font.Size(), expected.size);
        EXPECT_EQ(label->Font.Color, expected.color);
        EXPECT_EQ(label->Font.Style, expected.style);
        EXPECT_EQ(label->Alignment(), expected.alignment);
        // Vertical placement and item name are the same for all the labels in the table, so they
        // are no columns of it.
        EXPECT_EQ(label->Layout(), tlCenter);
        EXPECT_EQ(label->ItemName, "Label Name");
    }
}

TEST_F(FormTest, SampleShapesAndPictureMatchTheTemplate)
{
    auto* rounded = dynamic_cast<TMyCardShape*>(Item(0));
    ASSERT_NE(rounded, nullptr);
    EXPECT_EQ(rounded->Shape(), 2);
    // The braces hold commas, which the macro would take for further arguments; the outer
    // parentheses keep the value in one piece.
    EXPECT_EQ(rounded->Pen, (TPen{clBlack, psSolid, 2, pmCopy}));
    // For the unfilled frame the brush style alone is compared. The star below is filled, so there
    // the colour counts too.
    EXPECT_EQ(rounded->Brush.Style, bsClear);
    EXPECT_EQ(rounded->ItemName, "Shape Name");

    auto* star = dynamic_cast<TMyCardShape*>(Item(9));
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->Shape(), 12);
    EXPECT_EQ(star->Pen, (TPen{clBlack, psSolid, 1, pmCopy}));
    EXPECT_EQ(star->Brush, (TBrush{clYellow, bsSolid}));

    auto* picture = dynamic_cast<TMyCardImage*>(Item(3));
    ASSERT_NE(picture, nullptr);
    // The picture keeps its own size of 300 x 208, apart from the 27.5 x 18 mm the item takes up
    // on the card.
    EXPECT_EQ(picture->Picture.Width(), 300);
    EXPECT_EQ(picture->Picture.Height(), 208);
    EXPECT_EQ(picture->ItemName, "Image Name");
}

TEST(SampleCardConversion, FontSizesFollowThePanelHeightInMillimetres)
{
    // 440 pixels at 96 dpi are 116.4 mm, and the card is 55 mm high. So 20 points shrink to 20 *
    // 55 / 116.4 = 9.45 points, or 18.9 half-points, rounded to 19. In the same way 24 gives 22.7
    // and so 23, and 16 gives 15.1 and so 15.
    EXPECT_EQ(TemplateFontSize(20, 440, 96), 19);
    EXPECT_EQ(TemplateFontSize(24, 440, 96), 23);
    EXPECT_EQ(TemplateFontSize(16, 440, 96), 15);
    // A form scaled to 120 dpi has a taller panel: the card stays the same.
    EXPECT_EQ(TemplateFontSize(20, 550, 120), 19);
    // 728 pixels stand for 9100 units, so one pixel is 12.5 units: 40 gives 500, 16 gives 200, 56
    // gives 700, and 41 gives 512.5, cut to 512. The last two numbers are width and height, not
    // right and bottom.
    EXPECT_EQ(TemplateToCard(40, 16, 56, 41, 728, 440), (CardBounds{500, 200, 700, 512}));
}

// One zoom request at a given screen resolution, with the status bar text and the card's pixel
// size that must come of it.
struct ZoomCase
{
    int step;
    int dpi;
    const char* text;
    QSize view;
};

// Joins the window fixture with a parameter, so that each row of the table below runs as a test of
// its own and a failure in one does not hide the others.
class ZoomTable : public FormTest, public testing::WithParamInterface<ZoomCase>
{
};

TEST_P(ZoomTable, SetsTheViewSizeAndTheZoomText)
{
    const ZoomCase& c = GetParam();
    // Replaces the fixture's window by one built for the case's resolution. The new window is
    // constructed before the assignment destroys the old one, so for a moment two exist.
    form = std::make_unique<TForm1>(Environment(QDate(2025, 2, 15), c.dpi));
    form->Page->SetZoom(c.step);
    EXPECT_EQ(Child<TStatusBar>(*form, "StatusBar1")->SimpleText(), c.text);
    EXPECT_EQ(form->Page->PaintBox_Card->size(), c.view);
    EXPECT_EQ(form->Page->Panel_Card->ClientSize(), c.view);
    EXPECT_EQ(form->Page->Panel1->ClientSize(), c.view + QSize(4, 4));
}

// Ten steps double the size: the factor is 2 to the power of step / 10. Step -5 gives 0.707, and
// 343.9 * 0.707 = 243 pixels; step 30 gives 8, and 343.94 * 8 = 2751. Steps 40 and -9 lie outside
// the range and must give the same as 30 and -5. At 120 dpi the percentage stays and the pixels
// grow: 91 / 25.4 * 120 * 2 = 860.
INSTANTIATE_TEST_SUITE_P(Steps, ZoomTable,
                         testing::Values(ZoomCase{10, 96, "Zoom: 200.0 %, (10)", {688, 416}},
                                         ZoomCase{0, 96, "Zoom: 100.0 %, (0)", {344, 208}},
                                         ZoomCase{30, 96, "Zoom: 800.0 %, (30)", {2751, 1663}},
                                         ZoomCase{-5, 96, "Zoom: 70.7 %, (-5)", {243, 147}},
                                         ZoomCase{-1, 96, "Zoom: 93.3 %, (-1)", {321, 194}},
                                         ZoomCase{40, 96, "Zoom: 800.0 %, (30)", {2751, 1663}},
                                         ZoomCase{-9, 96, "Zoom: 70.7 %, (-5)", {243, 147}},
                                         ZoomCase{10, 120, "Zoom: 200.0 %, (10)", {860, 520}}));

// The step itself must be clamped, not just the view drawn from it. Were 40 kept, ten steps down
// would leave the view unchanged before it began to shrink.
TEST_F(FormTest, SetZoomClampsTheStepItKeeps)
{
    form->Page->SetZoom(40);
    EXPECT_EQ(form->Page->ZoomStep(), 30);
    form->Page->SetZoom(-9);
    EXPECT_EQ(form->Page->ZoomStep(), -5);
}

// A current date with the first year the list must then hold and the year that must be selected,
// which in the rows below is five years after the first.
struct YearListCase
{
    QDate today;
    int first;
    int selected;
};

TEST(YearList, RunsFromFiveYearsBeforeToTwentyAfterTheFiscalYear)
{
    // The fiscal year begins on 1 April: 31 March 2025 still belongs to 2024, so the list starts
    // at 2019, and one day later it starts at 2020. The last two rows are that boundary.
    const YearListCase cases[] = {{QDate(2025, 2, 15), 2019, 2024},
                                  {QDate(2025, 4, 15), 2020, 2025},
                                  {QDate(2025, 3, 31), 2019, 2024},
                                  {QDate(2025, 4, 1), 2020, 2025}};
    for (const YearListCase& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        // The date has to be in the environment before the window is built, because the list is
        // read right after construction with no other call in between.
        TForm1Environment env;
        // Captures the row by reference, which holds because the form lives no longer than this
        // pass of the loop.
        env.today = [&c] { return c.today; };
        TForm1 form(env);
        // Five years before, the fiscal year itself and twenty after make 26 entries; index 5 is
        // therefore the fiscal year.
        ASSERT_EQ(form.Calendar->ComboBox_Year->count(), 26);
        for (int i = 0; i < 26; ++i)
            EXPECT_EQ(form.Calendar->ComboBox_Year->itemText(i), QString::number(c.first + i));
        EXPECT_EQ(form.Calendar->ComboBox_Year->currentIndex(), 5);
        EXPECT_EQ(form.Calendar->ComboBox_Year->currentText(), QString::number(c.selected));
    }
}

TEST_F(FormTest, CalendarPageControlsHaveTheirTextsAndStartValues)
{
    EXPECT_EQ(form->Calendar->Label_Year->text(), Str("年度: "));
    EXPECT_EQ(form->Calendar->Label8->text(), Str("言語:"));
    ASSERT_EQ(form->Calendar->ComboBox_Lang->count(), 3);
    EXPECT_EQ(form->Calendar->ComboBox_Lang->itemText(0), "English");
    EXPECT_EQ(form->Calendar->ComboBox_Lang->itemText(1), Str("日本語"));
    EXPECT_EQ(form->Calendar->ComboBox_Lang->itemText(2), Str("日本語（古典）"));
    EXPECT_EQ(form->Calendar->ComboBox_Lang->currentIndex(), 1);
    EXPECT_EQ(form->Calendar->CheckBox_WeekNum->text(), Str("週カウント"));
    EXPECT_TRUE(form->Calendar->CheckBox_WeekNum->isChecked());
    EXPECT_EQ(form->Calendar->CheckBox_JpnFiscalYear->text(), Str("日本の年度"));
    EXPECT_TRUE(form->Calendar->CheckBox_JpnFiscalYear->isChecked());
    EXPECT_EQ(form->Calendar->Panel_Calendar->height(), 32);
    EXPECT_EQ(form->Calendar->ComboBox_Year->pos(), QPoint(43, 6));
    EXPECT_EQ(form->Calendar->CheckBox_JpnFiscalYear->pos(), QPoint(464, 6));
    // Compares pointers: the paint box must carry the very menu whose entries are listed in the
    // menu test.
    EXPECT_EQ(form->Calendar->PaintBox_Calendar->PopupMenu,
              Child<QMenu>(*form, "PopupMenu_Calendar"));
}

// Every control of the page, the calendar options too, is in sight at the
// window's designed width: none lies beyond the right edge.
TEST_F(FormTest, CalendarPageControlsAllFitTheDesignedWidth)
{
    // The search goes down through all levels, so controls inside a panel are found too. An empty
    // result would let the loop pass without checking anything, hence the assertion.
    const QList<QWidget*> controls = form->Calendar->findChildren<QWidget*>();
    ASSERT_FALSE(controls.isEmpty());
    for (const QWidget* control : controls) {
        // A hidden control is out of sight anyway, and a control in a window of its own, such as a
        // combo box's drop-down list, is not bound to the form's width.
        if (!control->isVisibleTo(form.get()) || control->window() != form.get())
            continue;
        // The x just past the control's last column, in the form's coordinates. In a form 792 wide
        // a control may therefore end at exactly 792.
        const int right = control->mapTo(form.get(), QPoint(control->width(), 0)).x();
        EXPECT_LE(right, form->width()) << control->objectName().toStdString();
    }
}

// What one command must look like right after start. Rows that leave enabled out expect an enabled
// command, so the ones that start disabled stand out by their false.
struct ActionRow
{
    const char* name;
    const char* category;
    const char* caption;
    QKeySequence shortcut;
    bool enabled = true; // at start
};

TEST_F(FormTest, ActionListHoldsEveryCommandWithCaptionCategoryAndShortcut)
{
    // The rows are compared by index with form->Actions(), so a new action needs its row at the
    // same place. Captions are the actions' own and may differ from the menus':
    // Action_EditAddShape reads Shapeの追加 here, while its menu entry reads 図形の追加. The two page
    // actions have their object name as text.
    const std::vector<ActionRow> rows = {
        {"Action_FileNew", "File", "新規作成(&N)", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"Action_FileOpen", "File", "ファイルを開く(&O)", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"Action_FileSave", "File", "ファイルに保存(&S)", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"Action_FileSaveAs", "File", "名前を付けて保存(&A)...",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"Action_FilePrint", "File", "印刷(&P)", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"Action_FileExit", "File", "終了(&X)", {}},
        {"Action_FileExport", "File", "EMFにエクスポート(&E)", {}},
        // Nothing to undo or redo at start.
        {"Action_EditUndo", "Edit", "元に戻す(&U)", QKeySequence(Qt::CTRL | Qt::Key_Z), false},
        {"Action_EditRedo", "Edit", "やり直し(&R)", QKeySequence(Qt::CTRL | Qt::Key_Y), false},
        {"Action_EditLabel", "Edit", "ラベルのプロパティ", {}},
        {"Action_EditPicture", "Edit", "イメージの読込", {}},
        {"Action_EditShape", "Edit", "図形のプロパティ", {}},
        {"Action_EditAddLabel", "Edit", "ラベルの追加", {}},
        {"Action_EditAddImage", "Edit", "イメージの追加", {}},
        {"Action_EditAddShape", "Edit", "Shapeの追加", {}},
        {"Action_EditAddQrCode", "Edit", "QRコードの追加", {}},
        {"Action_EditQrCode", "Edit", "QRコードのプロパティ", {}},
        {"Action_FileMergePrint", "File", "差し込み印刷(&M)...", {}},
        {"Action_EditDeleteItem", "Edit", "項目の削除(&D)", {}},
        {"Action_EditBringToFront", "Edit", "手前に移動", {}},
        {"Action_EditSendToBack", "Edit", "背後に移動", {}},
        // Nothing is selected at start.
        {"Action_EditCut", "Edit", "切り取り(&T)", QKeySequence(Qt::CTRL | Qt::Key_X), false},
        {"Action_EditCopy", "Edit", "コピー(&C)", QKeySequence(Qt::CTRL | Qt::Key_C), false},
        {"Action_EditPaste", "Edit", "貼り付け(&P)", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"Action_EditDuplicate", "Edit", "複製(&L)", QKeySequence(Qt::CTRL | Qt::Key_D), false},
        {"Action_PageForward", "Page", "Action_PageForward", QKeySequence(Qt::CTRL | Qt::Key_Tab)},
        {"Action_PageBackward", "Page", "Action_PageBackward",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)},
        {"Action_ViewZoomUp", "View", "拡大", QKeySequence(Qt::SHIFT | Qt::Key_Up)},
        {"Action_ViewZoomDown", "View", "縮小", QKeySequence(Qt::SHIFT | Qt::Key_Down)},
        // The calendar page is shown at start.
        {"Action_ViewFront", "View", "表面を編集(&F)", QKeySequence(Qt::CTRL | Qt::Key_PageUp),
         false},
        {"Action_ViewBack", "View", "裏面を編集(&B)", QKeySequence(Qt::CTRL | Qt::Key_PageDown),
         false},
        {"Action_EditSelectAll", "Edit", "すべて選択(&A)", QKeySequence(Qt::CTRL | Qt::Key_A)},
        // Nothing is selected at start.
        {"Action_EditPositionSize", "Edit", "位置とサイズ(&Z)...", {}, false},
        {"Action_EditCardSize", "Edit", "カードのサイズ(&R)...", {}, true},
        // The grid is off and snapping on by default.
        {"Action_ViewGrid", "View", "グリッドを表示(&G)", {}},
        {"Action_ViewSnap", "View", "スナップ(&S)", {}},
        {"Action_ViewFit", "View", "全体を表示(&W)", {}},
        {"Action_ViewTrueSize", "View", "100 %(&1)", {}},
        {"Action_AlignLeft", "Align", "左揃え(&L)", {}, false},
        {"Action_AlignHorizontalCentre", "Align", "左右中央揃え(&C)", {}, false},
        {"Action_AlignRight", "Align", "右揃え(&R)", {}, false},
        {"Action_AlignTop", "Align", "上揃え(&T)", {}, false},
        {"Action_AlignVerticalCentre", "Align", "上下中央揃え(&M)", {}, false},
        {"Action_AlignBottom", "Align", "下揃え(&B)", {}, false},
        {"Action_DistributeHorizontally", "Align", "左右に等間隔(&H)", {}, false},
        {"Action_DistributeVertically", "Align", "上下に等間隔(&V)", {}, false},
        {"Action_AlignCardHorizontalCentre", "Align", "カードの左右中央へ(&E)", {}, false},
        {"Action_AlignCardVerticalCentre", "Align", "カードの上下中央へ(&N)", {}, false},
        {"Action_RotateRight", "Align", "右へ90°回転(&G)", QKeySequence(Qt::CTRL | Qt::Key_R),
         false},
        {"Action_RotateLeft", "Align", "左へ90°回転(&F)",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), false},
        {"Action_FlipHorizontal", "Align", "左右反転(&O)", {}, false},
        {"Action_FlipVertical", "Align", "上下反転(&I)", {}, false},
    };
    // Equal sizes are required first, because the loop uses one index for both lists.
    ASSERT_EQ(form->Actions().size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const QAction* action = form->Actions()[i];
        EXPECT_EQ(action->objectName(), rows[i].name);
        EXPECT_EQ(action->property("category").toString(), rows[i].category);
        EXPECT_EQ(action->text(), Str(rows[i].caption));
        EXPECT_EQ(action->shortcut(), rows[i].shortcut);
        EXPECT_EQ(action->isEnabled(), rows[i].enabled);
    }
    // The table has no column for checked states, so the two toggles are looked at here.
    EXPECT_TRUE(Child<QAction>(*form, "Action_ViewSnap")->isChecked());
    EXPECT_FALSE(Child<QAction>(*form, "Action_ViewGrid")->isChecked());
    // shortcut() returns just the first key sequence, so the table cannot see Redo's second one.
    // shortcuts() returns both, in order of preference.
    EXPECT_EQ(Child<QAction>(*form, "Action_EditRedo")->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
}

// A menu's entries as "name:text" ("-" for a separator, "name>" for a submenu).
std::vector<std::string> Entries(const QMenu* menu)
{
    std::vector<std::string> entries;
    for (const QAction* a : menu->actions()) {
        // Separators are listed by name as well, so a lost or moved one shows in the comparison. A
        // submenu appears under the name of its QMenu, not of the entry, and its own entries are
        // left out; they need another call of this function.
        if (a->isSeparator())
            entries.push_back(a->objectName().toStdString() + ":-");
        else if (a->menu())
            entries.push_back(a->menu()->objectName().toStdString() + ">" +
                              a->text().toStdString());
        else
            entries.push_back(a->objectName().toStdString() + ":" + a->text().toStdString());
    }
    return entries;
}

TEST_F(FormTest, MenusListTheirEntriesInOrderWithCaptionsAndShortcuts)
{
    ASSERT_EQ(form->menuBar()->actions().size(), 4);
    EXPECT_EQ(Child<QMenu>(*form, "MenuItem_File")->title(), Str("ファイル(&F)"));
    // Qt draws the text after a tab in the menu's shortcut column, so for these entries the keys
    // are part of the text and must be kept in step with the action's real shortcut. Entries named
    // Action_ are listed without a tab even where the action has a shortcut, as Action_RotateRight
    // does.
    EXPECT_EQ(
        Entries(Child<QMenu>(*form, "MenuItem_File")),
        (std::vector<std::string>{
            "MenuItem_FileNew:新規作成(&N)\tCtrl+N", "MenuItem_FileOpen:開く(&O)\tCtrl+O",
            "MenuItem_FileSave:保存(&S)\tCtrl+S",
            "MenuItem_FileSaveAs:名前を付けて保存(&A)...\tCtrl+Shift+S",
            "MenuItem_FileRecent>最近使ったファイル", "MenuItem13:-",
            "MenuItem5:EMFにエクスポート(&E)", "MenuItem6:印刷(&P)\tCtrl+P",
            "MenuItem_FilePageSetup:用紙の設定(&U)...",
            "MenuItem_FileMergePrint:差し込み印刷(&M)...", "MenuItem7:-", "MenuItem4:終了(&X)"}));
    EXPECT_EQ(Child<QMenu>(*form, "MenuItem_Edit")->title(), Str("編集(&E)"));
    EXPECT_EQ(
        Entries(Child<QMenu>(*form, "MenuItem_Edit")),
        (std::vector<std::string>{
            "MenuItem_EditUndo:元に戻す(&U)\tCtrl+Z", "MenuItem_EditRedo:やり直し(&R)\tCtrl+Y",
            "MenuItem_AfterEditRedo:-", "MenuItem_EditCut:切り取り(&T)\tCtrl+X",
            "MenuItem_EditCopy:コピー(&C)\tCtrl+C", "MenuItem_EditPaste:貼り付け(&P)\tCtrl+V",
            "MenuItem_EditDuplicate:複製(&L)\tCtrl+D", "MenuItem_AfterEditDuplicate:-",
            "MenuItem_EditSelectAll:すべて選択(&A)\tCtrl+A",
            "MenuItem_EditPositionSize:位置とサイズ(&Z)...",
            "MenuItem_EditCardSize:カードのサイズ(&R)..."}));
    EXPECT_EQ(Child<QMenu>(*form, "MenuItem_View")->title(), Str("表示(&V)"));
    EXPECT_EQ(Entries(Child<QMenu>(*form, "MenuItem_View")),
              (std::vector<std::string>{
                  "Action_ViewGrid:グリッドを表示(&G)", "Action_ViewSnap:スナップ(&S)",
                  "MenuItem_AfterSnap:-", "MenuItem_ViewFit:全体を表示(&W)",
                  "MenuItem_ViewTrueSize:100 %(&1)", "MenuItem_ViewZoomUp:拡大\tShift+Up",
                  "MenuItem_ViewZoomDown:縮小\tShift+Down"}));
    EXPECT_EQ(Child<QMenu>(*form, "MenuItem_Align")->title(), Str("配置(&A)"));
    EXPECT_EQ(Entries(Child<QMenu>(*form, "MenuItem_Align")),
              (std::vector<std::string>{
                  "Action_AlignLeft:左揃え(&L)", "Action_AlignHorizontalCentre:左右中央揃え(&C)",
                  "Action_AlignRight:右揃え(&R)", "Action_AlignTop:上揃え(&T)",
                  "Action_AlignVerticalCentre:上下中央揃え(&M)", "Action_AlignBottom:下揃え(&B)",
                  "Action_DistributeHorizontally:左右に等間隔(&H)",
                  "Action_DistributeVertically:上下に等間隔(&V)",
                  "Action_AlignCardHorizontalCentre:カードの左右中央へ(&E)",
                  "Action_AlignCardVerticalCentre:カードの上下中央へ(&N)", "MenuItem_AfterAlign:-",
                  "Action_RotateRight:右へ90°回転(&G)", "Action_RotateLeft:左へ90°回転(&F)",
                  "Action_FlipHorizontal:左右反転(&O)", "Action_FlipVertical:上下反転(&I)"}));
    // The card's context menu has entries of its own for commands that the menu bar offers too:
    // Undo is MenuItem_CardUndo here and MenuItem_EditUndo there. A changed caption has to be
    // changed in both lists.
    EXPECT_EQ(Entries(Child<QMenu>(*form, "PopupMenu_Card")),
              (std::vector<std::string>{"MenuItem_CardUndo:元に戻す(&U)\tCtrl+Z",
                                        "MenuItem_CardRedo:やり直し(&R)\tCtrl+Y",
                                        "MenuItem_AfterUndo:-",
                                        "MenuItem_CardCut:切り取り(&T)\tCtrl+X",
                                        "MenuItem_CardCopy:コピー(&C)\tCtrl+C",
                                        "MenuItem_CardPaste:貼り付け(&P)\tCtrl+V",
                                        "MenuItem_CardDuplicate:複製(&L)\tCtrl+D",
                                        "MenuItem_AfterClipboard:-",
                                        "MenuItem_EditLabel:ラベルのプロパティ",
                                        "MenuItem_EditPicture:イメージの読込",
                                        "MenuItem_EditShape:図形のプロパティ",
                                        "MenuItem_EditQrCode:QRコードのプロパティ",
                                        "MenuItem_AfterProperty:-",
                                        "MenuItem_EditBringToFront:手前に移動",
                                        "MenuItem_EditSendToBack:背後に移動",
                                        "MenuItem_CardPositionSize:位置とサイズ(&Z)...",
                                        "MenuItem_AfterZOrder:-",
                                        "MenuItem_EditAddItem>項目の追加(&A)",
                                        "MenuItem_EditDeleteItem:項目の削除(&D)",
                                        "MenuItem14:-",
                                        "MenuItem_Zoom>表示の拡大・縮小",
                                        "MenuItem9:ファイルを開く(&O)\tCtrl+O",
                                        "MenuItem10:ファイルに保存(&S)\tCtrl+S",
                                        "MenuItem3:-",
                                        "MenuItem11:EMFにエクスポート(&E)",
                                        "MenuItem12:印刷(&P)\tCtrl+P"}));
    EXPECT_EQ(Entries(Child<QMenu>(*form, "MenuItem_EditAddItem")),
              (std::vector<std::string>{
                  "MenuItem_EditAddLabel:ラベルの追加", "MenuItem_EditAddImage:イメージの追加",
                  "MenuItem_EditAddShape:図形の追加", "MenuItem_EditAddQrCode:QRコードの追加"}));
    EXPECT_EQ(
        Entries(Child<QMenu>(*form, "MenuItem_Zoom")),
        (std::vector<std::string>{"MenuItem16:拡大\tShift+Up", "MenuItem8:縮小\tShift+Down"}));
    EXPECT_EQ(Entries(Child<QMenu>(*form, "PopupMenu_Calendar")),
              (std::vector<std::string>{"MenuItem_CalendarExport:EMFにエクスポート(&E)",
                                        "MenuItem_CalendarPrint:印刷(&P)\tCtrl+P"}));
    EXPECT_EQ(form->Page->Panel_Card->PopupMenu, Child<QMenu>(*form, "PopupMenu_Card"));
}

TEST_F(FormTest, MenuEntryRunsItsActionAndFollowsItsEnabledState)
{
    ShowCardPage();
    // MenuItem16 is the zoom-up entry of the card menu. Triggering it must run Action_ViewZoomUp,
    // which takes the step from 10 to 11.
    Child<QAction>(*form, "MenuItem16")->trigger();
    EXPECT_EQ(form->Page->ZoomStep(), 11);
    Child<QAction>(*form, "Action_ViewZoomUp")->setEnabled(false);
    EXPECT_FALSE(Child<QAction>(*form, "MenuItem16")->isEnabled());
    // QAction ignores trigger() while it is disabled, so the step must stay at 11.
    Child<QAction>(*form, "MenuItem16")->trigger();
    EXPECT_EQ(form->Page->ZoomStep(), 11);
}

TEST_F(FormTest, FileMenuEnablesOpenAndSaveOnlyOnTheCardPage)
{
    // Emits aboutToShow by hand, the signal on which the window brings the enabled states up to
    // date. They are not expected to change with the page alone, so check has to run again after
    // each switch.
    const auto check = [&](bool cardPage) {
        emit Child<QMenu>(*form, "MenuItem_File")->aboutToShow();
        EXPECT_EQ(Child<QAction>(*form, "MenuItem_FileOpen")->isEnabled(), cardPage);
        EXPECT_EQ(Child<QAction>(*form, "MenuItem_FileSave")->isEnabled(), cardPage);
        EXPECT_EQ(Child<QAction>(*form, "MenuItem9")->isEnabled(),
                  cardPage); // the card menu's entries follow
        EXPECT_EQ(Child<QAction>(*form, "MenuItem10")->isEnabled(), cardPage);
        // Export, print and exit apply to both pages, so they stay enabled whatever cardPage says.
        EXPECT_TRUE(Child<QAction>(*form, "MenuItem5")->isEnabled());
        EXPECT_TRUE(Child<QAction>(*form, "MenuItem6")->isEnabled());
        EXPECT_TRUE(Child<QAction>(*form, "MenuItem4")->isEnabled());
    };
    check(false);
    ShowCardPage();
    check(true);
    Child<QTabWidget>(*form, "PageControl1")->setCurrentIndex(0);
    check(false);
}

TEST_F(FormTest, OpeningTheFileMenuFromTheMenuBarRunsItsClickHandler)
{
    // Here the signal must come from a real popup. Action_FileOpen starts enabled, as the action
    // table shows, so finding it disabled on the calendar page proves that the handler ran.
    Child<QMenu>(*form, "MenuItem_File")->popup(form->mapToGlobal(QPoint(0, 0)));
    QApplication::processEvents();
    EXPECT_FALSE(Child<QAction>(*form, "Action_FileOpen")->isEnabled());
    Child<QMenu>(*form, "MenuItem_File")->close();
}

TEST_F(FormTest, NewItemsHaveTheirDefaultsOnTopOfTheCardAndRepaintWhenChanged)
{
    // The card holds items 0 to 9, so the new ones get 10, 11 and 12, and the highest index lies
    // on top. They start in the card's upper left corner; 1200 x 300 units are 12 x 3 mm.
    TMyCardLabel* label = AddNewLabel(*form->Card);
    EXPECT_EQ(form->Card->ItemAt(10), label);
    EXPECT_EQ(label->BoundsRect(), (TRect{0, 0, 1200, 300}));
    EXPECT_EQ(label->ItemName, "Label Name");
    EXPECT_EQ(label->Caption(), "New Label");
    EXPECT_EQ(label->Alignment(), taLeftJustify);
    EXPECT_EQ(label->Layout(), tlCenter);

    TMyCardImage* image = AddNewImage(*form->Card);
    EXPECT_EQ(image->BoundsRect(), (TRect{0, 0, 1000, 1000}));
    EXPECT_EQ(image->ItemName, "Image Name");
    EXPECT_TRUE(image->Picture.Empty());

    TMyCardShape* shape = AddNewShape(*form->Card);
    EXPECT_EQ(form->Card->ItemAt(12), shape);
    EXPECT_EQ(shape->BoundsRect(), (TRect{0, 0, 1000, 1000}));
    EXPECT_EQ(shape->ItemName, "Shape Name");
    EXPECT_EQ(shape->Shape(), 0);
    // Adding an item does not select it, so the resizer stays hidden as well.
    EXPECT_EQ(form->Document->Selected(), nullptr);
    EXPECT_FALSE(form->Page->PaintBox_Resizer->isVisible());

    // A change of the new item reaches the window.
    QSignalSpy changes(form->Document.get(), &CardDocument::itemChanged);
    // The spy was attached after the three items had been added, so it counts the signal of this
    // change alone.
    shape->SetShape(3);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(FormTest, ExitEndsTheEventLoop)
{
    // Ending an event loop that does not run yet has no effect. The zero timer therefore triggers
    // the action once exec() is running.
    QTimer::singleShot(0, form.get(),
                       [this] { Child<QAction>(*form, "Action_FileExit")->trigger(); });
    // Ends the loop with another code should Exit not end it.
    QTimer guard;
    // If Exit failed, exec() would never return. After ten seconds the guard ends it with code 1,
    // and the comparison with 0 fails instead of the run hanging.
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

} // namespace

namespace {

// Closed with the calendar shown at 700 x 500, the next window opens so.
TEST_F(FormTest, WindowSizePositionAndPageAreRememberedFromTheLastClose)
{
    auto* pages = Child<QTabWidget>(*form, "PageControl1");
    pages->setCurrentWidget(form->Calendar);
    form->resize(760, 500); // within the narrowest window and the test screen's 800 pixels
    // Lets pending events, such as those of the resize, be handled before the window closes and
    // its size is remembered.
    QApplication::processEvents();
    // close() returns false when the window refuses to close; the rest of the test would then have
    // nothing to restore.
    ASSERT_TRUE(form->close());

    // The first window is closed but not destroyed, because its page index is compared with the
    // new window's below.
    auto next = std::make_unique<TForm1>(Environment());
    auto* nextPages = Child<QTabWidget>(*next, "PageControl1");
    nextPages->setCurrentIndex(0);
    ASSERT_NE(nextPages->currentWidget(), form->Calendar);
    next->RestoreRememberedState();
    // Compared before show(), so that the window system has had no chance to change the size.
    EXPECT_EQ(next->size(), QSize(760, 500));
    EXPECT_EQ(nextPages->currentIndex(), pages->currentIndex());
    // The page is the card page again for whoever comes after this test.
    nextPages->setCurrentIndex(0);
    // The last close decides what is remembered. Showing and closing this window replaces the
    // state left by the first one.
    next->show();
    ASSERT_TRUE(next->close());
}

// However a card file is opened, its card is shown, also from the calendar page.
TEST_F(FormTest, OpeningACardFileFromTheCalendarPageShowsTheCard)
{
    // The folder and the card file in it are deleted when dir goes out of scope.
    QTemporaryDir dir;
    const QString file = dir.filePath("card.kcrd");
    ASSERT_TRUE(SaveCardToFile(*form->Card, file.toStdString()));
    auto* pages = Child<QTabWidget>(*form, "PageControl1");
    pages->setCurrentWidget(form->Calendar);
    // Without this check the test would also pass on a window that had been showing the card all
    // along.
    ASSERT_FALSE(form->CardPageShown());
    ASSERT_TRUE(form->Files->OpenFile(file));
    EXPECT_TRUE(form->CardPageShown());
}

} // namespace

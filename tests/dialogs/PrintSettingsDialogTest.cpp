/*
 * Fills in the print settings dialog through its controls and reads the outcome from Settings(),
 * the message label and the state of the buttons. Lengths are typed in millimetres and come out as
 * whole tenths, so 15 becomes 150. Most tests first add a user stock with DefineLetterStock, since
 * the built-in one is locked. File names come from a replaced callback, and stock files live in a
 * temporary directory.
 */
#include "dialogs/PrintSettingsDialog.h"
#include "card/StockFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Holds one dialog per test together with the scripted reply to its file question. A test sets
// answer before it clicks, since the callback reads it during the click.
class PrintSettingsDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        // Without a usable directory the file test could not write its stocks, so the test stops
        // here.
        ASSERT_TRUE(dir.isValid());
        dialog.AskStockFile = [this](bool save) {
            asked.push_back(save);
            return answer;
        };
    }

    // Adds a user stock and makes it the 2 x 4 Letter stock, as a user would.
    void DefineLetterStock()
    {
        // Adding comes first because the fields of the built-in stock are disabled. The number of
        // columns is not set and stays at the new stock's own 2, which makes 8 places with the 4
        // rows below.
        QTest::mouseClick(dialog.Button_AddStock, Qt::LeftButton);
        dialog.Edit_Name->setText(QStringLiteral("レター 2×4"));
        dialog.ComboBox_Page->setCurrentIndex(int(TPageKind::Letter));
        dialog.Edit_Rows->setValue(4);
        dialog.Edit_Left->setValue(15);
        dialog.Edit_Top->setValue(22);
        dialog.Edit_PitchX->setValue(95);
        dialog.Edit_PitchY->setValue(60);
    }

    // Pixels of the sheet picture in the colour of empty places.
    int GreyPixels()
    {
        // Grabbing renders the widget into an image without the dialog being shown. Only pixels of
        // exactly this grey count, so blended edge pixels of other shades are left out. Each
        // comparison adds 0 or 1.
        const QImage image = dialog.SheetPicture->grab().toImage();
        int grey = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                grey += image.pixel(x, y) == qRgb(0xD8, 0xD8, 0xD8);
        return grey;
    }

    TPrintSettingsDialog dialog;
    QTemporaryDir dir;
    // An empty name stands for a cancelled file dialog.
    QString answer;
    // One entry for each time the dialog asked for a file, true when it was to save.
    std::vector<bool> asked;
};

TEST_F(PrintSettingsDialog, StartsWithTheBuiltInStockWhichCannotBeChanged)
{
    EXPECT_EQ(dialog.ComboBox_Stock->count(), 1);
    EXPECT_EQ(dialog.ComboBox_Stock->itemText(0), QStringLiteral("A4 10面 91×55 (余白 14/11 mm)"));
    EXPECT_FALSE(dialog.Edit_Left->isEnabled());
    EXPECT_FALSE(dialog.Button_DeleteStock->isEnabled());
    EXPECT_TRUE(dialog.Button_OK->isEnabled());
    // The box shows words in place of a number while no count is set; the stored count for this is
    // 0, meaning up to the last place.
    EXPECT_EQ(dialog.Edit_Count->text(), QStringLiteral("最後まで"));
    EXPECT_EQ(dialog.Settings(), TPrintSettings{});
}

TEST_F(PrintSettingsDialog, UserStockIsDefinedInTheControls)
{
    DefineLetterStock();
    const TPrintSettings settings = dialog.Settings();
    ASSERT_EQ(settings.UserStocks.size(), 1u);
    const TSheetLayout& stock = settings.UserStocks[0];
    EXPECT_EQ(stock.Name, "レター 2×4");
    EXPECT_EQ(stock.Page, TPageKind::Letter);
    // Choosing Letter fills in the page size, 215.9 x 279.4 mm, in tenths of a millimetre.
    EXPECT_EQ(stock.PageWidth, 2159);
    EXPECT_EQ(stock.PageHeight, 2794);
    EXPECT_EQ(stock.Columns, 2);
    EXPECT_EQ(stock.Rows, 4);
    EXPECT_EQ(stock.Left, 150);
    EXPECT_EQ(stock.Top, 220);
    EXPECT_EQ(stock.PitchX, 950);
    EXPECT_EQ(stock.PitchY, 600);
    // The layout to print with is the chosen stock itself, so it must equal the entry in the list
    // of user stocks.
    EXPECT_EQ(settings.Print.Layout, stock);
    EXPECT_EQ(dialog.ComboBox_Stock->currentText(), QStringLiteral("レター 2×4"));
    EXPECT_TRUE(dialog.Button_OK->isEnabled()) << dialog.Label_Message->text().toStdString();
    // 2 columns x 4 rows give 8 places to start from.
    EXPECT_EQ(dialog.Edit_Start->maximum(), 8);
    // A page of one's own size is typed in.
    EXPECT_FALSE(dialog.Edit_PageWidth->isEnabled());
    dialog.ComboBox_Page->setCurrentIndex(int(TPageKind::Custom));
    EXPECT_TRUE(dialog.Edit_PageWidth->isEnabled());
    dialog.Edit_PageWidth->setValue(250.5);
    // 250.5 mm becomes 2505 tenths, so the half millimetre survives.
    EXPECT_EQ(dialog.Settings().Print.Layout.PageWidth, 2505);
}

TEST_F(PrintSettingsDialog, LayoutThatDoesNotFitIsRefusedWithTheReason)
{
    DefineLetterStock();
    // A card is 91 mm wide, so at a pitch of 80 mm neighbours overlap by 11 mm.
    dialog.Edit_PitchX->setValue(80);
    EXPECT_FALSE(dialog.Button_OK->isEnabled());
    EXPECT_FALSE(dialog.Button_TestPage->isEnabled());
    EXPECT_TRUE(dialog.Label_Message->text().contains(QStringLiteral("名刺が横に重なります")))
        << dialog.Label_Message->text().toStdString();
    dialog.Edit_PitchX->setValue(95);
    dialog.Edit_Top->setValue(30); // 30 + 3 x 60 + 55 = 265 mm of 279.4: fits
    EXPECT_TRUE(dialog.Button_OK->isEnabled());
    // A fifth row needs 30 + 4 x 60 + 55 = 325 mm, more than the 279.4 mm of the page.
    dialog.Edit_Rows->setValue(5);
    EXPECT_TRUE(dialog.Label_Message->text().contains(QStringLiteral("下端からはみ出します")))
        << dialog.Label_Message->text().toStdString();
    EXPECT_FALSE(dialog.Button_OK->isEnabled());

    // Going back to four rows makes the layout fit again, so the empty name is the only reason
    // left for refusing.
    dialog.Edit_Rows->setValue(4);
    dialog.Edit_Name->setText(QString());
    EXPECT_FALSE(dialog.Button_OK->isEnabled());
    EXPECT_EQ(dialog.Label_Message->text(), QStringLiteral("用紙の名前を入れてください。"));
}

TEST_F(PrintSettingsDialog, StartAndCountStayWithinTheSheetAndGreyTheRest)
{
    EXPECT_LT(GreyPixels(), 20); // no more than a smoothed edge
    dialog.Edit_Start->setValue(5);
    // The built-in sheet has 10 places; from the fifth there are 10 - 5 + 1 = 6 left.
    EXPECT_EQ(dialog.Edit_Count->maximum(), 6);
    dialog.Edit_Count->setValue(3);
    EXPECT_EQ(dialog.Settings().Print.Start, 5);
    EXPECT_EQ(dialog.Settings().Print.Count, 3);
    // Places 5 to 7 are printed and the other seven are drawn grey.
    EXPECT_GT(GreyPixels(), 100);

    // places 5 to 7 are on the 2 x 4 sheet too; fewer places pull them in
    DefineLetterStock();
    // Adding a stock keeps the start and count, unlike choosing another one from the list at the
    // end of this test.
    EXPECT_EQ(dialog.Settings().Print.Start, 5);
    EXPECT_EQ(dialog.Settings().Print.Count, 3);
    dialog.Edit_Start->setValue(8);
    // Place 8 is the last, so the count of 3 is cut to the single place left.
    EXPECT_EQ(dialog.Settings().Print.Count, 1);
    dialog.Edit_Rows->setValue(2); // four places
    // The sheet now has 2 x 2 places, so the start moves back from 8 to 4, again with room for one
    // card.
    EXPECT_EQ(dialog.Settings().Print.Start, 4);
    EXPECT_EQ(dialog.Settings().Print.Count, 1);
    EXPECT_TRUE(dialog.Button_OK->isEnabled());
    // choosing another stock starts from its first place
    dialog.ComboBox_Stock->setCurrentIndex(0);
    EXPECT_EQ(dialog.Settings().Print.Start, 1);
    // The count returns to 0, which prints to the end of the sheet.
    EXPECT_EQ(dialog.Settings().Print.Count, 0);
}

TEST_F(PrintSettingsDialog, CorrectionAndMarksAreTakenFromTheControls)
{
    dialog.Edit_OffsetX->setValue(1.5);
    dialog.Edit_OffsetY->setValue(-0.8);
    dialog.Edit_ScaleX->setValue(100.4);
    dialog.Edit_ScaleY->setValue(99.5);
    dialog.CheckBox_CutMarks->setChecked(true);
    dialog.CheckBox_Outlines->setChecked(true);
    const TSheetPrint print = dialog.Settings().Print;
    // Offsets are in tenths of a millimetre and scales in tenths of a percent: 1.5 mm is 15, and
    // 100.4 % is 1004.
    EXPECT_EQ(print.Adjust, (TPageAdjust{15, -8, 1004, 995}));
    EXPECT_TRUE(print.CutMarks);
    EXPECT_TRUE(print.Outlines);
    // the boxes do not go beyond what a printer needs
    dialog.Edit_OffsetX->setValue(12);
    dialog.Edit_ScaleY->setValue(90);
    // The boxes clamp what they are given: 12 mm becomes 10.0 and 90 % becomes 95.0, stored as 100
    // and 950.
    EXPECT_EQ(dialog.Settings().Print.Adjust.OffsetX, 100);
    EXPECT_EQ(dialog.Settings().Print.Adjust.ScaleY, 950);

    std::vector<TSheetPrint> printed;
    dialog.OnTestPage = [&](const TSheetPrint& p) { printed.push_back(p); };
    QTest::mouseClick(dialog.Button_TestPage, Qt::LeftButton);
    ASSERT_EQ(printed.size(), 1u);
    // The test page gets the same values that Settings() reports, including the clamped ones.
    EXPECT_EQ(printed[0], dialog.Settings().Print);
}

TEST_F(PrintSettingsDialog, StockIsWrittenToAFileAndReadBack)
{
    DefineLetterStock();
    answer = dir.filePath("letter.stock");
    QTest::mouseClick(dialog.Button_WriteStock, Qt::LeftButton);
    EXPECT_EQ(asked, std::vector<bool>{true});
    // The file is read here directly, not through the dialog, so writing is checked apart from the
    // dialog's own reading.
    const TSheetLayout written = ReadStockFile(answer.toStdString(), TLanguage::English);
    EXPECT_EQ(written, dialog.Settings().Print.Layout);

    QTest::mouseClick(dialog.Button_DeleteStock, Qt::LeftButton);
    EXPECT_EQ(dialog.ComboBox_Stock->count(), 1);
    EXPECT_TRUE(dialog.Settings().UserStocks.empty());

    // The answer still holds the path just written, so this reads back the stock that was deleted
    // above.
    QTest::mouseClick(dialog.Button_ReadStock, Qt::LeftButton);
    EXPECT_EQ(dialog.Settings().Print.Layout, written);
    EXPECT_EQ(dialog.ComboBox_Stock->currentText(), QStringLiteral("レター 2×4"));
    // read again, it comes as a second stock of its own name
    QTest::mouseClick(dialog.Button_ReadStock, Qt::LeftButton);
    // The name is already taken, so the second copy gets a number instead of replacing the first.
    EXPECT_EQ(dialog.ComboBox_Stock->currentText(), QStringLiteral("レター 2×4 (2)"));

    // a file that is no stock file is reported and changes nothing
    answer = dir.filePath("notes.stock");
    QFile notes(answer);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("hello\n");
    // Closing flushes the text to disk before the dialog opens the file.
    notes.close();
    const TPrintSettings before = dialog.Settings();
    QTest::mouseClick(dialog.Button_ReadStock, Qt::LeftButton);
    EXPECT_TRUE(dialog.Label_Message->text().startsWith(QStringLiteral("名刺用紙を読み込めません")))
        << dialog.Label_Message->text().toStdString();
    EXPECT_EQ(dialog.Settings(), before);

    // cancelling the file dialog does nothing
    answer.clear();
    QTest::mouseClick(dialog.Button_ReadStock, Qt::LeftButton);
    EXPECT_EQ(dialog.Settings(), before);
}

TEST_F(PrintSettingsDialog, SettingsWithAStockMissingFromTheListKeepIt)
{
    TPrintSettings settings;
    settings.Print.Layout.Name = "lost";
    settings.Print.Layout.Rows = 4;
    settings.Print.Start = 3;
    dialog.SetSettings(settings);
    // The layout to print with is not among the user stocks of these settings. The dialog adds it
    // beside the built-in one instead of falling back to another, so its rows and the start are
    // kept.
    EXPECT_EQ(dialog.ComboBox_Stock->count(), 2);
    EXPECT_EQ(dialog.ComboBox_Stock->currentText(), QStringLiteral("lost"));
    EXPECT_EQ(dialog.Settings().Print.Layout.Rows, 4);
    EXPECT_EQ(dialog.Settings().Print.Start, 3);
}

} // namespace

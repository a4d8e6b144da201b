/*
 * Prints and exports sheets of cards into PDF files in a temporary folder and measures the
 * rendered pages in millimetres. PrintSettings points the printer at a file and answers dialogs
 * and messages through hooks, so nothing waits for a user. MergePrinting builds on it with a table
 * of rows, an answer to the file dialog and a hook that presses a button in the merge window. A
 * test sets its sheet with UseSettings, starts a command and then looks at the messages, the files
 * and the card edges. Windows share the persistent settings, so these are removed before and after
 * a test.
 */
#include "AppTestHelpers.h"
#include "app/PageOutput.h"

#include "app/MergePrinting.h"
#include "app/PrintSettingsHolder.h"
#include "app/Settings.h"
#include "card/QrCodeItem.h"
#include "card/StockFile.h"
#include "dialogs/PrintPreviewUnit.h"
#include "dialogs/PrintSettingsDialog.h"
#include "support/PageImages.h"
#include "support/QuarterCard.h"
#include "support/TestStocks.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <optional>

namespace {

// At 300 dpi a pixel is 25.4 / 300 = 0.085 mm, so the tolerances of 0.1 and 0.15 mm used below
// allow for one to two pixels.
constexpr int kDpi = 300;

// The main window printing into a PDF file, with the print settings it remembers
// removed again afterwards.
class PrintSettings : public FormTest
{
protected:
    void SetUp() override
    {
        // Removed before the base SetUp, after which the window exists, so that it starts from the
        // defaults even if an aborted run left values behind.
        Settings::Remove(QStringLiteral("PrintSettings"));
        FormTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath("printed.pdf");
        form->Output->Printer().setOutputFormat(QPrinter::PdfFormat);
        form->Output->Printer().setOutputFileName(pdf);
        SetPaper(QPageSize::A4);
        // The hook looks onModal up at each call. A test can therefore assign another function
        // after SetUp without installing the hooks again.
        hooks.showModal = [this](QDialog& dialog) { return onModal(dialog); };
        hooks.printDialog = [](QPrinter&) { return true; };
        // Messages are collected instead of shown; tests read their number and text from the list.
        hooks.messageBox = [this](const Prompts::MessageRequest& request) {
            messages.push_back(request);
            return Prompts::Answer::Ok;
        };
        scoped.emplace(hooks);
    }

    void TearDown() override
    {
        // The hooks refer to this fixture through their captured pointer, so they are taken off
        // while it is still whole.
        scoped.reset();
        FormTest::TearDown();
        Settings::Remove(QStringLiteral("PrintSettings"));
    }

    void SetPaper(QPageSize::PageSizeId size)
    {
        // The margins differ on all four sides on purpose of the measurement: a sheet laid out
        // from the printable area instead of the paper's corner would be 6 mm off across and 8.5
        // mm off down, far beyond the tolerance.
        form->Output->Printer().setPageLayout(QPageLayout(QPageSize(size), QPageLayout::Portrait,
                                                          QMarginsF(6.0, 8.5, 4.0, 5.5),
                                                          QPageLayout::Millimeter));
    }

    void UseSettings(const TSheetPrint& print)
    {
        TPrintSettings settings;
        settings.Print = print;
        // A layout other than the default is also entered among the user's own stocks, which is
        // why SurviveARestart finds one there.
        if (print.Layout != DefaultSheetLayout())
            settings.UserStocks.push_back(print.Layout);
        form->Output->PrintSettings->SetCurrent(settings);
    }

    QImage Printed()
    {
        QString error;
        const QImage page = RenderPdfPage(pdf, kDpi, &error);
        // ASSERT cannot be used in a function that returns a value, so a failure is recorded and
        // the null image returned; callers assert on it before they measure.
        EXPECT_FALSE(page.isNull()) << error.toStdString();
        return page;
    }

    QTemporaryDir dir;
    QString pdf;
    Prompts::HookSet hooks;
    std::optional<Prompts::ScopedHooks> scoped;
    // Accepts the dialog unless a test puts its own function here. The result is an int, as from
    // QDialog::exec().
    std::function<int(QDialog&)> onModal = [](QDialog&) { return int(QDialog::Accepted); };
    std::vector<Prompts::MessageRequest> messages;
};

TEST_F(PrintSettings, SurviveARestart)
{
    // Each field gets a value of its own, so that one that is not stored, or is mixed up with
    // another, shows in the comparison. Offsets are tenths of a millimetre and scales thousandths:
    // 15 is 1.5 mm, 1004 is 100.4 %.
    TSheetPrint print;
    print.Layout = LetterTwoByFour();
    print.Start = 3;
    print.Count = 4;
    print.Adjust = TPageAdjust{15, -8, 1004, 995};
    print.CutMarks = true;
    print.Turn = TCardTurn::Right;
    UseSettings(print);

    // The old window is destroyed before the new one is built, so the new one can have the values
    // from the store alone.
    form.reset();
    form = std::make_unique<TForm1>(Environment());
    const TPrintSettings loaded = form->Output->PrintSettings->Current();
    EXPECT_EQ(loaded.Print, print);
    ASSERT_EQ(loaded.UserStocks.size(), 1u);
    EXPECT_EQ(loaded.UserStocks[0], LetterTwoByFour());
}

TEST_F(PrintSettings, RememberedValuesThatCannotBePrintedGiveWayToTheDefault)
{
    // None of these can be used: an incomplete stock, a start place past the ten of the default
    // sheet, a text where a number belongs and a scale of 200 %. The result must equal a default
    // TSheetPrint as a whole.
    Settings::SetValue(QStringLiteral("PrintSettings/Stock"),
                       QStringLiteral("[stock]\npage = A5\n"));
    Settings::SetValue(QStringLiteral("PrintSettings/Start"), 12);
    Settings::SetValue(QStringLiteral("PrintSettings/OffsetX"), QStringLiteral("far"));
    Settings::SetValue(QStringLiteral("PrintSettings/ScaleY"), 2000);
    // A broken entry costs only itself: the readable stock after it must still be loaded.
    Settings::SetValue(QStringLiteral("PrintSettings/UserStocks"),
                       QStringList{QStringLiteral("broken"),
                                   QString::fromStdString(WriteStockText(LetterTwoByFour()))});
    const TPrintSettings loaded = TPrintSettingsHolder::Load();
    EXPECT_EQ(loaded.Print, TSheetPrint{});
    ASSERT_EQ(loaded.UserStocks.size(), 1u);
    EXPECT_EQ(loaded.UserStocks[0], LetterTwoByFour());
}

TEST_F(PrintSettings, BacksSettingsSurviveARestartThroughTheDialog)
{
    // Shifts are held in tenths of a millimetre and shown in millimetres, so 15 and -8 appear in
    // the dialog as 1.5 and -0.8.
    form->Output->PrintSettings->SetBack({TDuplex::ShortEdge, 15, -8, "/cards/company.kcrd"});
    form.reset();
    form = std::make_unique<TForm1>(Environment());
    onModal = [](QDialog& dialog) {
        auto* settings = dynamic_cast<TPrintSettingsDialog*>(&dialog);
        EXPECT_NE(settings, nullptr);
        // ASSERT is not possible in a lambda with a result, so the null pointer is kept from use
        // by an ordinary return.
        if (!settings)
            return int(QDialog::Rejected);
        EXPECT_EQ(settings->ComboBox_Duplex->currentIndex(), 1);
        EXPECT_DOUBLE_EQ(settings->Edit_BackOffsetX->value(), 1.5);
        EXPECT_DOUBLE_EQ(settings->Edit_BackOffsetY->value(), -0.8);
        EXPECT_EQ(settings->Edit_BackFile->text(), QStringLiteral("/cards/company.kcrd"));
        // Typed past the range: kept at its end.
        settings->Edit_BackOffsetY->setValue(6.3);
        settings->ComboBox_Duplex->setCurrentIndex(0);
        settings->Edit_BackFile->clear();
        return int(QDialog::Accepted);
    };
    // Edit opens the dialog through the hook above and returns true for an accepted one. The typed
    // 6.3 ends at 5.0 mm, hence the 50 below.
    ASSERT_TRUE(form->Output->PrintSettings->Edit(form.get()));
    const TBackPrint expected{TDuplex::LongEdge, 15, 50, {}};
    EXPECT_EQ(form->Output->PrintSettings->Back(), expected);
    // LoadBack reads the store itself, so this shows that the values were written and not just
    // kept in the window.
    EXPECT_EQ(TPrintSettingsHolder::LoadBack(), expected);
    // The backs page's print: the sheet's correction moved by the backs' shift.
    TSheetPrint backs = form->Output->PrintSettings->Print();
    backs.Adjust.OffsetX += 15;
    backs.Adjust.OffsetY += 50;
    EXPECT_EQ(form->Output->PrintSettings->BackPrint(), backs);
}

TEST_F(PrintSettings, RememberedBacksShiftOutOfRangeIsDropped)
{
    // The range is -50 to 50 with both ends included, that is 5 mm either way. A stored value
    // beyond it becomes 0, unlike a typed one, which is kept at the end of the range.
    const struct
    {
        QVariant stored;
        int32_t loaded;
    } cases[] = {{50, 50}, {-50, -50}, {51, 0}, {-51, 0}, {QStringLiteral("far"), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        Settings::SetValue(QStringLiteral("PrintSettings/BackOffsetX"), c.stored);
        Settings::SetValue(QStringLiteral("PrintSettings/BackOffsetY"), c.stored);
        const TBackPrint back = TPrintSettingsHolder::LoadBack();
        EXPECT_EQ(back.OffsetX, c.loaded);
        EXPECT_EQ(back.OffsetY, c.loaded);
    }
    // An unknown number for the duplex mode falls back to the long edge.
    Settings::SetValue(QStringLiteral("PrintSettings/Duplex"), 7);
    EXPECT_EQ(TPrintSettingsHolder::LoadBack().Duplex, TDuplex::LongEdge);
}

TEST_F(PrintSettings, FileMenuOpensTheDialogOnTheCardPage)
{
    ShowCardPage();
    // Called by hand in place of opening the menu; it brings the enabled states up to date, as it
    // does again for the calendar page below.
    Child<QMenu>(*form, "MenuItem_File")->aboutToShow();
    QAction* entry =
        Child<QMenu>(*form, "MenuItem_File")->findChild<QAction*>("MenuItem_FilePageSetup");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_TRUE(entry->text().startsWith(QStringLiteral("用紙の設定")));

    int shown = 0;
    onModal = [&](QDialog& dialog) {
        auto* settings = dynamic_cast<TPrintSettingsDialog*>(&dialog);
        EXPECT_NE(settings, nullptr);
        if (!settings)
            return int(QDialog::Rejected);
        ++shown;
        settings->Edit_Start->setValue(4);
        EXPECT_EQ(settings->ComboBox_Turn->currentIndex(), 0); // to the left at first
        settings->ComboBox_Turn->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        emit settings->ComboBox_Turn->activated(1);
        return int(QDialog::Accepted);
    };
    entry->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(form->Output->PrintSettings->Print().Start, 4);
    EXPECT_EQ(TPrintSettingsHolder::Load().Print.Start, 4); // stored at once
    EXPECT_EQ(TPrintSettingsHolder::Load().Print.Turn, TCardTurn::Right);

    // cancelled, nothing changes
    onModal = [&](QDialog& dialog) {
        // The value is changed before the dialog is rejected; 9 must not get through to the
        // settings.
        static_cast<TPrintSettingsDialog&>(dialog).Edit_Start->setValue(9);
        return int(QDialog::Rejected);
    };
    entry->trigger();
    EXPECT_EQ(form->Output->PrintSettings->Print().Start, 4);

    Child<QTabWidget>(*form, "PageControl1")->setCurrentWidget(form->Calendar);
    Child<QMenu>(*form, "MenuItem_File")->aboutToShow();
    EXPECT_FALSE(entry->isEnabled());
}

// Pixels of a widget in the colour of empty places.
int EmptyPlacePixels(QWidget* widget)
{
    // Draws the widget into an image and counts exact matches of one colour. Pixels smoothed
    // against a neighbour differ a little and are not counted, so tests compare with wide limits
    // instead of exact numbers.
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == qRgb(0xD8, 0xD8, 0xD8);
    return count;
}

TEST_F(PrintSettings, PreviewGreysTheEmptyPlacesAndItsButtonChangesTheSheet)
{
    ShowCardPage();
    TSheetPrint print;
    // Three cards from place 5 on fill places 5, 6 and 7, which leaves seven of the ten empty.
    print.Start = 5;
    print.Count = 3;
    UseSettings(print);
    int greyBefore = -1, greyAfter = -1;
    bool buttonShown = false;
    // Runs twice, one call inside the other: the click on the preview's button opens the settings
    // dialog through the same hook. The cast tells the two apart.
    onModal = [&](QDialog& dialog) {
        auto* preview = dynamic_cast<TPrintPreviewForm*>(&dialog);
        if (!preview) { // the settings dialog, from the preview's button
            auto& settings = static_cast<TPrintSettingsDialog&>(dialog);
            settings.Edit_Start->setValue(1);
            settings.Edit_Count->setValue(0);
            return int(QDialog::Accepted);
        }
        // The hook stands in for exec(), so the preview has to be shown here for its button to be
        // visible and to take a mouse click.
        preview->show();
        buttonShown = preview->Button3->isVisible();
        greyBefore = EmptyPlacePixels(preview->PaintBox1);
        // Returns after the nested settings dialog has been accepted, so the next count already
        // sees the changed sheet.
        QTest::mouseClick(preview->Button3, Qt::LeftButton);
        greyAfter = EmptyPlacePixels(preview->PaintBox1);
        preview->hide();
        return int(QDialog::Rejected);
    };
    form->Output->PrintCard();
    EXPECT_TRUE(buttonShown);
    // Seven of ten places of 422 x 528 pixels' page are empty: some 7 x 99 x 36.
    EXPECT_GT(greyBefore, 15000);
    EXPECT_LT(greyAfter, 200); // start 1, to the end: nothing empty but a few smoothed pixels
    // The preview window outlives the print run, so it must let go of the sheet and the callback
    // that were set for that run.
    EXPECT_EQ(form->Output->PrintPreviewForm->Sheet, nullptr);
    EXPECT_FALSE(form->Output->PrintPreviewForm->OnPageSetup);
}

TEST_F(PrintSettings, LetterStockPrintsOnLetterPaperAndOnlyThere)
{
    ShowCardPage();
    MakeQuarterCard(*form->Card);
    TSheetPrint print;
    print.Layout = LetterTwoByFour();
    UseSettings(print);

    // The stock wants Letter paper, so printing must stop with one message and without creating a
    // file.
    form->Output->PrintCard(); // A4 paper in the printer
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("用紙サイズがLetterではありません（")))
        << messages[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    // Without clearing, the refusal from the first attempt would still be in the list when the
    // second one is checked.
    messages.clear();
    SetPaper(QPageSize::Letter);
    form->Output->PrintCard();
    EXPECT_TRUE(messages.empty());
    const QImage page = Printed();
    ASSERT_FALSE(page.isNull());
    // Places run row by row in two columns, 95 mm apart across and 60 mm down. Index 5 is column
    // 1, row 2: left 15 + 95 = 110 mm, top 22 + 2 * 60 = 142 mm. The edges come as left, right,
    // top, bottom, and the quarter card measures 45.5 x 27.5 mm, half the card each way.
    for (int place = 0; place < 8; ++place) {
        SCOPED_TRACE(testing::Message() << "place " << place + 1);
        const double left = 15 + 95 * (place % 2), top = 22 + 60 * (place / 2);
        const std::array<double, 4> edges = QuarterCardEdgesMm(page, kDpi, left, top);
        const double expected[] = {left, left + 45.5, top, top + 27.5};
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(edges[k], expected[k], 0.15) << "edge " << k;
    }
}

TEST_F(PrintSettings, PrinterCorrectionMovesThePrintedCardsButNotTheExport)
{
    ShowCardPage();
    MakeQuarterCard(*form->Card);
    TSheetPrint print;
    print.Count = 2;
    // The correction moves the sheet 1.5 mm right and 0.8 mm up at unchanged scale. The first card
    // is then expected at 15.5 and 10.2 mm instead of 14 and 11.
    print.Adjust = TPageAdjust{15, -8, 1000, 1000};
    UseSettings(print);
    form->Output->PrintCard();
    const QImage page = Printed();
    ASSERT_FALSE(page.isNull());
    for (int place = 0; place < 2; ++place) {
        SCOPED_TRACE(testing::Message() << "place " << place + 1);
        const double left = 14 + 91 * place + 1.5, top = 11 - 0.8;
        const std::array<double, 4> edges = QuarterCardEdgesMm(page, kDpi, left, top);
        const double expected[] = {left, left + 45.5, top, top + 27.5};
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(edges[k], expected[k], 0.1) << "edge " << k;
    }

    // The correction belongs to the printer, so an exported sheet equals the printed one in all
    // but that.
    TSheetPrint exported = print;
    exported.Adjust = {};
    EXPECT_EQ(form->Output->PrintSettings->ExportedSheet(), exported);
}

// Merge printing from the File menu with a table of rows (one quarter card each);
// the sheets go to the PDF printer or are exported.
class MergePrinting : public PrintSettings
{
protected:
    void SetUp() override
    {
        // The base installs its hooks first. They are taken off, changed and installed again
        // below, so the merge tests run with the changed set.
        PrintSettings::SetUp();
        ShowCardPage();
        MakeQuarterCard(*form->Card);
        scoped.reset();
        // An open dialog receives the table and a save dialog the export's name, so a test has to
        // set csv and exported before it calls Run.
        hooks.fileDialog = [this](TFileDialog& dialog) {
            dialog.FileName = dialog.kind == TFileDialog::Kind::Open ? csv : exported;
            return true;
        };
        onModal = [this](QDialog& dialog) {
            ++shown;
            // steer is tested before it is called, as calling an empty std::function throws.
            // Windows other than the merge window are just counted and accepted.
            if (auto* merge = dynamic_cast<TMergePrintForm*>(&dialog);
                merge && (!steer || steer(*merge)))
                (pressPrint ? merge->Button_Print : merge->Button_Export)->click();
            return int(QDialog::Accepted);
        };
        // Questions get the test's answer and plain messages get Ok; both are recorded.
        hooks.messageBox = [this](const Prompts::MessageRequest& request) {
            messages.push_back(request);
            return request.buttons == Prompts::Buttons::YesNo ? answer : Prompts::Answer::Ok;
        };
        // Errors join the same list, so an empty list means that no message of either kind came
        // up. The local shown is a request, not the window counter.
        hooks.error = [this](const QString& text) {
            Prompts::MessageRequest shown;
            shown.text = text;
            messages.push_back(shown);
        };
        scoped.emplace(hooks);
    }

    void WriteTable(int rows)
    {
        // Writes the header name and then row1, row2 and so on, one to a line. The file is closed
        // when the function returns, so the window can read it in full.
        csv = dir.filePath("table.csv");
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("name\n");
        for (int r = 1; r <= rows; ++r)
            file.write(QByteArray("row") + QByteArray::number(r) + '\n');
    }

    // The quarter cards of the first page, place by place, where the stock puts
    // them: place k at (left + pitchX * column, top + pitchY * row) mm, moved by
    // (dx, dy).
    void ExpectCardsAt(const QString& file, int places, int columns, double left, double top,
                       double pitchX, double pitchY, double dx = 0, double dy = 0)
    {
        QString error;
        const QImage page = RenderPdfPage(file, kDpi, &error);
        ASSERT_FALSE(page.isNull()) << error.toStdString();
        for (int place = 0; place < places; ++place) {
            SCOPED_TRACE(testing::Message() << "place " << place + 1);
            // With two columns, index 3 is column 1, row 1: on the default sheet 14 + 91 = 105 mm
            // across and 11 + 55 = 66 mm down.
            const double x = left + pitchX * (place % columns) + dx;
            const double y = top + pitchY * (place / columns) + dy;
            const std::array<double, 4> edges = QuarterCardEdgesMm(page, kDpi, x, y);
            const double expected[] = {x, x + 45.5, y, y + 27.5};
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(edges[k], expected[k], 0.15) << "edge " << k;
        }
    }

    void Run(bool print)
    {
        // Set before the trigger, because the modal hook reads it while the command runs.
        // trigger() returns once the command is done, so messages and files can be checked right
        // after Run.
        pressPrint = print;
        Child<QAction>(*form, "Action_FileMergePrint")->trigger();
    }

    QString Texts() const
    {
        QStringList texts;
        for (const Prompts::MessageRequest& m : messages)
            texts << m.text;
        return texts.join('\n');
    }

    // The texts of QR codes zbarimg reads in the first places of the PDF's first
    // page, place by place; empty where it reads none.
    std::vector<std::string> CodesInPlaces(const QString& file, int places)
    {
        QString error;
        const QImage page = RenderPdfPage(file, kDpi, &error);
        EXPECT_FALSE(page.isNull()) << error.toStdString();
        std::vector<std::string> texts;
        // Each place is cut out and read alone, so that a code is credited to the place it is
        // printed in. The positions are those of the default sheet: 14 mm become int(165.4) = 165
        // pixels.
        for (int k = 0; k < places; ++k) {
            const auto px = [](double mm) { return int(mm * kDpi / 25.4); };
            const QRect area(px(14 + 91 * (k % 2)), px(11 + 55 * (k / 2)), px(91), px(55));
            const QString scratch = dir.filePath("place.png");
            EXPECT_TRUE(page.copy(area).save(scratch));
            QProcess zbar;
            // The options take effect in order: all kinds of code are switched off first, then QR
            // codes on again.
            zbar.start("zbarimg", {"--raw", "-q", "-Sdisable", "-Sqrcode.enable", scratch});
            EXPECT_TRUE(zbar.waitForFinished(120000));
            texts.push_back(zbar.readAllStandardOutput().trimmed().toStdString());
        }
        return texts;
    }

    // A design of one QR code with the text given, side mm wide.
    void UseQrCodeDesign(const std::string& text, int32_t side)
    {
        form->Card->Clear();
        // Bounds are in hundredths of a millimetre, so a side of 3000 is 30 mm. At (3000, 500)
        // such a code ends at 60 mm across and 35 mm down, well within the card.
        auto* code = form->Card->Add<TMyCardQrCode>();
        ASSERT_TRUE(code->SetCode(text, QrLevel::M));
        code->SetBounds(3000, 500, side, side);
        code->ItemName = "QR";
    }

    QString csv, exported;
    bool pressPrint = true;
    // Run with the merge window before a button is pressed; false presses none.
    std::function<bool(TMergePrintForm&)> steer;
    Prompts::Answer answer = Prompts::Answer::Yes; // to the questions asked
    int shown = 0;                                 // windows shown
};

TEST_F(MergePrinting, OnlyTheTickedRowsPrintInTableOrderFromTheFirstPlace)
{
    if (QStandardPaths::findExecutable("zbarimg").isEmpty())
        GTEST_SKIP() << "zbarimg is not installed";
    UseQrCodeDesign("{name}", 3000);
    WriteTable(6);
    // Runs for the export and again for the print. The first check in it therefore also shows that
    // ticks do not carry over from one merge window to the next.
    steer = [](TMergePrintForm& merge) {
        for (int r = 0; r < 6; ++r)
            EXPECT_TRUE(merge.RowTicked(r)) << r; // every row at first
        EXPECT_EQ(merge.Label_Rows->text(), QStringLiteral("6 行中 6 行を印刷（用紙 1 枚）"));
        merge.Button_TickNone->click();
        EXPECT_FALSE(merge.RowTicked(0));
        EXPECT_EQ(merge.Label_Sheet->text(), QStringLiteral("印刷する行がありません"));
        // Rows 5, 2 and 4 picked in the table, then only those ticked.
        QItemSelectionModel* selection = merge.Grid_Rows->selectionModel();
        // Indices 4, 1 and 3 are rows 5, 2 and 4. Select adds to the selection, and Rows widens
        // the one cell to its whole row.
        for (int r : {4, 1, 3})
            selection->select(merge.Grid_Rows->model()->index(r, 1),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        merge.Button_TickSelected->click();
        EXPECT_EQ(merge.Label_Rows->text(), QStringLiteral("6 行中 3 行を印刷（用紙 1 枚）"));
        EXPECT_EQ(merge.Label_Sheet->text(), QStringLiteral("1 / 1 枚目"));
        // Space over the first row ticks it and unticks it again.
        selection->clearSelection();
        selection->select(merge.Grid_Rows->model()->index(0, 1),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        merge.Action_ToggleSelected->trigger();
        EXPECT_TRUE(merge.RowTicked(0));
        merge.Action_ToggleSelected->trigger();
        EXPECT_FALSE(merge.RowTicked(0));
        // A click on a row's box, as the mouse does it.
        merge.Grid_Rows->item(5, 0)->setCheckState(Qt::Checked);
        // Ticked and unticked again, so the count is back at three and the printed rows stay as
        // chosen above.
        merge.Grid_Rows->item(5, 0)->setCheckState(Qt::Unchecked);
        EXPECT_EQ(merge.Label_Rows->text(), QStringLiteral("6 行中 3 行を印刷（用紙 1 枚）"));
        return true;
    };
    exported = dir.filePath("merged.pdf");
    Run(false);
    EXPECT_TRUE(messages.empty()) << Texts().toStdString();
    const PdfInfo info = ReadPdfInfo(exported);
    // A negative page count means that pdfinfo is not there; the rest of the test does without it.
    if (info.pages >= 0) {
        EXPECT_EQ(info.pages, 1);
    }
    // The rows come out in the order of the table, not in the order 5, 2, 4 in which they were
    // picked, and fill the sheet without gaps. The fourth place is empty.
    EXPECT_EQ(CodesInPlaces(exported, 4), (std::vector<std::string>{"row2", "row4", "row5", ""}));

    Run(true); // the printer gets the same rows
    EXPECT_TRUE(messages.empty()) << Texts().toStdString();
    EXPECT_EQ(CodesInPlaces(pdf, 4), (std::vector<std::string>{"row2", "row4", "row5", ""}));
}

TEST_F(MergePrinting, NothingTickedIsRefusedWithAMessage)
{
    WriteTable(3);
    steer = [](TMergePrintForm& merge) {
        merge.Action_TickNone->trigger();
        return true;
    };
    exported = dir.filePath("merged.pdf");
    // Export and print must each refuse with exactly one message, hence the clearing in each
    // round.
    for (bool print : {false, true}) {
        SCOPED_TRACE(print);
        messages.clear();
        Run(print);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("印刷する行がありません。")))
            << messages[0].text.toStdString();
    }
    EXPECT_FALSE(QFile::exists(exported));
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(MergePrinting, AFieldTheTableLacksIsAskedAboutOnceAndMayPrintEmpty)
{
    auto* label = form->Card->Add<TMyCardLabel>();
    // The label starts at 50 mm across and 30 mm down, outside the quarter card of 45.5 x 27.5 mm,
    // so it cannot disturb the edges measured at the end.
    label->SetBounds(5000, 3000, 4000, 2000);
    label->ItemName = "Label9";
    label->SetCaption("{部署} {役職}");
    WriteTable(2);
    exported = dir.filePath("merged.pdf");

    answer = Prompts::Answer::No;
    Run(false);
    ASSERT_EQ(messages.size(), 1u);
    const Prompts::MessageRequest question = messages[0];
    EXPECT_EQ(question.buttons, Prompts::Buttons::YesNo);
    EXPECT_TRUE(question.text.contains(QStringLiteral("{部署}"))) << question.text.toStdString();
    EXPECT_TRUE(question.text.contains(QStringLiteral("{役職}"))) << question.text.toStdString();
    EXPECT_TRUE(question.text.contains(QStringLiteral("空欄"))) << question.text.toStdString();
    // The question comes before the merge window: after No, no window has been opened.
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(QFile::exists(exported));

    messages.clear();
    answer = Prompts::Answer::Yes;
    Run(false);
    EXPECT_EQ(messages.size(), 1u) << Texts().toStdString(); // the question alone
    EXPECT_EQ(shown, 1);
    ExpectCardsAt(exported, 2, 2, 14, 11, 91, 55);
}

TEST_F(MergePrinting, RowsWhoseCodeComesOutTooDenseAreMarked)
{
    UseQrCodeDesign("{name}", 1500);
    csv = dir.filePath("table.csv");
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // At M, 200 bytes take version 10: 15 mm / 65 modules = 0.23 mm.
    file.write("name\nhttps://a.jp\n" + QByteArray(200, 'a') + "\nhttps://b.jp\n");
    // Writes out what QFile still buffers. The window reads the table while this object is alive,
    // so waiting for its destructor would be too late.
    file.close();
    steer = [](TMergePrintForm& merge) {
        EXPECT_TRUE(merge.Label_Dense->isVisibleTo(&merge));
        EXPECT_TRUE(merge.Label_Dense->text().startsWith(QStringLiteral("2行目は")))
            << merge.Label_Dense->text().toStdString();
        EXPECT_TRUE(merge.Grid_Rows->item(0, 0)->toolTip().isEmpty());
        // The 65 modules are the 57 of version 10 and a quiet zone of 4 on each side. Only the
        // long row is marked; the short address in the first row needs far fewer modules.
        EXPECT_TRUE(merge.Grid_Rows->item(1, 0)->toolTip().contains(QStringLiteral("0.23 mm")))
            << merge.Grid_Rows->item(1, 0)->toolTip().toStdString();
        EXPECT_TRUE(merge.RowTicked(1)); // a warning: the row still prints
        // false presses neither button, so the test ends without an export and needs no file name.
        return false;
    };
    Run(false);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(messages.empty()) << Texts().toStdString();
}

TEST_F(MergePrinting, FollowsTheChosenStockOnItsPaper)
{
    TSheetPrint print;
    print.Layout = LetterTwoByFour();
    UseSettings(print);
    WriteTable(9);

    Run(true); // A4 in the printer: refused, as the card sheet is
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("用紙サイズがLetterではありません（")))
        << messages[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    messages.clear();
    SetPaper(QPageSize::Letter);
    Run(true);
    EXPECT_TRUE(messages.empty()) << Texts().toStdString();
    // The page size is reported in points, 72 to the inch: 8.5 x 11 inches are 612 x 792.
    const PdfInfo info = ReadPdfInfo(pdf);
    if (info.pages < 0)
        GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(info.pages, 2);             // eight rows, then one
    EXPECT_NEAR(info.widthPt, 612, 0.5);  // 215.9 mm
    EXPECT_NEAR(info.heightPt, 792, 0.5); // 279.4 mm
    ExpectCardsAt(pdf, 8, 2, 15, 22, 95, 60);
}

TEST_F(MergePrinting, PrintsThroughThePrinterCorrectionButExportsWithout)
{
    TSheetPrint print;
    print.Adjust = TPageAdjust{15, -8, 1000, 1000};
    UseSettings(print);
    WriteTable(3);

    Run(true);
    EXPECT_TRUE(messages.empty()) << Texts().toStdString();
    // The same correction that shifts the print by 1.5 and -0.8 mm must leave the export below in
    // its exact place.
    ExpectCardsAt(pdf, 3, 2, 14, 11, 91, 55, 1.5, -0.8);

    exported = dir.filePath("merged.pdf");
    Run(false);
    EXPECT_TRUE(messages.empty()) << Texts().toStdString();
    ExpectCardsAt(exported, 3, 2, 14, 11, 91, 55);
}

// The progress window's cancel, pressed once a page is done: the export leaves the
// files as they were, the printer gets nothing, and nothing is said.
TEST_F(MergePrinting, ACancelInTheProgressWindowWritesNothing)
{
    WriteTable(45); // five sheets
    // In each case the first name in left is a file that stood there before and must survive; the
    // printer case has none. For EMF that is merged-1.emf, the name the first page would be
    // written to.
    const struct
    {
        const char* name;
        bool print;
        const char* exported;
        QStringList left; // the folder's files afterwards
    } cases[] = {
        {"PDF", false, "merged.pdf", {"merged.pdf", "table.csv"}},
        {"EMF", false, "merged.emf", {"merged-1.emf", "table.csv"}},
        {"printer", true, "merged.pdf", {"table.csv"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No printed file may be there at the start, so that its absence from the listing
        // afterwards says something about this run.
        QFile::remove(pdf);
        exported = dir.filePath(c.exported);
        // A file of the same name is there from before.
        if (!c.print) {
            QFile before(dir.filePath(c.left[0]));
            ASSERT_TRUE(before.open(QIODevice::WriteOnly));
            before.write("kept");
        }
        int pagesSeen = 0;
        QTimer cancel;
        // The progress window exists only during the run, so a timer that fires whenever events
        // are handled looks for it. Once a page is done it presses the window's button.
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            if (auto* progress = form->findChild<QProgressDialog*>();
                progress && progress->value() >= 1) {
                pagesSeen = progress->value();
                progress->findChild<QPushButton*>()->click();
            }
        });
        cancel.start(0);
        Run(c.print);
        cancel.stop();
        // Between one and four of the five pages were done, so the cancel really came in the
        // middle of the work.
        EXPECT_GE(pagesSeen, 1);
        EXPECT_LT(pagesSeen, 5);
        EXPECT_TRUE(messages.empty()) << Texts().toStdString();
        // Hidden files and folders are listed too, so a temporary file left behind would show.
        // Sorting by name makes the order match left.
        EXPECT_EQ(QDir(dir.path())
                      .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                 QDir::Name),
                  c.left);
        if (!c.print) {
            QFile kept(dir.filePath(c.left[0]));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), "kept");
            // Removed so that it is not in the next case's listing.
            kept.remove();
        }
    }
}

TEST_F(MergePrinting, ExportsPagesOfTheStockWithAnExactA4Box)
{
    // Ten rows fill the first page and the eleventh needs a second one.
    WriteTable(11);
    exported = dir.filePath("merged.pdf");
    Run(false);
    EXPECT_TRUE(messages.empty()) << Texts().toStdString();
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 210 x 297 mm in points on both pages, not whole points.
    EXPECT_EQ(bytes.count("/MediaBox [0 0 595.27559 841.88976]"), 2);
    ExpectCardsAt(exported, 10, 2, 14, 11, 91, 55);

    TSheetPrint print;
    print.Layout = LetterTwoByFour();
    UseSettings(print);
    exported = dir.filePath("letter.pdf");
    Run(false);
    const PdfInfo info = ReadPdfInfo(exported);
    if (info.pages < 0)
        GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(info.pages, 2);
    EXPECT_NEAR(info.widthPt, 612, 0.5);
    EXPECT_NEAR(info.heightPt, 792, 0.5);
    ExpectCardsAt(exported, 8, 2, 15, 22, 95, 60);
}

TEST_F(MergePrinting, AnExportThatCannotBeWrittenIsReportedInJapanese)
{
    WriteTable(2);
    // The folder missing does not exist, so the file cannot be created. The message must name the
    // full path, and there must be just one.
    exported = dir.filePath("missing/merged.pdf");
    Run(false);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("書き込めません")))
        << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(exported)) << messages[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(exported));
}

} // namespace

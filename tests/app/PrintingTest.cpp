/*
 * Drives the main window's card and calendar printing into a PDF in a temporary directory and
 * judges the result by rendering that PDF and measuring its ink. The fixture replaces the modal
 * dialog, print dialog and message box with hooks that record what was asked and answer from
 * fields. A test therefore picks the page, paper and answers first, then prints through the menu
 * action or the output object. Afterwards it compares the recorded prompts and the ink with
 * expected sizes, or with the calendar's metafile played onto a white image.
 */
#include "AppTestHelpers.h"
#include "app/CardFileHandling.h"
#include "app/PageOutput.h"
#include "app/PrintSettingsHolder.h"
#include "card/SampleCard.h"

#include "dialogs/PrintPreviewUnit.h"
#include "support/PageImages.h"
#include "support/QuarterCard.h"

#include <QDialog>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// One pixel is about 0.085 mm at this resolution, so the 0.2 mm tolerance on card edges spans a
// little over two pixels.
constexpr int kRenderDpi = 300;

// Also converts PDF points when given 72 as the dpi: 595 points come out as 209.9 mm.
double PixelsToMm(double pixels, int dpi)
{
    return pixels * 25.4 / dpi;
}
// Rounds to the nearest pixel: 210 mm at 100 dpi is 826.8, giving 827.
int MmToPixels(double mm, int dpi)
{
    return int(std::lround(mm * dpi / 25.4));
}

// The main window printing into a PDF file; every prompt is answered by the test.
class Printing : public FormTest
{
protected:
    // The base class must run first because the printer is reached through form. The hooks are
    // filled completely before they are installed in the last step.
    void SetUp() override
    {
        FormTest::SetUp();
        // A failure here leaves SetUp at once. GoogleTest then skips the test body but still calls
        // TearDown, where resetting the empty optional does nothing.
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath("printed.pdf");
        form->Output->Printer().setOutputFormat(QPrinter::PdfFormat);
        form->Output->Printer().setOutputFileName(pdf);
        SetPaper(QPageSize::A4, QPageLayout::Portrait);

        // The metafile has to be inspected while the dialog is being shown, since the form no
        // longer holds it after the preview. A dialog of another type still counts as a preview
        // but leaves previewHadPage false.
        hooks.showModal = [this](QDialog& dialog) {
            ++previews;
            auto* preview = dynamic_cast<TPrintPreviewForm*>(&dialog);
            previewHadPage = preview && preview->Metafile && !preview->Metafile->Empty();
            return previewAnswer;
        };
        // Stores the job name as it stands when the dialog opens, so a name set later would not be
        // seen. The address check proves that the dialog gets the same printer the test
        // configured.
        hooks.printDialog = [this](QPrinter& printer) {
            ++printDialogs;
            jobs.push_back(printer.docName());
            EXPECT_EQ(&printer, &form->Output->Printer());
            return printDialogAnswer;
        };
        // Keeps the whole request for later checks. The answer is returned whatever buttons were
        // offered, so a box with just an OK button also receives messageAnswer.
        hooks.messageBox = [this](const Prompts::MessageRequest& request) {
            messages.push_back(request);
            return messageAnswer;
        };
        scoped.emplace(hooks);
    }

    void TearDown() override
    {
        // The hooks capture this fixture and read form, so they are removed before the base class
        // tears down.
        scoped.reset();
        FormTest::TearDown();
    }

    // Margins differ on every side, so a page placed relative to the printable
    // area instead of the sheet shows up.
    void SetPaper(QPageSize::PageSizeId size, QPageLayout::Orientation orientation)
    {
        // The margins are given as left, top, right, bottom. On A4 portrait they leave a printable
        // area of 200 x 283 mm.
        form->Output->Printer().setPageLayout(QPageLayout(
            QPageSize(size), orientation, QMarginsF(6.0, 8.5, 4.0, 5.5), QPageLayout::Millimeter));
    }

    // A card whose corners and size can be measured on paper.
    void UseQuarterCard() { MakeQuarterCard(*form->Card); }

    void ShowCalendarPage()
    {
        Child<QTabWidget>(*form, "PageControl1")->setCurrentWidget(form->Calendar);
        // Lets events queued by the page switch run before the test prints.
        QApplication::processEvents();
    }

    // The file stays once written, so a false result covers all prints made so far in the test,
    // not just the latest.
    bool Printed() const { return QFile::exists(pdf); }

    QImage RenderPrinted(int dpi)
    {
        QString error;
        // A failed rendering is reported with its error text but does not stop the test; callers
        // assert that the image is not null before measuring it.
        const QImage page = RenderPdfPage(pdf, dpi, &error);
        EXPECT_FALSE(page.isNull()) << error.toStdString();
        return page;
    }

    // The printable area of the printer's paper in pixels at dpi.
    QRect PrintableArea(int dpi) const
    {
        const QRectF area = form->Output->Printer().pageLayout().paintRect(QPageLayout::Millimeter);
        // QRect built from two points includes both corners, hence the minus one. On Letter at 100
        // dpi the right edge lies at 211.9 mm, or 834 pixels, so the last column is 833.
        return QRect(QPoint(MmToPixels(area.left(), dpi), MmToPixels(area.top(), dpi)),
                     QPoint(MmToPixels(area.right(), dpi) - 1, MmToPixels(area.bottom(), dpi) - 1));
    }

    QTemporaryDir dir;
    QString pdf;
    Prompts::HookSet hooks;
    // Optional, so that installing and removing the hooks happens at chosen moments in SetUp and
    // TearDown.
    std::optional<Prompts::ScopedHooks> scoped;
    int previews = 0;
    bool previewHadPage = false;
    // Read when the hook is called, so a test can change an answer between two prints. The
    // defaults let a print go through.
    int previewAnswer = QDialog::Accepted;
    int printDialogs = 0;
    // The job name each print dialog opened with.
    std::vector<QString> jobs;
    bool printDialogAnswer = true;
    std::vector<Prompts::MessageRequest> messages;
    Prompts::Answer messageAnswer = Prompts::Answer::Yes;
};

TEST_F(Printing, CardSheetOnA4LandsAtTrueSize)
{
    ShowCardPage();
    UseQuarterCard();
    Child<QAction>(*form, "Action_FilePrint")->trigger();

    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(previewHadPage);
    EXPECT_EQ(form->Output->PrintPreviewForm->Metafile, nullptr); // not kept after the preview
    EXPECT_EQ(printDialogs, 1);
    EXPECT_TRUE(messages.empty());
    const PdfInfo info = ReadPdfInfo(pdf);
    // The prompt checks above have already counted by this point; what is skipped is everything
    // that depends on the page data.
    if (info.pages < 0)
        GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(info.pages, 1);
    // PDF pages come in whole points: A4 is 595 x 842 pt.
    EXPECT_NEAR(PixelsToMm(info.widthPt, 72), 210.0, 0.4);
    EXPECT_NEAR(PixelsToMm(info.heightPt, 72), 297.0, 0.4);

    const QImage page = RenderPrinted(kRenderDpi);
    ASSERT_FALSE(page.isNull());
    double worst = 0;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 2; ++j) {
            SCOPED_TRACE(testing::Message() << "card row " << i << ", column " << j);
            // Cards lie in two columns 91 mm apart and five rows 55 mm apart. The last one, row 4
            // and column 1, starts at 105 mm across and 231 mm down.
            const double left = 14 + 91 * j, top = 11 + 55 * i;
            const std::array<double, 4> measured = QuarterCardEdgesMm(page, kRenderDpi, left, top);
            // The order is left, right, top, bottom, matching the measured array. The measured
            // block is half a card pitch each way, so the last card expects 105, 150.5, 231 and
            // 258.5.
            const double expected[] = {left, left + 45.5, top, top + 27.5};
            for (int k = 0; k < 4; ++k) {
                const double mm = measured[k];
                EXPECT_NEAR(mm, expected[k], 0.2) << "edge " << k;
                // A non-finite measurement already fails the comparison above; leaving it out
                // keeps the recorded maximum a number that can be rounded.
                if (std::isfinite(mm))
                    worst = std::max(worst, std::abs(mm - expected[k]));
            }
        }
    }
    RecordProperty("WorstEdgeErrorMicrometres", int(std::lround(worst * 1000)));
}

// An empty card is not refused: a PDF is still produced, and its page carries no ink. A low
// resolution is enough because no position is measured.
TEST_F(Printing, EmptyCardPrintsABlankSheet)
{
    ShowCardPage();
    form->Card->Clear();
    form->Output->PrintCard();
    ASSERT_TRUE(Printed());
    const QImage page = RenderPrinted(50);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(InkBox(page).isNull());
}

// The two sizes of a paper message, in the order shown.
std::pair<double, double> SizesIn(const QString& message)
{
    // The pattern is anchored at the start and wants one decimal place, so "279.4mm x 215.9mm"
    // yields 279.4 and 215.9. Other text yields zeros, which fail the size comparisons in the
    // callers.
    const auto match =
        QRegularExpression(QStringLiteral("^用紙サイズがA4ではありません（([0-9]+\\.[0-9])mm x "
                                          "([0-9]+\\.[0-9])mm）\r\n"))
            .match(message);
    if (!match.hasMatch())
        return {0, 0};
    return {match.captured(1).toDouble(), match.captured(2).toDouble()};
}

TEST_F(Printing, CardIsRefusedOnPaperThatIsNotA4Portrait)
{
    const struct
    {
        const char* name;
        QPageSize::PageSizeId size;
        QPageLayout::Orientation orientation;
        double shownFirst, shownSecond; // height, then width
    } cases[] = {
        {"Letter", QPageSize::Letter, QPageLayout::Portrait, 279.4, 215.9},
        {"A4 landscape", QPageSize::A4, QPageLayout::Landscape, 210.0, 297.0},
        {"A5", QPageSize::A5, QPageLayout::Portrait, 210.0, 148.0},
    };
    ShowCardPage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each paper, so that the count below means one message per attempt.
        messages.clear();
        SetPaper(c.size, c.orientation);
        form->Output->PrintCard();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.endsWith(QStringLiteral("mm）\r\n印刷を中止します。")))
            << messages[0].text.toStdString();
        // Paper sizes come in whole points (half a point is 0.18 mm): A4 shows as
        // 209.9 x 297.0 mm.
        const auto [first, second] = SizesIn(messages[0].text);
        // The tolerance covers half a point, 0.18 mm, plus up to 0.05 mm from showing one decimal.
        EXPECT_NEAR(first, c.shownFirst, 0.25) << messages[0].text.toStdString();
        EXPECT_NEAR(second, c.shownSecond, 0.25);
        EXPECT_EQ(messages[0].caption, QStringLiteral("名刺の印刷"));
        EXPECT_EQ(messages[0].buttons, Prompts::Buttons::Ok);
        EXPECT_EQ(messages[0].icon, Prompts::Icon::Error);
        EXPECT_FALSE(Printed());
    }
}

TEST_F(Printing, CancelEndsTheCardPrintWithoutAFurtherQuestion)
{
    ShowCardPage();
    previewAnswer = QDialog::Rejected;
    form->Output->PrintCard();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(printDialogs, 0); // the print dialog never opened

    previewAnswer = QDialog::Accepted;
    printDialogAnswer = false;
    // Letter would bring up the paper message if the size were checked before the dialog's answer,
    // so the empty message list proves the order.
    SetPaper(QPageSize::Letter, QPageLayout::Portrait);
    form->Output->PrintCard();
    EXPECT_EQ(printDialogs, 1);
    EXPECT_TRUE(messages.empty()); // the paper is not even looked at
    EXPECT_FALSE(Printed());
}

// The calendar played as the screen plays it, into a rectangle of a white page of
// the paper's size.
QImage ScreenPlayback(TForm1& form, QSize pageSize, QRect target, int dpi)
{
    // Builds the page afresh from the calendar now shown, independently of the printing path, to
    // serve as the reference for the PDF.
    const TEnhMetaFile page = form.Calendar->CurrentCalendar().MakeMetafile({});
    return PlayOnWhite(page, pageSize, target, dpi);
}

TEST_F(Printing, CalendarOnA4IsPrintedAtTrueSizeWithoutPreviewOrQuestion)
{
    ShowCalendarPage();
    Child<QAction>(*form, "Action_FilePrint")->trigger();
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(printDialogs, 1);
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(Printed());

    const int dpi = 100;
    const QImage printed = RenderPrinted(dpi);
    ASSERT_FALSE(printed.isNull());
    // The target is the whole sheet, not the printable area. A page shifted by the margins would
    // be off by about 24 pixels across and 33 down, far beyond the 2 allowed below.
    const QImage screen = ScreenPlayback(*form, printed.size(), printed.rect(), dpi);
    const QRect printedInk = InkBox(printed), screenInk = InkBox(screen);
    // Without ink in the reference, the edge comparison would prove nothing.
    ASSERT_FALSE(screenInk.isNull());
    for (const auto& [p, s] : {std::pair{printedInk.left(), screenInk.left()},
                               {printedInk.right(), screenInk.right()},
                               {printedInk.top(), screenInk.top()},
                               {printedInk.bottom(), screenInk.bottom()}})
        EXPECT_NEAR(p, s, 2);
}

TEST_F(Printing, CalendarOnLetterAsksAndOnYesFillsThePrintableArea)
{
    ShowCalendarPage();
    SetPaper(QPageSize::Letter, QPageLayout::Portrait);
    messageAnswer = Prompts::Answer::Yes;
    form->Output->PrintCalendar();

    ASSERT_EQ(messages.size(), 1u);
    // The text can be compared exactly because Letter is a whole 612 x 792 points, so no rounding
    // disturbs the sizes as it does for A4.
    EXPECT_EQ(messages[0].text,
              QStringLiteral("用紙サイズがA4ではありません（279.4mm x 215.9mm）\r\n"
                             "用紙サイズに合わせて伸縮して印刷しますか？"));
    EXPECT_EQ(messages[0].caption, QStringLiteral("カレンダーの印刷"));
    EXPECT_EQ(messages[0].buttons, Prompts::Buttons::YesNo);
    EXPECT_EQ(messages[0].icon, Prompts::Icon::Warning);
    EXPECT_EQ(messages[0].defaultButton, Prompts::Answer::No);
    ASSERT_TRUE(Printed());
    const PdfInfo info = ReadPdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.widthPt, 612, 0.5);
    EXPECT_NEAR(info.heightPt, 792, 0.5);

    // The page is stretched onto the printable area: its ink lies where the A4 page
    // played into that area puts it, and not where a true-size A4 page would.
    const int dpi = 100;
    const QImage printed = RenderPrinted(dpi);
    ASSERT_FALSE(printed.isNull());
    const QRect area = PrintableArea(dpi);
    const QRect stretched = InkBox(ScreenPlayback(*form, printed.size(), area, dpi));
    // The counter-example: an A4 page of 827 x 1169 pixels placed at the sheet's corner, which
    // overruns the 1100 pixel height of Letter.
    const QRect trueSize = InkBox(ScreenPlayback(
        *form, printed.size(), QRect(0, 0, MmToPixels(210, dpi), MmToPixels(297, dpi)), dpi));
    const QRect ink = InkBox(printed);
    EXPECT_NEAR(ink.left(), stretched.left(), 2);
    EXPECT_NEAR(ink.right(), stretched.right(), 2);
    EXPECT_NEAR(ink.top(), stretched.top(), 2);
    EXPECT_NEAR(ink.bottom(), stretched.bottom(), 2);
    // Stretching shrinks the height from 297 to 265.4 mm, so the lower ink edge tells the two
    // placements apart. More than 20 pixels, about 5 mm, must separate them.
    EXPECT_GT(std::abs(ink.bottom() - trueSize.bottom()), 20);
}

TEST_F(Printing, CalendarOnOtherPaperPrintsNothingOnNo)
{
    ShowCalendarPage();
    SetPaper(QPageSize::A4, QPageLayout::Landscape);
    messageAnswer = Prompts::Answer::No;
    form->Output->PrintCalendar();
    ASSERT_EQ(messages.size(), 1u);
    const auto [first, second] = SizesIn(messages[0].text);
    // The height comes first here too, so landscape A4 reads 210 x 297.
    EXPECT_NEAR(first, 210.0, 0.15) << messages[0].text.toStdString();
    EXPECT_NEAR(second, 297.0, 0.15);
    EXPECT_FALSE(Printed());
}

TEST_F(Printing, CancelledPrintDialogPrintsNoCalendar)
{
    ShowCalendarPage();
    printDialogAnswer = false;
    form->Output->PrintCalendar();
    EXPECT_EQ(printDialogs, 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(Printed());
}

TEST_F(Printing, PrinterThatCannotStartRaisesAnError)
{
    ShowCalendarPage();
    // The directory "missing" is never created, so the output file cannot be opened. Calling
    // PrintCalendar directly lets the exception reach the assertion.
    form->Output->Printer().setOutputFileName(dir.filePath("missing/printed.pdf"));
    EXPECT_THROW(form->Output->PrintCalendar(), PlatformError);
}

} // namespace

namespace {

// Each print job is named for the queue: the card file's name, or the
// calendar's year. (A PDF printer keeps no duplex, so the edge the dialog opens on
// cannot be seen here.)
TEST_F(Printing, JobsAreNamedForTheQueue)
{
    ShowCardPage();
    AddNewShape(form->Card->Back());
    TBackPrint back = form->Output->PrintSettings->Back();
    // This is a copy; the short-edge choice takes effect when SetBack stores it.
    back.Duplex = TDuplex::ShortEdge;
    form->Output->PrintSettings->SetBack(back);
    Child<QAction>(*form, "Action_FilePrint")->trigger();
    ShowCalendarPage();
    Child<QAction>(*form, "Action_FilePrint")->trigger();
    ShowCardPage();
    form->Card->Back().Clear();
    // The first card job ran before a file was opened and gets the general name. Here the card is
    // saved and opened through form->Files, so that the third job can carry the file name, without
    // its directory.
    ASSERT_TRUE(SaveCardToFile(*form->Card, dir.filePath("山田.kcrd").toStdString()));
    ASSERT_TRUE(form->Files->OpenFile(dir.filePath("山田.kcrd")));
    Child<QAction>(*form, "Action_FilePrint")->trigger();

    // Three triggers give three dialogs, so the card with a shape on its back still asks once.
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0], QStringLiteral("名刺"));
    const TMyCalendar calendar = form->Calendar->CurrentCalendar();
    // The suffix depends on the calendar's own setting: 2024 gives "カレンダー 2024年度" for a fiscal
    // year and "カレンダー 2024年" otherwise.
    EXPECT_EQ(jobs[1], (calendar.JpnFiscalYear ? QStringLiteral("カレンダー %1年度")
                                               : QStringLiteral("カレンダー %1年"))
                           .arg(calendar.Year));
    EXPECT_EQ(jobs[2], QStringLiteral("山田.kcrd"));
    form->Output->PrintSettings->SetBack({});
}

} // namespace

// The card's back through the window: the print, its preview, the export of the
// card page and merge printing, read back as a user's printer or viewer would get
// them. Expected places are worked out by hand on the A4 sheet of ten places,
// 14 mm from the left and 11 mm from the top, 91 x 55 mm each: place 2 is
// (105, 11)-(196, 66); turned over its long edge the sheet shows there what was
// printed at (210 - 196, 11)-(210 - 105, 66), over its short edge what was
// printed at (105, 297 - 66)-(196, 297 - 11), upside down.

#include "AppTestHelpers.h"
#include "app/PageOutput.h"

#include "app/MergePrinting.h"
#include "app/PrintSettingsHolder.h"
#include "app/Printing.h"
#include "app/Settings.h"
#include "card/CardFile.h"
#include "dialogs/PrintPreviewUnit.h"
#include "support/PageImages.h"

#include <QFile>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>
#include <optional>

namespace {

// One pixel at 300 dpi is 25.4 / 300 = 0.085 mm, so the tolerance lets an edge be off by less than
// two pixels.
constexpr int kDpi = 300;
constexpr double kToleranceMm = 0.15;

// A black 10 mm square on a card whose corner is at (x, y) card units: which way
// round the card is drawn shows in where the square lies.
void AddMark(TMyCard& card, int32_t x, int32_t y)
{
    // Card units are hundredths of a millimetre, so 1000 is the 10 mm side. The clear pen leaves
    // the fill alone to make the ink; an outline would widen the box that is measured later.
    TMyCardShape* mark = AddNewShape(card);
    mark->SetBounds(x, y, 1000, 1000);
    mark->SetShape(0);
    mark->SetPen(TPen{clBlack, psClear});
    mark->SetBrush(TBrush{clBlack, bsSolid});
}

void AddText(TMyCard& card, const std::string& text)
{
    // The label starts 20 mm from the card's left and top edges and is 50 x 15 mm, which leaves 21
    // mm to the right and 20 mm below it on a 91 x 55 mm card. A word found in a neighbouring
    // place is therefore misplaced by far more than rounding.
    TMyCardLabel* label = AddNewLabel(card);
    label->SetBounds(2000, 2000, 5000, 1500);
    label->SetCaption(text);
    label->Font.SetSize(14);
}

// The box around the dark pixels of a page rendered at dpi, in millimetres.
QRectF MarkBoxMm(const QImage& page, int dpi)
{
    // There is one box for the whole page, so a second mark would stretch it and the comparison
    // would fail. A page without ink gives a null rectangle, which ExpectBoxNear reports.
    const QRect box = InkBox(page, 96);
    if (box.isNull())
        return {};
    const double mm = 25.4 / dpi;
    // QRect::right() and bottom() name the last pixel inside the box, so one is added to reach its
    // outer edge. At 300 dpi, pixels 1240 to 1357 become 1240 * 25.4 / 300 = 104.99 mm to 1358 *
    // 25.4 / 300 = 114.98 mm.
    return QRectF(QPointF(box.left() * mm, box.top() * mm),
                  QPointF((box.right() + 1) * mm, (box.bottom() + 1) * mm));
}

void ExpectBoxNear(const QRectF& box, const QRectF& expected, double tolerance)
{
    // A failed assertion leaves this helper but not the test that called it: a blank page is
    // reported once instead of as four wrong edges, and the test goes on.
    ASSERT_FALSE(box.isNull()) << "nothing printed";
    EXPECT_NEAR(box.left(), expected.left(), tolerance);
    EXPECT_NEAR(box.top(), expected.top(), tolerance);
    EXPECT_NEAR(box.right(), expected.right(), tolerance);
    EXPECT_NEAR(box.bottom(), expected.bottom(), tolerance);
}

// QRectF's own constructor from four numbers takes a width and a height; this takes both corners,
// as the places on the sheet are worked out.
QRectF Mm(double left, double top, double right, double bottom)
{
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// A form whose printer writes to a PDF in a temporary directory and whose dialogs are answered by
// hooks. The hooks read the fixture's members when they are called, so a test sets onPreview,
// onMerge, answer, chosenFile or chosenFilter before it triggers an action, and afterwards reads
// the PDF, messages, errors and shownFilters.
class CardBackPrinting : public FormTest
{
protected:
    void SetUp() override
    {
        // Removed before the base is set up and again in TearDown, so that the duplex or places
        // set by one test do not reach another.
        Settings::Remove(QStringLiteral("PrintSettings"));
        FormTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // GTEST_SKIP returns from SetUp at once, with the hooks not yet installed. The test body
        // then does not run, but TearDown still does.
        for (const char* tool : {"pdftoppm", "pdfinfo", "pdftotext"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " (poppler-utils) is not installed";
        pdf = dir.filePath("printed.pdf");
        form->Output->Printer().setOutputFormat(QPrinter::PdfFormat);
        form->Output->Printer().setOutputFileName(pdf);
        // The printable area starts 6 mm from the left and 8.5 mm from the top. A place measured
        // from there instead of from the paper's edge would be off by that much, far more than the
        // tolerance.
        form->Output->Printer().setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                        QMarginsF(6.0, 8.5, 4.0, 5.5), QPageLayout::Millimeter));
        hooks.showModal = [this](QDialog& dialog) {
            if (auto* preview = dynamic_cast<TPrintPreviewForm*>(&dialog)) {
                ++previews;
                onPreview(*preview);
            }
            if (auto* merge = dynamic_cast<TMergePrintForm*>(&dialog))
                onMerge(*merge);
            // Accepting lets the command go on to print, so onPreview can inspect the dialog and
            // the test can still check the PDF.
            return int(QDialog::Accepted);
        };
        hooks.printDialog = [](QPrinter&) { return true; };
        hooks.messageBox = [this](const Prompts::MessageRequest& request) {
            messages.push_back(request);
            return answer;
        };
        hooks.fileDialog = [this](TFileDialog& dialog) {
            shownFilters << dialog.Filter;
            dialog.FileName = chosenFile;
            dialog.FilterIndex = chosenFilter;
            return true;
        };
        hooks.error = [this](const QString& text) { errors << text; };
        scoped.emplace(hooks);
        ShowCardPage();
        // Place 2 only, so every side's place is told apart.
        TPrintSettings settings;
        settings.Print.Start = 2;
        settings.Print.Count = 1;
        form->Output->PrintSettings->SetCurrent(settings);
        // The items of the sample card would be ink too and would stretch the measured box, so the
        // mark has to be alone.
        form->Card->Clear();
        AddMark(*form->Card, 0, 0);
    }

    void TearDown() override
    {
        // After a skipped SetUp scoped is still empty, and reset() does nothing.
        scoped.reset();
        FormTest::TearDown();
        Settings::Remove(QStringLiteral("PrintSettings"));
    }

    int Pages(const QString& file) const { return ReadPdfInfo(file).pages; }

    QRectF PrintedMark(const QString& file, int page)
    {
        QString error;
        const QImage image = RenderPdfPage(file, kDpi, &error, page);
        // Not a fatal assertion, because those need a function that returns void.
        EXPECT_FALSE(image.isNull()) << error.toStdString();
        return MarkBoxMm(image, kDpi);
    }

    // The words of page n of a PDF with the top left corner of each in millimetres.
    std::map<QString, QPointF> Words(const QString& file, int page)
    {
        static const QRegularExpression word(
            R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="[-0-9.]+" yMax="[-0-9.]+">([^<]*)</word>)re");
        QProcess process;
        const QString n = QString::number(page);
        // With -f and -l equal, one page is read; -bbox gives the box of each word in points from
        // the page's top left corner.
        process.start("pdftotext", {"-bbox", "-f", n, "-l", n, file, "-"});
        EXPECT_TRUE(process.waitForFinished(120000));
        std::map<QString, QPointF> words;
        const QString html = QString::fromUtf8(process.readAllStandardOutput());
        constexpr double kMmPerPoint = 25.4 / 72;
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const auto match = it.next();
            // An xMin of 96.38 points becomes 96.38 * 25.4 / 72 = 34 mm. If a word occurs twice on
            // the page, emplace keeps the place of the first.
            words.emplace(match.captured(3), QPointF(match.captured(1).toDouble() * kMmPerPoint,
                                                     match.captured(2).toDouble() * kMmPerPoint));
        }
        return words;
    }

    QTemporaryDir dir;
    QString pdf;
    Prompts::HookSet hooks;
    std::optional<Prompts::ScopedHooks> scoped;
    // Does nothing by default, since calling an empty std::function would throw.
    std::function<void(TPrintPreviewForm&)> onPreview = [](TPrintPreviewForm&) {};
    std::function<void(TMergePrintForm&)> onMerge = [](TMergePrintForm&) {};
    int previews = 0;
    std::vector<Prompts::MessageRequest> messages;
    Prompts::Answer answer = Prompts::Answer::Ok;
    QStringList shownFilters;
    QString chosenFile;
    // Counts from 1: for a card with a back, 1 exports the front, 2 the back and 3 both.
    int chosenFilter = 1;
    QStringList errors;
};

TEST_F(CardBackPrinting, BacksPagePutsEachBackBehindItsFront)
{
    // A back with its mark in the card's top left corner, or one from another file
    // with its mark in the bottom right corner, (81, 45)-(91, 55) mm of the card.
    const QString backFile = dir.filePath("company-back.kcrd");
    {
        TMyCard other;
        // The opposite corner from the card's own mark, so page 2 tells which of the two backs was
        // printed.
        AddMark(other, 8100, 4500);
        ASSERT_TRUE(SaveCardToFile(other, backFile.toStdString()));
    }
    // Place 2 turned over the long edge starts at (14, 11), where the mark of the card's own back
    // lies. Over the short edge it is (105, 231)-(196, 286) upside down, which brings the card's
    // top left corner to (196, 286). The shifts are tenths of a millimetre: 15 and -8 move the
    // mark to 14 + 1.5 = 15.5 and 11 - 0.8 = 10.2. The other file's mark starts at 14 + 81 = 95
    // and 11 + 45 = 56.
    const struct
    {
        const char* name;
        TBackPrint back;
        bool ownBack;
        QRectF backMark;
    } cases[] = {
        {"long edge", {TDuplex::LongEdge, 0, 0, {}}, true, Mm(14, 11, 24, 21)},
        {"short edge, turned", {TDuplex::ShortEdge, 0, 0, {}}, true, Mm(186, 276, 196, 286)},
        {"long edge, backs shifted",
         {TDuplex::LongEdge, 15, -8, {}},
         true,
         Mm(15.5, 10.2, 25.5, 20.2)},
        {"back of another file",
         {TDuplex::LongEdge, 0, 0, backFile.toStdString()},
         false,
         Mm(95, 56, 105, 66)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a print that wrote nothing would be judged by the file of the case before.
        QFile::remove(pdf);
        form->Card->Back().Clear();
        // For the back of another file the card's own back stays empty, so the mark on page 2 can
        // come from that file alone.
        if (c.ownBack)
            AddMark(form->Card->Back(), 0, 0);
        form->Output->PrintSettings->SetBack(c.back);
        Child<QAction>(*form, "Action_FilePrint")->trigger();
        ASSERT_EQ(Pages(pdf), 2);
        ExpectBoxNear(PrintedMark(pdf, 1), Mm(105, 11, 115, 21), kToleranceMm);
        ExpectBoxNear(PrintedMark(pdf, 2), c.backMark, kToleranceMm);
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(CardBackPrinting, CardWithoutBackPrintsOnePageAsBefore)
{
    // Starts as true, so the test also fails if the preview never opens.
    bool previewHadBack = true;
    onPreview = [&](TPrintPreviewForm& preview) {
        previewHadBack = preview.BackMetafile != nullptr;
        preview.ShowPage(1);
        // Asking for the second page of a one-sided print leaves the first one shown.
        EXPECT_EQ(preview.ShownPage(), 0);
        // The hook keeps the dialog from being shown, so isVisible() would be false for the button
        // in any case. isVisibleTo() tells whether it would appear along with the dialog.
        EXPECT_FALSE(preview.Button_Back->isVisibleTo(&preview));
    };
    Child<QAction>(*form, "Action_FilePrint")->trigger();
    EXPECT_FALSE(previewHadBack);
    EXPECT_EQ(Pages(pdf), 1);
}

TEST_F(CardBackPrinting, PreviewShowsBothPagesAndForgetsThem)
{
    AddMark(form->Card->Back(), 0, 0);
    form->Output->PrintSettings->SetBack({TDuplex::ShortEdge, 0, 0, {}});
    onPreview = [&](TPrintPreviewForm& preview) {
        ASSERT_NE(preview.BackMetafile, nullptr);
        EXPECT_FALSE(preview.BackMetafile->Empty());
        EXPECT_EQ(preview.Duplex, TDuplex::ShortEdge);
        EXPECT_TRUE(preview.Button_Back->isVisibleTo(&preview));
        EXPECT_EQ(preview.ShownPage(), 0);
        preview.ShowPage(1);
        EXPECT_EQ(preview.ShownPage(), 1);
        EXPECT_TRUE(preview.Button_Back->isChecked());
        preview.Button_Front->click();
        EXPECT_EQ(preview.ShownPage(), 0);
    };
    Child<QAction>(*form, "Action_FilePrint")->trigger();
    // The preview form outlives the print, so a back left in it could turn up in the next preview,
    // even for a card that has none.
    EXPECT_EQ(form->Output->PrintPreviewForm->BackMetafile, nullptr);
    EXPECT_EQ(form->Output->PrintPreviewForm->BackSheet, nullptr);
}

TEST_F(CardBackPrinting, PrinterWithoutDuplexGetsTheBacksAfterTheSheetIsTurned)
{
    AddMark(form->Card->Back(), 0, 0);
    // The number passed in is ignored: with a single sheet there is just one front and one back to
    // draw.
    const auto front = [&](int) {
        return form->Card->MakeMetafile({}, form->Output->PrintSettings->Print());
    };
    const auto back = [&](int) {
        return MakeBackMetafile(form->Card->Back(), form->Output->PrintSettings->Print(),
                                TDuplex::LongEdge);
    };
    const TSheetLayout layout = DefaultSheetLayout();

    // Each job replaces the file: the second one's page is what is left.
    answer = Prompts::Answer::Ok;
    // Called directly, with false as the last argument, fronts and backs go out as two jobs with a
    // message between them. The file then holds the backs, hence a mark at 14 mm and not at 105
    // mm.
    EXPECT_TRUE(PrintTwoSidedPages(form->Output->Printer(), 1, front, back, layout,
                                   TDuplex::LongEdge, form.get(), false));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].buttons, Prompts::Buttons::OkCancel);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("裏返して")));
    ASSERT_EQ(Pages(pdf), 1);
    ExpectBoxNear(PrintedMark(pdf, 1), Mm(14, 11, 24, 21), kToleranceMm);

    messages.clear();
    answer = Prompts::Answer::Cancel;
    // The message comes after the fronts are printed, so cancelling returns false and leaves the
    // front page in the file.
    EXPECT_FALSE(PrintTwoSidedPages(form->Output->Printer(), 1, front, back, layout,
                                    TDuplex::LongEdge, form.get(), false));
    EXPECT_EQ(messages.size(), 1u);
    ASSERT_EQ(Pages(pdf), 1);
    ExpectBoxNear(PrintedMark(pdf, 1), Mm(105, 11, 115, 21), kToleranceMm);
}

TEST_F(CardBackPrinting, UnreadableBackFileStopsThePrintWithAMessage)
{
    form->Output->PrintSettings->SetBack(
        {TDuplex::LongEdge, 0, 0, dir.filePath("gone.kcrd").toStdString()});
    Child<QAction>(*form, "Action_FilePrint")->trigger();
    // The report may arrive as an error or as a message; both are gathered, and exactly one is
    // expected.
    QStringList reports = errors;
    for (const Prompts::MessageRequest& message : messages)
        reports << message.text;
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("gone.kcrd")) << reports[0].toStdString();
    // The back file is read before the preview opens, so the failure leaves neither a preview nor
    // a PDF.
    EXPECT_EQ(previews, 0);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(CardBackPrinting, ExportOffersFrontBackOrBoth)
{
    // Taken before the card gets a back, to compare with the filter after each export.
    const QString plain = form->Output->SaveDialog_Export.Filter;
    AddMark(form->Card->Back(), 0, 0);
    const QRectF frontMark = Mm(105, 11, 115, 21);
    const QRectF backMark = Mm(14, 11, 24, 21);
    const struct
    {
        int filter;
        std::vector<std::pair<QString, QRectF>> files; // name, its mark
        QString absent;
    } cases[] = {
        {1, {{"sheet.emf", frontMark}}, "sheet-1.emf"},
        {2, {{"sheet.emf", backMark}}, "sheet-2.emf"},
        {3, {{"sheet-1.emf", frontMark}, {"sheet-2.emf", backMark}}, "sheet.emf"},
    };
    constexpr int dpi = 200;
    // At 200 dpi the sheet is 1653 x 2338 pixels, the fractions cut off.
    const QSize a4(int(210 / 25.4 * dpi), int(297 / 25.4 * dpi));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        // A fresh directory for each case, so a file written by the previous one can neither
        // satisfy nor upset the checks.
        QTemporaryDir out;
        chosenFile = out.filePath("sheet.emf");
        chosenFilter = c.filter;
        shownFilters.clear();
        Child<QAction>(*form, "Action_FileExport")->trigger();
        ASSERT_EQ(shownFilters.size(), 1);
        EXPECT_TRUE(shownFilters[0].contains(QStringLiteral("両面")));
        EXPECT_EQ(form->Output->SaveDialog_Export.Filter,
                  plain); // the calendar's export keeps its own
        for (const auto& [name, mark] : c.files) {
            SCOPED_TRACE(name.toStdString());
            const TEnhMetaFile page = TEnhMetaFile::LoadFromFile(out.filePath(name).toStdString());
            const QImage image = PlayOnWhite(page, a4, QRect(QPoint(0, 0), a4), dpi);
            // Played on the screen's way, not the printer's: its edges are softer.
            ExpectBoxNear(MarkBoxMm(image, dpi), mark, 0.5);
        }
        // Both sides go to numbered files and a single side to the chosen name itself; the name of
        // the other scheme must not appear.
        EXPECT_FALSE(QFile::exists(out.filePath(c.absent)));
    }

    // Without a back the dialog is as it always was.
    form->Card->Back().Clear();
    QTemporaryDir out;
    chosenFile = out.filePath("sheet.emf");
    shownFilters.clear();
    // chosenFilter is still 3 from the last case, yet the file has to appear under the chosen
    // name.
    Child<QAction>(*form, "Action_FileExport")->trigger();
    EXPECT_EQ(shownFilters, QStringList{plain});
    EXPECT_TRUE(QFile::exists(chosenFile));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Merge printing of a table of three rows, the front with {名前}, the back with
// {Name}: row k at place k, its back behind it, so in the other column for
// long-edge duplex.
class MergedBacks : public CardBackPrinting
{
protected:
    void SetUp() override
    {
        CardBackPrinting::SetUp();
        // The skip in the base class returns from its SetUp alone, so without this check the
        // set-up would carry on here.
        if (IsSkipped())
            return;
        // Replaces the setting for place 2 alone, so that the three rows fill places 1 to 3.
        form->Output->PrintSettings->SetCurrent(TPrintSettings{});
        form->Card->Clear();
        AddText(*form->Card, "F-{名前}");
        AddText(form->Card->Back(), "B-{Name}");
        csv = dir.filePath("table.csv");
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Both columns hold the same name, so a row gives F-Yamada on the front and B-Yamada on
        // the back, and the prefix tells the sides apart.
        file.write("名前,Name\nYamada,Yamada\nSato,Sato\nSuzuki,Suzuki\n");
        file.close();
        // Merge printing asks for two files: the table to open and, when exporting, the file to
        // write.
        hooks.fileDialog = [this](TFileDialog& dialog) {
            dialog.FileName = dialog.kind == TFileDialog::Kind::Open ? csv : chosenFile;
            return true;
        };
        onMerge = [this](TMergePrintForm& merge) {
            mergeHadBacks = merge.Button_Backs->isVisibleTo(&merge);
            merge.Button_Backs->setChecked(true);
            // Read after switching to the backs, so it holds the text for that side.
            sheetLabel = merge.Label_Sheet->text();
            (print ? merge.Button_Print : merge.Button_Export)->click();
        };
        scoped.reset();
        // The file dialog hook was replaced after the base had installed the set, so the set is
        // installed again.
        scoped.emplace(hooks);
    }

    // The words' places: the fronts on page 1, the backs on page 2.
    void ExpectBacksBehindFronts(const QString& file)
    {
        ASSERT_EQ(Pages(file), 2);
        const auto fronts = Words(file, 1);
        const auto backs = Words(file, 2);
        // Rows 1 and 3 are in the left column, from 14 to 105 mm, and their backs from 210 - 105 =
        // 105 to 210 - 14 = 196 mm. Row 2 is the other way round. Row 3 is one place lower, at 11
        // + 55 = 66 mm.
        const struct
        {
            const char* row;
            QRectF frontPlace, backPlace;
        } rows[] = {
            {"Yamada", Mm(14, 11, 105, 66), Mm(105, 11, 196, 66)},
            {"Sato", Mm(105, 11, 196, 66), Mm(14, 11, 105, 66)},
            {"Suzuki", Mm(14, 66, 105, 121), Mm(105, 66, 196, 121)},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(r.row);
            const QString front = QStringLiteral("F-") + r.row;
            const QString back = QStringLiteral("B-") + r.row;
            // Checked first because at() throws for a word that is not on the page.
            ASSERT_TRUE(fronts.count(front));
            ASSERT_TRUE(backs.count(back));
            EXPECT_TRUE(r.frontPlace.contains(fronts.at(front)));
            EXPECT_TRUE(r.backPlace.contains(backs.at(back)));
            EXPECT_FALSE(backs.count(front));
            EXPECT_FALSE(fronts.count(back));
        }
    }

    QString csv;
    bool print = false;
    bool mergeHadBacks = false;
    QString sheetLabel;
};

TEST_F(MergedBacks, ExportAndPrintPutEachRowsBackBehindItsFront)
{
    chosenFile = dir.filePath("merged.pdf");
    Child<QAction>(*form, "Action_FileMergePrint")->trigger();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(mergeHadBacks);
    // Three rows fit on a sheet of ten places, hence one sheet.
    EXPECT_EQ(sheetLabel, QStringLiteral("1 / 1 枚目（裏面）"));
    ExpectBacksBehindFronts(chosenFile);

    // The same dialog run now clicks the print button, and the result goes to the printer's PDF
    // instead of the chosen file.
    print = true;
    Child<QAction>(*form, "Action_FileMergePrint")->trigger();
    ExpectBacksBehindFronts(pdf);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(MergedBacks, FieldMissingOnTheBackIsAskedAbout)
{
    form->Card->Back().Clear();
    // The table has no column of this name, while the field on the front is still found. The
    // question has to name the field and the side, and answering No must leave no file.
    AddText(form->Card->Back(), "B-{Company}");
    answer = Prompts::Answer::No;
    chosenFile = dir.filePath("merged.pdf");
    Child<QAction>(*form, "Action_FileMergePrint")->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains("{Company}"));
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("（裏面）")));
    EXPECT_FALSE(QFile::exists(chosenFile));
}

} // namespace

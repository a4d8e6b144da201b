/*
 * Checks PDF output by reading the files back with other programs and by searching their bytes.
 * Drawing functions and sample documents are recorded as metafiles, written as PDF, rendered, and
 * compared pixel by pixel with the same recording played onto an image. Further tests extract the
 * text, count the stored pictures and fonts, read the page size, check how numbers are written and
 * run a syntax checker. A test whose outside program is not installed is skipped, not failed.
 */
#include "output/PageFiles.h"
#include "output/PdfDocument.h"

#include "calendar/CalendarSettings.h"
#include "card/CardFile.h"
#include "card/CardUnit.h"
#include "card/SampleCard.h"
#include "platform/EmfTestUtil.h"
#include "support/PageImages.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace emftest;

namespace {

constexpr int kDpi = 300;

// A colour as GDI stores it: red in the low byte.
constexpr TColor Rgb(int r, int g, int b)
{
    // The parts are not masked, so each must lie in 0 to 255: Rgb(20, 40, 160) is 0xA02814.
    return r | (g << 8) | (b << 16);
}

// The page written as a PDF and rendered by poppler, beside the same recording
// played by the painter device onto an image, both in colour at kDpi: the grey
// levels compared are then taken from both alike.
struct PagePair
{
    QImage pdf;
    QImage screen;
};

// When the PDF cannot be rendered both images stay null, so callers look at pdf before they use
// screen.
PagePair RenderBoth(const TEnhMetaFile& metafile, const QString& pdfFile)
{
    WriteOutput(metafile, pdfFile.toStdString());
    PagePair pair;
    QString error;
    pair.pdf = RenderPdfPage(pdfFile, kDpi, &error, 1, true);
    if (pair.pdf.isNull())
        return pair;
    // Hundredths of a millimetre to pixels: an A4 frame 21000 wide is 210 mm, or 2480 pixels at
    // 300 dpi.
    const TRect frame = metafile.frame();
    const QRect target(0, 0, MmToPixels((frame.Right - frame.Left) / 100.0, kDpi),
                       MmToPixels((frame.Bottom - frame.Top) / 100.0, kDpi));
    // The canvas takes the rendered PDF's size, so that the two images can be compared pixel for
    // pixel even if the renderer rounds the page's edge differently. The drawing itself is still
    // scaled by the frame.
    pair.screen = PlayOnWhite(metafile, pair.pdf.size(), target, kDpi, true);
    return pair;
}

// Text of a PDF as pdftotext reads it; empty when pdftotext is missing.
QString PdfText(const QString& pdfFile)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        return {};
    QProcess process;
    // The last argument, a dash, sends the text to standard output, from where it is read without
    // a second file.
    process.start("pdftotext", {"-enc", "UTF-8", pdfFile, "-"});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// As in GDI, a negative height gives the size of the characters themselves rather than of the line
// cell, and the escapement is in tenths of a degree counterclockwise: 2700 makes a line run down
// the page.
LogFont Font(int height, const char* face, int escapement = 0)
{
    LogFont font;
    font.height = height;
    font.faceName = face;
    font.escapement = escapement;
    return font;
}

// Lines, boxes and figures with every pen style at a one-pixel, a thin and two wide
// widths.
void DrawPens(HDC dc)
{
    const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_INSIDEFRAME};
    // Width 0 is the one-pixel pen. Four widths 2300 apart by six styles 2100 apart fill the page
    // down to 11100 + 1700 = 12800, clear of the stars that begin at 13500.
    const int widths[] = {0, 12, 40, 90};
    int y = 600;
    for (const int style : styles) {
        int x = 600;
        for (const int width : widths) {
            dc->selectPen(LogPen{style, width, Rgb(20, 40, 160)});
            // Without a fill the rectangle and ellipse show the pen alone; the rounded box below
            // then has the same pen over a solid fill.
            dc->selectBrush(LogBrush{BS_NULL, clWhite, 0});
            dc->moveTo(x, y);
            dc->lineTo(x + 1500, y + 300);
            dc->rectangle(TRect{x, y + 500, x + 1000, y + 1100});
            dc->ellipse(TRect{x + 1200, y + 500, x + 1900, y + 1100});
            dc->selectBrush(LogBrush{BS_SOLID, Rgb(250, 200, 60), 0});
            dc->roundRect(TRect{x, y + 1300, x + 1900, y + 1700}, 300, 300);
            x += 2300;
        }
        y += 2100;
    }
    // Figures under both fill rules, with and without a pen.
    int x = 600;
    // The star is one line that crosses itself, so its middle is wound twice: ALTERNATE leaves the
    // middle open and WINDING fills it. A device that ignored the mode would differ over that
    // whole area.
    for (const int mode : {ALTERNATE, WINDING}) {
        const auto star = [&](int left, int top) {
            return std::vector<TPoint>{{left + 900, top},
                                       {left + 1500, top + 1800},
                                       {left, top + 700},
                                       {left + 1800, top + 700},
                                       {left + 300, top + 1800}};
        };
        dc->setPolyFillMode(mode);
        dc->selectPen(LogPen{PS_SOLID, 0, clBlack});
        dc->selectBrush(LogBrush{BS_SOLID, Rgb(0, 140, 70), 0});
        dc->polygon(star(x, 13500));
        dc->selectPen(LogPen{PS_NULL, 0, clBlack});
        dc->polygon(star(x + 2300, 13500));
        const std::vector<TPoint> curve = star(x, 16000);
        dc->bezierPath({curve[0], curve[1], curve[2], curve[3]});
        x += 4600;
    }
}

void DrawHatches(HDC dc)
{
    const int hatches[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL,
                           HS_BDIAGONAL,  HS_CROSS,    HS_DIAGCROSS};
    int x = 600;
    for (const int hatch : hatches) {
        dc->setBkColor(Rgb(255, 240, 200));
        // With an opaque background the gaps between the hatch lines take the background colour;
        // the transparent ellipse below must leave the paper showing through them.
        dc->setBkMode(OPAQUE);
        dc->fillRect(TRect{x, 600, x + 1200, 2400}, LogBrush{BS_HATCHED, Rgb(200, 0, 0), hatch});
        dc->setBkMode(TRANSPARENT);
        dc->selectPen(LogPen{PS_SOLID, 0, clBlack});
        dc->selectBrush(LogBrush{BS_HATCHED, Rgb(0, 0, 200), hatch});
        dc->ellipse(TRect{x, 2800, x + 1200, 4600});
        x += 1500;
    }
}

// A picture with a transparent half and a half-transparent band, drawn twice.
void DrawPictures(HDC dc)
{
    QImage image(60, 40, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the loop sets only the left 30 columns, so the
    // right half needs this fill to be clear.
    image.fill(Qt::transparent);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x)
            image.setPixel(x, y, y >= 15 && y < 25 ? qRgba(0, 0, 255, 128) : qRgba(220, 0, 0, 255));
    dc->selectPen(LogPen{PS_NULL, 0, clBlack});
    dc->selectBrush(LogBrush{BS_SOLID, Rgb(0, 160, 0), 0});
    // A green bar behind the first picture, so that blending is tested over colour as well as over
    // white. At 50 units a pixel the half-transparent rows 15 to 24 lie from 400 + 750 = 1150 to
    // 1650, nearly all on the bar, which ends at 1600.
    dc->rectangle(TRect{600, 600, 6000, 1600});
    dc->stretchImage(TRect{1000, 400, 4000, 2400}, image);
    dc->stretchImage(TRect{1000, 3000, 2500, 4000}, image);
}

// Drawing cut by the context's clipping rectangle and by a clipped text's box.
void DrawClipped(HDC dc)
{
    dc->saveDC();
    // The ellipse reaches past this rectangle on all four sides, so each edge has something to
    // cut.
    dc->intersectClipRect(TRect{1000, 1000, 3000, 2500});
    dc->selectPen(LogPen{PS_SOLID, 40, clBlack});
    dc->selectBrush(LogBrush{BS_SOLID, Rgb(80, 80, 255), 0});
    dc->ellipse(TRect{500, 500, 4000, 3500});
    // Brings back the state saved above; the clip would otherwise still end at 2500 and hide the
    // texts drawn further down.
    dc->restoreDC(-1);
    dc->selectFont(Font(-400, "IPAGothic"));
    dc->setBkMode(TRANSPARENT);
    const std::u16string text = u"切り取られた文字列 clipped";
    // Too small for the text on purpose: nine full-width characters of 400 need 3600 units, while
    // the box is 2500 wide and 300 high.
    const TRect box{1000, 4000, 3500, 4300};
    dc->extTextOut(1000, 4000, ETO_CLIPPED, &box, text, dc->charAdvances(text));
    // Turned text, as vertical writing sets a Latin word, cut off by its box.
    dc->selectFont(Font(-400, "IPAGothic", 2700));
    // The line runs downwards from y 1000, so the box's height of 1200 leaves room for about three
    // characters of 400.
    const TRect turnedBox{5000, 1000, 5500, 2200};
    dc->extTextOut(5450, 1000, ETO_CLIPPED, &turnedBox, text, dc->charAdvances(text));
}

// Text as the card and the calendar set it: aligned, opaque, ruled, synthesised and
// turned for vertical writing.
void DrawText(HDC dc)
{
    // The advances are measured with the font selected at the time of the call, so the font must
    // be chosen before the text is put out.
    const auto out = [&](int x, int y, const std::u16string& text) {
        dc->extTextOut(x, y, 0, nullptr, text, dc->charAdvances(text));
    };
    dc->setBkMode(TRANSPARENT);
    dc->selectFont(Font(-300, "IPAPMincho"));
    out(600, 600, u"名刺と暦 Calendar 2026");
    // The alignment changes what the point means: x 8000 is now the right end of the text, and in
    // the centred line below y 2000 is the baseline.
    dc->setTextAlign(TA_RIGHT | TA_TOP);
    out(8000, 1200, u"右寄せ");
    dc->setTextAlign(TA_CENTER | TA_BASELINE);
    out(5000, 2000, u"中央 baseline");
    // Alignment stays in force until it is changed, and the remaining positions are meant as top
    // left corners.
    dc->setTextAlign(TA_LEFT | TA_TOP);
    dc->setBkMode(OPAQUE);
    dc->setBkColor(Rgb(255, 255, 0));
    LogFont ruled = Font(-300, "IPAGothic");
    ruled.underline = true;
    ruled.strikeOut = true;
    dc->selectFont(ruled);
    dc->setTextColor(Rgb(200, 0, 0));
    out(600, 2600, u"下線と取消線 underline");
    dc->setBkMode(TRANSPARENT);
    LogFont synthesised = Font(-400, "IPAGothic");
    synthesised.weight = FW_BOLD;
    synthesised.italic = true;
    dc->selectFont(synthesised);
    dc->setTextColor(clBlack);
    out(600, 3400, u"太字の斜体");
    // Where they are installed, a face with PostScript outlines, and one that a PDF
    // cannot carry (a Type 1 font), drawn as outlines.
    dc->selectFont(Font(-300, "C059"));
    out(600, 4000, u"Outlines of cubic curves");
    dc->selectFont(Font(-300, "Nimbus Sans"));
    out(4600, 4000, u"Type 1 outlines");
    // Vertical writing: the CJK characters stacked, a Latin word turned.
    dc->selectFont(Font(-350, "IPAGothic"));
    int y = 4200;
    // Each character is put out on its own, 380 units below the last, which leaves y at 4200 + 3 *
    // 380 = 5340 for the turned word.
    for (const char16_t c : std::u16string(u"縦書き")) {
        out(7000, y, std::u16string(1, c));
        y += 380;
    }
    dc->selectFont(Font(-350, "IPAGothic", 2700));
    // Turned this way, the top of the letters faces right and their bodies lie left of x: from
    // 7400 a height of 350 reaches to about 7050, inside the column that starts at 7000.
    out(7400, y, u"ABC");
}

struct SceneCase
{
    const char* name;
    // Called only when the case's turn comes, so that a failure while recording is reported under
    // the case's name.
    std::function<TEnhMetaFile()> record;
    // Of the drawing's pixels, how many may differ: what antialiasing and the two
    // glyph renderers leave, and a hatch tile resampled from the PDF's resolution.
    // The underline and strike-out left out of the text would exceed its limit.
    double differing;
};

TEST(PdfDevice, PagesMatchThePainterDevicesPlayback)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SceneCase cases[] = {
        {"sample card sheet",
         [] {
             TMyCard card;
             BuildSampleCard(card);
             return card.MakeMetafile(std::string(), TSheetPrint{});
         },
         0.006},
        {"calendar",
         [] {
             return MakeCalendar({2026, 1, true, true}, QDate(2026, 2, 15))
                 .MakeMetafile(std::string());
         },
         0.004},
        {"card of vertical writing",
         [] {
             TMyCard card;
             // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function
             // that returns a value.
             EXPECT_TRUE(
                 LoadCardFromFile(card, CARDCAL_FIXTURES "/../../examples/tategaki-card.kcrd"));
             return card.MakeMetafile(std::string(), TSheetPrint{});
         },
         0.006},
        {"pens and figures", [] { return Record(DrawPens); }, 0.006},
        {"hatches", [] { return Record(DrawHatches); }, 0.03},
        {"pictures with alpha", [] { return Record(DrawPictures); }, 0.0012},
        {"clipping", [] { return Record(DrawClipped); }, 0.002},
        {"text and vertical writing", [] { return Record(DrawText); }, 0.0022},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PagePair pages = RenderBoth(c.record(), dir.filePath("page.pdf"));
        if (pages.pdf.isNull())
            GTEST_SKIP() << "pdftoppm is not installed";
        // Only the drawing's surroundings are compared. Over the whole page the white paper would
        // swell the pixel count and let a real fault slip under the limit. The 20 extra pixels,
        // about 1.7 mm, catch ink that the PDF puts just outside.
        const QRect ink = InkBox(pages.screen, 250).adjusted(-20, -20, 20, 20);
        ASSERT_FALSE(ink.isEmpty());
        // Within the drawing, antialiasing and glyph rendering differ by a pixel at
        // edges; a missing or misplaced line, glyph or fill differs beyond that.
        const double differing =
            DifferingFraction(pages.pdf.copy(ink), pages.screen.copy(ink), 48, 1);
        EXPECT_LT(differing, c.differing);
    }
}

TEST(PdfDevice, TextCanBeSearchedAndCopied)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TMyCard card;
    BuildSampleCard(card);
    const QString file = dir.filePath("card.pdf");
    WriteOutput(card.MakeMetafile(std::string(), TSheetPrint{}), file.toStdString());
    const QString text = PdfText(file);
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // The sheet repeats the card ten times, so each phrase must be found ten times. Phrases in
    // Japanese, in Latin letters and in both show that the glyphs map back to characters in either
    // script.
    EXPECT_EQ(text.count(QStringLiteral("Orvenna で印刷ソフトを作りませんか？")), 10)
        << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("電子メール")), 10);
    EXPECT_EQ(text.count(QStringLiteral("developed with Orvenna")), 10);
}

TEST(PdfDevice, EachPictureAndFontIsStoredOnceForAllPages)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TMyCard card;
    BuildSampleCard(card);
    const TEnhMetaFile sheet = card.MakeMetafile(std::string(), TSheetPrint{});
    const QString file = dir.filePath("pages.pdf");
    // Every page is the same recording, so anything stored once per page would be counted three
    // times below.
    WritePages(
        3, [&](int) { return sheet; }, file.toStdString());
    const PdfInfo info = ReadPdfInfo(file);
    if (info.pages < 0)
        GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(info.pages, 3);
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // Thirty cards draw the picture: the file holds it and its mask once.
    EXPECT_EQ(bytes.count("/Subtype /Image"), 2);
    // One composite font and one embedded TrueType file for each of the three faces, however many
    // cards and pages use them. The search works on raw bytes, so these dictionaries must stand in
    // the file uncompressed.
    EXPECT_EQ(bytes.count("/Subtype /Type0"), 3); // Liberation Sans, IPA P明朝, IPA Pゴシック
    EXPECT_EQ(bytes.count("/FontFile2"), 3);
}

TEST(PdfDevice, PicturesThatDifferByOnePixelAreStoredApart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(30, 120, 200));
    QImage changed = picture.copy();
    // Blue goes from 200 to 201 in a single pixel, the smallest change possible, so pictures
    // matched by size or by a rough sample would be taken for one.
    changed.setPixel(17, 11, qRgb(30, 120, 201));
    const QString file = dir.filePath("pictures.pdf");
    WriteOutput(Record([&](HDC dc) {
                    dc->stretchImage(TRect{1000, 1000, 3000, 2500}, picture);
                    dc->stretchImage(TRect{4000, 1000, 6000, 2500}, changed);
                    // The first picture again: three drawings but two different pictures, hence
                    // two stored images.
                    dc->stretchImage(TRect{1000, 3000, 3000, 4500}, picture);
                }),
                file.toStdString());
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_EQ(bytes.count("/Subtype /Image"), 2);
    EXPECT_EQ(bytes.count("/SMask"), 0); // opaque pictures need no mask
}

struct PaperCase
{
    const char* name;
    TRect frame;
    // In points, 72 to the inch: the card's 91 mm are 91 / 25.4 * 72 = 257.9528. Rounding to whole
    // points would miss the tolerance of 0.0001.
    double widthPt;
    double heightPt;
};

TEST(PdfDevice, ThePageIsTheRecordingsFrameToTheFractionOfAPoint)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const PaperCase cases[] = {
        {"A4", kA4Frame, 595.2756, 841.8898},
        {"Letter", TRect{0, 0, 21590, 27940}, 612, 792},
        {"a card", TRect{0, 0, 9100, 5500}, 257.9528, 155.9055},
    };
    for (const PaperCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath("paper.pdf");
        WriteOutput(Record([](HDC) {}, DeviceCaps::A4At1200Dpi(), c.frame), file.toStdString());
        QFile pdf(file);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        const qsizetype at = bytes.indexOf("/MediaBox [");
        ASSERT_GE(at, 0);
        // The opening text is 11 characters long, so the numbers start at at + 11 and run up to
        // the closing bracket.
        const QList<QByteArray> box =
            bytes.mid(at + 11, bytes.indexOf(']', at) - at - 11).simplified().split(' ');
        ASSERT_EQ(box.size(), 4);
        EXPECT_EQ(box[0].toDouble(), 0);
        EXPECT_EQ(box[1].toDouble(), 0);
        EXPECT_NEAR(box[2].toDouble(), c.widthPt, 0.0001);
        EXPECT_NEAR(box[3].toDouble(), c.heightPt, 0.0001);
    }
}

TEST(PdfDocument, NumbersAreTheShortestTextExactToAHundredThousandth)
{
    // PDF knows no exponents, so numbers are written out in full. They are rounded to five
    // decimals with halves going away from zero (0.000005 gives 0.00001), trailing zeros are
    // dropped, and a result of zero carries no minus sign. Huge values are held at a billion,
    // while infinity and not-a-number become 0.
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {7, "7"},
        {-1200, "-1200"},
        {12.5, "12.5"},
        {0.1 + 0.2, "0.3"},
        {-3.14159265, "-3.14159"},
        {0.000004, "0"},
        {-0.000004, "0"},
        {0.000005, "0.00001"},
        {-2.000015, "-2.00002"},
        {99.999996, "100"},
        {1234567.0000001, "1234567"},
        {1e12, "1000000000"}, // beyond any page: held at a billion
        {-1e12, "-1000000000"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {std::numeric_limits<double>::infinity(), "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PdfDocument::number(c.value), QByteArray(c.text)) << c.value;
    QByteArray many = "m";
    // Spaces go between the numbers but not before the first, which follows directly on the text
    // already there.
    PdfDocument::appendNumbers(many, {1, -2.5, 0, 1e12, 1e12, -1e12, 0.25, 3, 4});
    EXPECT_EQ(many, "m1 -2.5 0 1000000000 1000000000 -1000000000 0.25 3 4");
}

TEST(PdfDevice, ASecondReaderFindsTheFileSound)
{
    if (QStandardPaths::findExecutable("qpdf").isEmpty())
        GTEST_SKIP() << "qpdf is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TMyCard card;
    BuildSampleCard(card);
    const QString file = dir.filePath("card.pdf");
    const TEnhMetaFile sheet = card.MakeMetafile(std::string(), TSheetPrint{});
    WritePages(
        2, [&](int) { return sheet; }, file.toStdString());
    QProcess qpdf;
    qpdf.start("qpdf", {"--check", file});
    // A checker that does not finish within a minute fails here, before its exit code is read.
    ASSERT_TRUE(qpdf.waitForFinished(60000));
    const QString report = QString::fromUtf8(qpdf.readAllStandardOutput());
    // The exit code is 0 only when qpdf has neither errors nor warnings; its report is shown on
    // failure to tell which.
    EXPECT_EQ(qpdf.exitCode(), 0) << report.toStdString();
    EXPECT_TRUE(report.contains("No syntax or stream encoding errors")) << report.toStdString();
}

} // namespace

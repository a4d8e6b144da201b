/*
 * Checks where a page is placed on paper and what page output leaves on disk. The placement tests
 * compare computed rectangles with hand-worked pixels and read the paper back from a paged device.
 * The file tests write an empty A4 recording into a temporary folder: a refused format or
 * resolution leaves the folder empty, pages that are cancelled or fail part-way leave earlier
 * contents alone, and a completed run replaces them. A path that cannot be written must be
 * reported with its name and a reason.
 */
#include "output/PageFiles.h"
#include "output/PagePlacement.h"

#include "platform/EmfRecorder.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A4 at 600 dpi is 4960.63 x 7015.75 pixels; a 1200 dpi device doubles them.
struct TargetCase
{
    const char* name;
    TDevicePaper paper;
    QSizeF pageMm;
    TPagePlacement placement;
    // Measured from the printable area's corner, not the sheet's, so a true-size page starts at
    // minus the margin: Letter with 100 pixels at the left runs from -100 to 5100 - 100 = 5000.
    TRect expected;
};

TEST(PageTarget, PlacesThePageFromTheSheetsCornerOrFillsThePrintableArea)
{
    const TRect a4At600 = Rect(0, 0, 4961, 7016);
    const TargetCase cases[] = {
        {"A4 without margins",
         {a4At600, a4At600, 600, 600},
         {210, 297},
         TPagePlacement::TrueSize,
         Rect(0, 0, 4961, 7016)},
        // 6 mm and 8.5 mm margins: 141.73 and 200.79 pixels, whole pixels on a printer.
        {"A4 with margins",
         {a4At600, Rect(142, 201, 4866, 6886), 600, 600},
         {210, 297},
         TPagePlacement::TrueSize,
         Rect(-142, -201, 4961 - 142, 7016 - 201)},
        // Letter, 215.9 x 279.4 mm, is 8.5 x 11 inches: 5100 x 6600 at 600 dpi.
        {"Letter page on Letter paper",
         {Rect(0, 0, 5100, 6600), Rect(100, 50, 5000, 6500), 600, 600},
         {215.9, 279.4},
         TPagePlacement::TrueSize,
         Rect(-100, -50, 5000, 6550)},
        {"stretched onto the printable area",
         {Rect(0, 0, 5100, 6600), Rect(100, 50, 5000, 6500), 600, 600},
         {210, 297},
         TPagePlacement::FillPrintableArea,
         Rect(0, 0, 4900, 6450)},
        {"other resolutions across and down",
         {Rect(0, 0, 2480, 7016), Rect(0, 0, 2480, 7016), 300, 600},
         {210, 297},
         TPagePlacement::TrueSize,
         Rect(0, 0, 2480, 7016)},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TRect target = PageTarget(c.paper, c.pageMm, c.placement);
        EXPECT_EQ(target.Left, c.expected.Left);
        EXPECT_EQ(target.Top, c.expected.Top);
        EXPECT_EQ(target.Right, c.expected.Right);
        EXPECT_EQ(target.Bottom, c.expected.Bottom);
    }
}

TEST(PageTarget, ReadsThePaperOfAPagedDevice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPdfWriter writer(dir.filePath("paper.pdf"));
    writer.setResolution(600);
    // Four different margins, so that left and top cannot pass for another side: 6 mm is 6 / 25.4
    // * 600 = 141.7 pixels, 8.5 mm is 200.8.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                     QMarginsF(6, 8.5, 4, 5.5), QPageLayout::Millimeter));
    const TDevicePaper paper = PaperOf(writer);
    EXPECT_EQ(paper.logPixelsX, 600);
    EXPECT_EQ(paper.physical.Width(), 5100);
    EXPECT_EQ(paper.physical.Height(), 6600);
    // 6 and 8.5 mm, to the whole pixel as Qt rounds them.
    EXPECT_NEAR(paper.work.Left, 141.7, 1);
    EXPECT_NEAR(paper.work.Top, 200.8, 1);
    // Pixels back to millimetres: 5100 / 600 * 25.4 = 215.9.
    const TPaperSize size = SizeOf(paper);
    EXPECT_NEAR(double(size.Width), 215.9, 0.01);
    EXPECT_NEAR(double(size.Height), 279.4, 0.01);
}

TEnhMetaFile EmptyA4Page()
{
    // The frame is in hundredths of a millimetre, so 21000 by 29700 is 210 by 297 mm.
    const std::unique_ptr<EmfRecorder> recorder =
        CreateEnhMetaFile(nullptr, {}, TRect{0, 0, 21000, 29700});
    return CloseEnhMetaFile(*recorder);
}

TEST(PageFiles, RefusesAnUnknownFormatOrResolutionBeforeWritingAnything)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TEnhMetaFile page = EmptyA4Page();
    int made = 0;
    // Counts the pages asked for; a count still at 0 shows that the format is checked before the
    // first page is made.
    const auto count = [&](int) {
        ++made;
        return page;
    };
    EXPECT_THROW(WritePages(2, count, dir.filePath("page.txt").toStdString()), PageFormatError);
    EXPECT_THROW(WriteOutput(page, dir.filePath("page.png").toStdString(), 0), PageFormatError);
    EXPECT_THROW(WriteOutput(page, dir.filePath("page.png").toStdString(), kMaxPngDpi + 1),
                 PageFormatError);
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

QByteArray Contents(const QString& file)
{
    // A file that cannot be opened reads as empty, which fails the comparisons below just as wrong
    // contents would.
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct UnfinishedCase
{
    const char* out;
    QStringList files; // what the finished pages are written as
    QByteArray start;  // how each file begins
};

TEST(PageFiles, PagesNotFinishedLeaveEveryFileAsItWas)
{
    // A PDF takes all three pages in one file, the other formats one numbered file per page. The
    // EMF start is given with its length because a plain string would end at its first zero byte.
    const UnfinishedCase cases[] = {
        {"merged.pdf", {"merged.pdf"}, "%PDF-1.7"},
        {"merged.emf",
         {"merged-1.emf", "merged-2.emf", "merged-3.emf"},
         QByteArray("\x01\0\0\0", 4)},
        {"merged.png", {"merged-1.png", "merged-2.png", "merged-3.png"}, "\x89PNG"},
    };
    const TEnhMetaFile page = EmptyA4Page();
    for (const UnfinishedCase& c : cases) {
        SCOPED_TRACE(c.out);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string out = dir.filePath(c.out).toStdString();
        // The first file is there from before; the others are not.
        QFile before(dir.filePath(c.files[0]));
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("kept");
        before.close();
        {
            // Destroyed without being finished, the writer must drop its pages. The block makes
            // that happen before the folder is listed; hidden entries are listed too, so a
            // temporary file left behind would fail the test.
            PageFileWriter cancelled(out, 10);
            for (int k = 0; k < 3; ++k)
                cancelled.write(page);
        }
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{c.files[0]});
        EXPECT_EQ(Contents(dir.filePath(c.files[0])), "kept");
        // A page that cannot be made stops the pages as well.
        EXPECT_THROW(WritePages(
                         3,
                         [&](int k) {
                             // Pages count from 0, so two have been made when this one throws.
                             if (k == 2)
                                 throw PlatformError("no third page");
                             return page;
                         },
                         out, 10),
                     PlatformError);
        EXPECT_EQ(Contents(dir.filePath(c.files[0])), "kept");

        WritePages(
            3, [&](int) { return page; }, out, 10);
        QStringList written = c.files;
        written.sort();
        EXPECT_EQ(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            written);
        for (const QString& file : c.files)
            EXPECT_TRUE(Contents(dir.filePath(file)).startsWith(c.start)) << file.toStdString();
    }
}

TEST(PageFiles, AFileThatCannotBeWrittenNamesItselfAndTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string missing = dir.filePath("missing/page.pdf").toStdString();
    // Caught by hand rather than with EXPECT_THROW, because the error's file name, reason and
    // message are examined. The folder in the path is never created, so the file cannot be opened.
    try {
        WriteOutput(EmptyA4Page(), missing);
        ADD_FAILURE() << "no error";
    } catch (const PageWriteError& error) {
        EXPECT_EQ(error.FileName(), missing);
        EXPECT_FALSE(error.Reason().empty());
        EXPECT_EQ(std::string(error.what()), "cannot write \"" + missing + "\": " + error.Reason());
    }
}

} // namespace

#include "card/CardFile.h"
#include "card/SheetLayout.h"
#include "platform/Metafile.h"
#include "support/FilledRectangle.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "RunTool.h"
#include "support/OtherReader.h"

#include <set>

namespace {

using RunResult = ToolRun;

// Takes the command word as part of the arguments, because the usage test also needs runs with no
// command and with an unknown one.
RunResult RunExport(const QStringList& args)
{
    return RunTool(args);
}

TEST(ExportTool, WrongUsageShowsTheUsageAndExitsWithTwo)
{
    const QStringList cases[] = {{},
                                 {"bogus"},
                                 {"card"},
                                 {"card", "--sample"},
                                 {"card", "sheet.emf"},
                                 {"card", "--sample", "a.emf", "b.emf"}};
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const RunResult result = RunExport(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.errors.contains("cardcal-export card --sample OUT\n"))
            << result.errors.toStdString();
    }
}

TEST(ExportTool, UnwritableFileFailsWithAMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Nothing creates the folder "missing", so the output can't be opened. Exit code 1 sets this
    // apart from wrong usage, which gives 2.
    const RunResult result = RunExport({"card", "--sample", dir.filePath("missing/sheet.emf")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.errors.contains("missing/sheet.emf")) << result.errors.toStdString();
}

// The x or y positions at which a text is drawn in the SVG, in the order found.
std::vector<double> Positions(const QString& svg, const QString& text, const char* axis)
{
    // The space before the axis name keeps "x" from matching the end of a longer attribute name.
    // Both placeholders are filled by one arg call, so a percent sign in the text is not taken for
    // a placeholder. The text need only begin the element's content; what follows it is not
    // checked.
    const QRegularExpression element(
        QStringLiteral(R"re(<text[^>]* %1="([-0-9.]+)"[^>]*>\s*(?:<!\[CDATA\[)?%2)re")
            .arg(QLatin1String(axis), QRegularExpression::escape(text)));
    std::vector<double> positions;
    for (auto it = element.globalMatch(svg); it.hasNext();)
        positions.push_back(it.next().captured(1).toDouble());
    return positions;
}

// Each card's clip is set after the card before it moved the window origin to its
// last item; a reader that keeps that origin through the restore (libemf2svg) cut
// every later card where that item lay. A red square in the card's top-left corner
// and a blue one in its bottom-right: every place shows both.
TEST(ExportTool, EveryPlaceKeepsItsCardsClipInAnotherReader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TMyCard card;
    AddFilledRectangle(card, clRed, {{300, 300, 1300, 1300}});
    AddFilledRectangle(card, clBlue, {{7800, 4200, 8800, 5200}});
    const QString design = dir.filePath("card.kcrd");
    ASSERT_TRUE(SaveCardToFile(card, design.toStdString()));
    const QString emf = dir.filePath("sheet.emf");
    const RunResult result = RunExport({"card", design, emf});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    const OtherReading other = ReadInOtherReader(emf, QSize(827, 1169));
    SKIP_WITHOUT_OTHER_READER(other);
    const QImage& page = other.page;
    ASSERT_FALSE(page.isNull());
    const auto colourAt = [&](int x, int y) { // in 0.01 mm, at 100 dpi
        return page.pixelColor(x * 100 / 2540, y * 100 / 2540);
    };
    const TSheetLayout layout = DefaultSheetLayout();
    for (int i = 0; i < layout.PlaceCount(); ++i) {
        SCOPED_TRACE(i);
        const TRect place = layout.PlaceRect(i);
        EXPECT_EQ(colourAt(place.Left + 800, place.Top + 800), QColor(Qt::red));
        EXPECT_EQ(colourAt(place.Left + 8300, place.Top + 4700), QColor(Qt::blue));
    }
}

// The sample sheet converts with another EMF reader: an A4 frame, ten cards two
// across and five down, 91 and 55 mm apart.
TEST(ExportTool, SampleSheetOpensInAnotherReaderAsTenCards)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString emf = dir.filePath("sheet.emf");
    const RunResult result = RunExport({"card", "--sample", emf});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();

    const TEnhMetaFile metafile = TEnhMetaFile::LoadFromFile(emf.toStdString());
    EXPECT_TRUE(HasA4Frame(metafile));
    const OtherReading other = ReadInOtherReader(emf);
    SKIP_WITHOUT_OTHER_READER(other);
    const QString& svg = other.svg;
    ASSERT_FALSE(svg.isEmpty());

    const DeviceCaps device = metafile.referenceDevice();
    const double mmPerX = double(device.horzSize) / device.horzRes;
    const double mmPerY = double(device.vertSize) / device.vertRes;
    const std::vector<double> xs = Positions(svg, "developed with Orvenna", "x");
    const std::vector<double> ys = Positions(svg, "developed with Orvenna", "y");
    ASSERT_EQ(xs.size(), 10u) << svg.left(3000).toStdString();
    ASSERT_EQ(ys.size(), 10u);
    const std::set<long> columns(xs.begin(), xs.end());
    std::set<long> rows;
    for (double y : ys)
        rows.insert(std::lround(y));
    ASSERT_EQ(columns.size(), 2u);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_NEAR((*columns.rbegin() - *columns.begin()) * mmPerX, 91.0, 0.1);
    EXPECT_NEAR((*rows.rbegin() - *rows.begin()) * mmPerY, 4 * 55.0, 0.1);
    EXPECT_EQ(svg.count(QStringLiteral("<image")), 10);
    EXPECT_EQ(svg.count(QStringLiteral("Orvenna で印刷ソフトを作りませんか？")), 10);
}

} // namespace

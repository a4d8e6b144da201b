// Labels of several lines, spread and vertical, as other programs read the
// exported files: the PDF through poppler's pdftotext.

#include "RunTool.h"

#include "card/CardFile.h"
#include "card/SampleCard.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr double kMmPerPoint = 25.4 / 72;

// Bounds are in hundredths of a millimetre. Leaving out the typesetting gives the default one,
// which the test below uses as its measure for the spread label.
TMyCardLabel* AddLabel(TMyCard& card, const std::string& caption, const TRect& bounds,
                       const TLabelTypesetting& typesetting = {})
{
    TMyCardLabel* label = AddNewLabel(card);
    label->SetBoundsRect(bounds);
    label->SetCaption(caption);
    label->SetAlignment(taLeftJustify);
    label->Font.Name = "ＭＳ Ｐゴシック";
    label->Font.SetSize(20);
    label->SetTypesetting(typesetting);
    return label;
}

QString RunProgram(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    // Waiting comes before the exit code and the output are read, since both are complete only
    // when the program has ended.
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The top of every word of the first page pdftotext -bbox finds, by its text.
std::map<QString, double> WordTops(const QString& pdf)
{
    static const QRegularExpression word(
        R"re(<word xMin="[-0-9.]+" yMin="([-0-9.]+)" xMax="[-0-9.]+" yMax="[-0-9.]+">([^<]*)</word>)re");
    std::map<QString, double> tops;
    const QString html = RunProgram("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        // emplace keeps the first top for a text that occurs again, so words to be measured must
        // be unique on the page.
        tops.emplace(match.captured(2), match.captured(1).toDouble());
    }
    return tops;
}

TEST(LabelTypesettingExport, AddressLinesComeOutOfThePdfInOrderAtTheirPitch)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TMyCard card;
    // Each line ends in a marker of its own after a space, so that pdftotext reports it as a
    // separate word that can be found by its text.
    AddLabel(card, "東京都千代田区 甲一\n丸の内一丁目 甲二\nサンプルビル 甲三",
             {500, 300, 6000, 1500});
    AddLabel(card, "大阪府大阪市 乙一\n北区梅田二丁目 乙二\n梅田ビル 乙三", {500, 2000, 6000, 2500},
             {false, false, 150, 0});
    const QString file = dir.filePath("address.kcrd");
    ASSERT_TRUE(SaveCardToFile(card, file.toStdString()));
    const QString pdf = dir.filePath("address.pdf");
    // One card keeps each marker from appearing ten times, which would blur both the order and the
    // positions.
    const ToolRun run = RunTool({"card", "--count", "1", file, pdf});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    const QString layout = RunProgram("pdftotext", {"-layout", pdf, "-"});
    qsizetype at = 0;
    for (const char* line : {"甲一", "甲二", "甲三", "乙一", "乙二", "乙三"}) {
        const qsizetype found = layout.indexOf(QString::fromUtf8(line), at);
        // indexOf gives -1 for a missing marker, which fails here too. The first marker has
        // address text before it, so it is found beyond 0.
        ASSERT_GT(found, at) << line << "\n" << layout.toStdString();
        at = found;
    }

    const std::map<QString, double> tops = WordTops(pdf);
    const auto top = [&](const char* word) {
        const auto found = tops.find(QString::fromUtf8(word));
        EXPECT_NE(found, tops.end()) << word;
        // A missing word has already been recorded as a failure; 0 avoids dereferencing the end
        // iterator.
        return found == tops.end() ? 0.0 : found->second * kMmPerPoint;
    };
    // Differences between tops cancel the label's position and the font's ascent, leaving the line
    // pitch.
    const double pitch = top("甲二") - top("甲一");
    EXPECT_NEAR(top("甲三") - top("甲二"), pitch, 0.1);
    EXPECT_GT(pitch, 3.0); // a 10-point line
    const double wide = top("乙二") - top("乙一");
    EXPECT_NEAR(top("乙三") - top("乙二"), wide, 0.1);
    // Both labels share a font and size, so the ratio shows the 150 passed for the second one as
    // 1.5 times the default pitch.
    EXPECT_NEAR(wide / pitch, 1.5, 0.03);
}

} // namespace

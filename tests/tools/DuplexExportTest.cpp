// Cards with a back through cardcal-export, as a printer would get them: the
// pages read back through poppler (pdftoppm for where each card lies, pdftotext
// for whose text stands where). Expected places are worked out by hand on the
// A4 sheet of ten places, 14 mm from the left and 11 mm from the top.

#include "RunTool.h"

#include "card/CardFile.h"
#include "card/SampleCard.h"
#include "support/CardFileTestHelpers.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr double kMmPerPoint = 25.4 / 72;
constexpr int kDpi = 400;
constexpr double kToleranceMm = 0.15;
constexpr TColor kCardGrey = 0xC0C0C0;

// A card of one word: light grey all over, a black 10 mm square in its top left
// corner (which shows which way round it is drawn) and the word in mid grey.
void SaveWordCard(const std::string& fileName, const std::string& word)
{
    TMyCard card;
    TMyCardShape* ground = AddNewShape(card);
    ground->SetBounds(-100, -100, 9300, 5700); // the place's edge cuts it
    ground->SetShape(0);
    ground->SetPen(TPen{clBlack, psClear});
    ground->SetBrush(TBrush{kCardGrey, bsSolid});
    TMyCardShape* mark = AddNewShape(card);
    mark->SetBounds(0, 0, 1000, 1000);
    mark->SetShape(0);
    mark->SetPen(TPen{clBlack, psClear});
    mark->SetBrush(TBrush{clBlack, bsSolid});
    TMyCardLabel* label = AddNewLabel(card);
    label->SetBounds(2000, 2000, 5000, 1500);
    label->SetCaption(word);
    label->Font.Name = "ＭＳ Ｐゴシック";
    label->Font.SetSize(24);
    label->Font.Color = 0x808080;
    ASSERT_TRUE(SaveCardToFile(card, fileName));
}

QString RunProgram(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The words of page n (from 1) with the top left corner of each in millimetres.
std::map<QString, QPointF> Words(const QString& pdf, int page)
{
    static const QRegularExpression word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="[-0-9.]+" yMax="[-0-9.]+">([^<]*)</word>)re");
    std::map<QString, QPointF> words;
    const QString n = QString::number(page);
    const QString html = RunProgram("pdftotext", {"-bbox", "-f", n, "-l", n, pdf, "-"});
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        words.emplace(match.captured(3), QPointF(match.captured(1).toDouble() * kMmPerPoint,
                                                 match.captured(2).toDouble() * kMmPerPoint));
    }
    return words;
}

int PageCount(const QString& pdf)
{
    static const QRegularExpression pages(R"(Pages:\s+(\d+))");
    const auto match = pages.match(RunProgram("pdfinfo", {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QImage RenderPage(const QString& pdf, int page, int dpi = kDpi)
{
    const QString n = QString::number(page);
    const QString base = pdf + "-page" + n + "-" + QString::number(dpi);
    RunProgram("pdftoppm", {"-r", QString::number(dpi), "-gray", "-png", "-singlefile", "-f", n,
                            "-l", n, pdf, base});
    return QImage(base + ".png");
}

// The box around every pixel darker than limit, in millimetres of the page.
QRectF DarkBoxMm(const QImage& image, int limit)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < limit) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return {};
    const double mm = 25.4 / kDpi;
    return QRectF(QPointF(left * mm, top * mm), QPointF((right + 1) * mm, (bottom + 1) * mm));
}

void ExpectBoxNear(const QRectF& box, const QRectF& expected, const char* what)
{
    EXPECT_NEAR(box.left(), expected.left(), kToleranceMm) << what;
    EXPECT_NEAR(box.top(), expected.top(), kToleranceMm) << what;
    EXPECT_NEAR(box.right(), expected.right(), kToleranceMm) << what;
    EXPECT_NEAR(box.bottom(), expected.bottom(), kToleranceMm) << what;
}

// The cards (everything darker than the page's white) and the corner marks.
QRectF CardsBox(const QImage& page)
{
    return DarkBoxMm(page, 224);
}
QRectF MarksBox(const QImage& page)
{
    return DarkBoxMm(page, 96);
}

class DuplexExport : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* tool : {"pdftoppm", "pdftotext", "pdfinfo"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " (poppler-utils) is not installed";
        SaveWordCard(Path("F.kcrd").toStdString(), "FRONT");
        SaveWordCard(Path("B.kcrd").toStdString(), "BACK");
    }
    QString Path(const QString& name) const { return dir.filePath(name); }

    void Export(const QStringList& args)
    {
        const ToolRun run = RunTool(QStringList{"card"} + args);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    }

    QTemporaryDir dir;
};

// The front at place 2, (105, 11)-(196, 66) mm; turned over its long edge the
// sheet shows at that spot what was printed at (210 - 196, 11)-(210 - 105, 66).
TEST_F(DuplexExport, LongEdgeBackLiesWhereTheFrontsMirrorImageIs)
{
    const QString pdf = Path("out.pdf");
    Export({"--back", Path("B.kcrd"), "--start", "2", "--count", "1", Path("F.kcrd"), pdf});
    ASSERT_EQ(PageCount(pdf), 2);

    const QImage fronts = RenderPage(pdf, 1);
    ExpectBoxNear(CardsBox(fronts), {QPointF(105, 11), QPointF(196, 66)}, "front");
    ExpectBoxNear(MarksBox(fronts), {QPointF(105, 11), QPointF(115, 21)}, "front's mark");
    const auto frontWords = Words(pdf, 1);
    EXPECT_TRUE(frontWords.contains("FRONT"));
    EXPECT_FALSE(frontWords.contains("BACK"));

    const QImage backs = RenderPage(pdf, 2);
    ExpectBoxNear(CardsBox(backs), {QPointF(14, 11), QPointF(105, 66)}, "back");
    ExpectBoxNear(MarksBox(backs), {QPointF(14, 11), QPointF(24, 21)}, "back's mark");
    const auto backWords = Words(pdf, 2);
    EXPECT_TRUE(backWords.contains("BACK"));
    EXPECT_FALSE(backWords.contains("FRONT"));
}

// Over the short edge the front's place (105, 11)-(196, 66) turns to
// (105, 297 - 66)-(196, 297 - 11), and the back is drawn turned: its top left
// mark lands at the place's bottom right.
TEST_F(DuplexExport, ShortEdgeBackLiesTurnedAtTheBottomRight)
{
    const QString pdf = Path("short.pdf");
    Export({"--back", Path("B.kcrd"), "--duplex", "short", "--start", "2", "--count", "1",
            Path("F.kcrd"), pdf});
    ASSERT_EQ(PageCount(pdf), 2);
    ExpectBoxNear(CardsBox(RenderPage(pdf, 1)), {QPointF(105, 11), QPointF(196, 66)}, "front");
    const QImage backs = RenderPage(pdf, 2);
    ExpectBoxNear(CardsBox(backs), {QPointF(105, 231), QPointF(196, 286)}, "back");
    ExpectBoxNear(MarksBox(backs), {QPointF(186, 276), QPointF(196, 286)}, "back's mark");
    EXPECT_FALSE(Words(pdf, 2).contains("FRONT"));
}

TEST_F(DuplexExport, CardSavedWithABackExportsTheSamePagesAndOlderReadersSeeTheFront)
{
    const QString withBack = Path("FB.kcrd");
    Export({"--back", Path("B.kcrd"), Path("F.kcrd"), withBack});
    Export({"--back", Path("B.kcrd"), "--start", "2", "--count", "1", Path("F.kcrd"),
            Path("given.pdf")});
    Export({"--start", "2", "--count", "1", withBack, Path("own.pdf")});
    ASSERT_EQ(PageCount(Path("own.pdf")), 2);
    for (int page : {1, 2})
        EXPECT_EQ(RenderPage(Path("own.pdf"), page, 100), RenderPage(Path("given.pdf"), page, 100))
            << "page " << page;

    // What a reader without backs makes of the file: every entry it knows.
    using namespace cardfile_test;
    const auto container = ReadContainer(withBack.toStdString());
    TMyCard older;
    ReadCardItems(older, *container);
    TMyCard front;
    ASSERT_TRUE(LoadCardFromFile(front, Path("F.kcrd").toStdString()));
    EXPECT_EQ(DescribeCard(older), DescribeCard(front));
    EXPECT_EQ(front.Back().Count(), 0);
}

TEST_F(DuplexExport, SidesAskedForAlone)
{
    Export({"--back", Path("B.kcrd"), "--side", "back", "--count", "1", Path("F.kcrd"),
            Path("backs.pdf")});
    ASSERT_EQ(PageCount(Path("backs.pdf")), 1);
    EXPECT_TRUE(Words(Path("backs.pdf"), 1).contains("BACK"));

    Export({"--back", Path("B.kcrd"), "--count", "1", Path("F.kcrd"), Path("sheet.png")});
    EXPECT_TRUE(QFile::exists(Path("sheet-1.png")));
    EXPECT_TRUE(QFile::exists(Path("sheet-2.png")));
    EXPECT_FALSE(QFile::exists(Path("sheet.png")));

    // A card without a back writes its one page as ever, and refuses backs alone.
    Export({"--side", "both", Path("F.kcrd"), Path("front.pdf")});
    EXPECT_EQ(PageCount(Path("front.pdf")), 1);
    const ToolRun noBack = RunTool({"card", "--side", "back", Path("F.kcrd"), Path("none.pdf")});
    EXPECT_NE(noBack.exitCode, 0);
    EXPECT_TRUE(noBack.errors.contains("no back")) << noBack.errors.toStdString();
    EXPECT_FALSE(QFile::exists(Path("none.pdf")));
    for (const QStringList& wrong : {QStringList{"--duplex", "tumble"}, {"--side", "inside"}}) {
        const ToolRun run =
            RunTool(QStringList{"card"} + wrong + QStringList{Path("F.kcrd"), Path("x.pdf")});
        EXPECT_NE(run.exitCode, 0) << wrong.join(' ').toStdString();
        EXPECT_TRUE(run.errors.contains(wrong[0])) << run.errors.toStdString();
    }
}

// Each row's back text behind its own front: row 1 at place 1 (top left) has its
// back at the top right, row 2 at place 2 its back at the top left.
TEST_F(DuplexExport, MergedBacksStandBehindTheirOwnFronts)
{
    TMyCard card;
    TMyCardLabel* name = AddNewLabel(card);
    name->SetBounds(1000, 2000, 6000, 1200);
    name->SetCaption("{名前}");
    name->Font.Name = "ＭＳ Ｐゴシック";
    TMyCardLabel* english = AddNewLabel(card.Back());
    english->SetBounds(1000, 2000, 6000, 1200);
    english->SetCaption("{Name}");
    english->Font.Name = "ＭＳ Ｐゴシック";
    ASSERT_TRUE(SaveCardToFile(card, Path("member.kcrd").toStdString()));
    QFile csv(Path("members.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("名前,Name\n山田,Yamada\n佐藤,Sato\n鈴木,Suzuki\n");
    csv.close();

    const QString pdf = Path("members.pdf");
    Export({"--merge", Path("members.csv"), Path("member.kcrd"), pdf});
    ASSERT_EQ(PageCount(pdf), 2);
    const auto fronts = Words(pdf, 1);
    const auto backs = Words(pdf, 2);
    // Left column 14-105 mm, right 105-196; row 1 11-66 mm, row 2 66-121.
    const struct
    {
        const char* front;
        const char* back;
        QRectF frontPlace, backPlace;
    } rows[] = {
        {"山田", "Yamada", {14, 11, 91, 55}, {105, 11, 91, 55}},
        {"佐藤", "Sato", {105, 11, 91, 55}, {14, 11, 91, 55}},
        {"鈴木", "Suzuki", {14, 66, 91, 55}, {105, 66, 91, 55}},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(fronts.contains(QString::fromUtf8(row.front))) << row.front;
        ASSERT_TRUE(backs.contains(row.back)) << row.back;
        EXPECT_TRUE(row.frontPlace.contains(fronts.at(QString::fromUtf8(row.front)))) << row.front;
        EXPECT_TRUE(row.backPlace.contains(backs.at(row.back))) << row.back;
        EXPECT_FALSE(backs.contains(QString::fromUtf8(row.front))) << row.front;
    }
}

TEST_F(DuplexExport, MergeRefusesABackFieldTheTableLacks)
{
    TMyCard card;
    AddNewLabel(card)->SetCaption("{名前}");
    AddNewLabel(card.Back())->SetCaption("{Title}");
    ASSERT_TRUE(SaveCardToFile(card, Path("member.kcrd").toStdString()));
    QFile csv(Path("members.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("名前\n山田\n");
    csv.close();
    const ToolRun run =
        RunTool({"card", "--merge", Path("members.csv"), Path("member.kcrd"), Path("m.pdf")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains("{Title}")) << run.errors.toStdString();
    // Only the fronts asked for: the back's fields do not matter.
    Export({"--side", "front", "--merge", Path("members.csv"), Path("member.kcrd"),
            Path("fronts.pdf")});
    EXPECT_EQ(PageCount(Path("fronts.pdf")), 1);
}

} // namespace

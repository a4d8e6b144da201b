// QR codes and merged cards as the export tool writes them, read back by a
// decoder this project did not write (zbarimg of zbar-tools) from the PNG and from
// the PDF rendered by poppler.

#include "card/CardFile.h"
#include "card/CsvTable.h"
#include "card/QrCodeItem.h"
#include "card/QrCodeVCard.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iconv.h>

#include <memory>

#include "RunTool.h"
#include "card/StockFile.h"
#include "support/TestStocks.h"

namespace {

std::string ExamplePath(const std::string& name)
{
    return FixturePath("../../examples/" + name);
}

// The text of the one QR code zbarimg finds in the part of a 300 dpi page that
// area (millimetres) covers; empty when it finds none.
std::string DecodeArea(const QImage& image, const QRectF& areaMm, const QString& scratch)
{
    const auto px = [](double mm) { return int(mm * 300 / 25.4); };
    const QRect area(px(areaMm.left()), px(areaMm.top()), px(areaMm.width()), px(areaMm.height()));
    EXPECT_TRUE(image.copy(area).save(scratch));
    QProcess zbar;
    zbar.start("zbarimg", {"--raw", "-q", "-Sdisable", "-Sqrcode.enable", scratch});
    EXPECT_TRUE(zbar.waitForFinished(120000));
    std::string text = zbar.readAllStandardOutput().toStdString();
    if (!text.empty() && text.back() == '\n')
        text.pop_back(); // zbarimg ends each symbol with a line break
    return text;
}

// Card place k (from 0) of a sheet in millimetres: two across from 14 mm, five
// down from 11 mm, 91 x 55 mm each.
QRectF PlaceMm(int k)
{
    return QRectF(14 + 91 * (k % 2), 11 + 55 * (k / 2), 91, 55);
}

// The pages of a PDF as grey PNG files at dpi: base-1.png, base-2.png, ...
QStringList RenderPdf(const QString& pdf, const QString& base, int dpi)
{
    QProcess poppler;
    poppler.start("pdftoppm", {"-r", QString::number(dpi), "-gray", "-png", pdf, base});
    EXPECT_TRUE(poppler.waitForFinished(120000));
    QDir dir = QFileInfo(base).dir();
    QStringList pages;
    for (const QString& name :
         dir.entryList({QFileInfo(base).fileName() + "-*.png"}, QDir::Files, QDir::Name))
        pages << dir.filePath(name);
    return pages;
}

bool HaveTools()
{
    return !QStandardPaths::findExecutable("zbarimg").isEmpty() &&
           !QStandardPaths::findExecutable("pdftoppm").isEmpty();
}

std::string ToCp932(const std::string& utf8)
{
    const iconv_t handle = iconv_open("CP932", "UTF-8");
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t result = iconv(handle, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(handle);
    EXPECT_NE(result, size_t(-1));
    out.resize(out.size() - outLeft);
    return out;
}

QByteArray Contents(const std::string& fileName)
{
    QFile file(QString::fromStdString(fileName));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName;
    return file.readAll();
}

class QrMergeExport : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (!HaveTools())
            GTEST_SKIP() << "zbarimg or pdftoppm is not installed (scripts/install-deps.sh)";
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

const std::string kUrl = "https://www.example.jp/cardcal/?q=1&lang=ja";
const std::string kJapaneseVCard =
    BuildVCard({"山田", "太郎", "株式会社サンプル商事", "03-1234-5678", "taro@example.jp",
                "https://www.example.jp/", "東京都千代田区丸の内1-1-1"});
// Half-width katakana and a character beyond Shift-JIS: sent as UTF-8 bytes.
const std::string kUtf8Text = "ｶﾀｶﾅとＵＴＦ－８ 🍣 髙橋";

class QrLevels : public QrMergeExport, public testing::WithParamInterface<QrLevel>
{
};

TEST_P(QrLevels, ZbarReadsEveryTextBackFromPngAndPdfAt300Dpi)
{
    TMyCard card;
    const std::string texts[] = {kUrl, kJapaneseVCard, kUtf8Text};
    for (int i = 0; i < 3; ++i) {
        TMyCardQrCode* code = AddNewQrCode(card);
        code->SetBounds(200 + 3000 * i, 1500, 2600, 2600);
        ASSERT_TRUE(code->SetCode(texts[i], GetParam()));
    }
    const QString design = Path("codes.kcrd");
    ASSERT_TRUE(SaveCardToFile(card, design.toStdString()));

    const ToolRun png = RunTool({"card", design, Path("sheet.png"), "--dpi", "300"});
    ASSERT_EQ(png.exitCode, 0) << png.errors.toStdString();
    const ToolRun pdf = RunTool({"card", design, Path("sheet.pdf")});
    ASSERT_EQ(pdf.exitCode, 0) << pdf.errors.toStdString();
    const QStringList pdfPages = RenderPdf(Path("sheet.pdf"), Path("page"), 300);
    ASSERT_EQ(pdfPages.size(), 1);

    for (const QString& file : {Path("sheet.png"), pdfPages.front()}) {
        const QImage page(file);
        ASSERT_FALSE(page.isNull()) << file.toStdString();
        for (const int k : {0, 9}) { // the first and the last card of the sheet
            for (int i = 0; i < 3; ++i) {
                const QRectF place = PlaceMm(k);
                const QRectF code(place.left() + 1 + 30 * i, place.top() + 14, 28, 28);
                EXPECT_EQ(DecodeArea(page, code, Path("crop.png")), texts[i])
                    << file.toStdString() << ", card " << k + 1 << ", code " << i + 1;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachLevel, QrLevels,
                         testing::Values(QrLevel::L, QrLevel::M, QrLevel::Q, QrLevel::H),
                         [](const auto& info) { return std::string(QrLevelName(info.param)); });

// The expected vCard of a row of the member example, filled in by hand from the
// table's columns.
std::string MemberVCard(const std::vector<std::string>& row)
{
    VCardContact contact;
    contact.FamilyName = row[1];
    contact.GivenName = row[2];
    contact.Organization = row[3];
    contact.Phone = row[5];
    contact.Email = row[6];
    return BuildVCard(contact);
}

// 23 members (quoted commas, a line break in a cell) make three sheets: the cards
// in row order, places 24 to 30 empty, from the UTF-8 file and from the same table
// in Shift-JIS.
TEST_F(QrMergeExport, TwentyThreeRowsMakeThreeSheetsInRowOrder)
{
    const QByteArray utf8 = Contents(ExamplePath("members.csv"));
    ASSERT_FALSE(utf8.isEmpty());
    {
        QFile sjis(Path("members-sjis.csv"));
        ASSERT_TRUE(sjis.open(QIODevice::WriteOnly));
        sjis.write(QByteArray::fromStdString(ToCp932(utf8.toStdString())));
    }
    const CsvTable table = LoadCsvFile(ExamplePath("members.csv"));
    ASSERT_EQ(table.Rows.size(), 23u);

    for (const QString& csv :
         {QString::fromStdString(ExamplePath("members.csv")), Path("members-sjis.csv")}) {
        SCOPED_TRACE(csv.toStdString());
        const QString out = Path("members.pdf");
        const ToolRun run = RunTool(
            {"card", "--merge", csv, QString::fromStdString(ExamplePath("member-card.kcrd")), out});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        for (const QString& old : QDir(dir.path()).entryList({"m-*.png"}))
            QFile::remove(Path(old));
        const QStringList pages = RenderPdf(out, Path("m"), 300);
        ASSERT_EQ(pages.size(), 3);
        const QImage images[] = {QImage(pages[0]), QImage(pages[1]), QImage(pages[2])};
        for (int k = 0; k < 30; ++k) {
            const std::string text = DecodeArea(images[k / 10], PlaceMm(k % 10), Path("crop.png"));
            if (k < 23)
                EXPECT_EQ(text, MemberVCard(table.Rows[k])) << "place " << k + 1;
            else
                EXPECT_EQ(text, "") << "place " << k + 1 << " is empty";
        }
    }
}

TEST_F(QrMergeExport, AColumnTheTableLacksIsNamedBeforeAnythingIsWritten)
{
    {
        QFile csv(Path("short.csv"));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("番号,姓,名\n1,山田,太郎\n");
    }
    const ToolRun run =
        RunTool({"card", "--merge", Path("short.csv"),
                 QString::fromStdString(ExamplePath("member-card.kcrd")), Path("out.pdf")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("{会社}"))) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Company"))) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(Path("out.pdf")));
}

// A NUL byte in a cell is named as such, not taken for a text too long for its code.
TEST_F(QrMergeExport, ACellWithANulByteIsReportedAsThat)
{
    const QByteArray members = Contents(ExamplePath("members.csv"));
    const qsizetype secondLine = members.indexOf('\n') + 1;
    const qsizetype firstComma = members.indexOf(',', secondLine);
    ASSERT_GT(firstComma, secondLine);
    QByteArray table = members.left(members.indexOf('\n', secondLine) + 1);
    table.insert(firstComma + 1, '\0'); // the second cell of the first row starts with it
    {
        QFile csv(Path("nul.csv"));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write(table);
    }
    const ToolRun run =
        RunTool({"card", "--merge", Path("nul.csv"),
                 QString::fromStdString(ExamplePath("member-card.kcrd")), Path("out.pdf")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains("row 1: the field {")) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("NUL byte")) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains("does not fit")) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(Path("out.pdf")));
}

TEST_F(QrMergeExport, EmfAndPngOutputsWriteOneFileASheet)
{
    for (const char* extension : {"emf", "png"}) {
        const ToolRun run =
            RunTool({"card", "--merge", QString::fromStdString(ExamplePath("members.csv")),
                     QString::fromStdString(ExamplePath("member-card.kcrd")),
                     Path(QString("out.") + extension)});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        for (int k = 1; k <= 3; ++k)
            EXPECT_TRUE(QFile::exists(Path(QString("out-%1.%2").arg(k).arg(extension))));
        EXPECT_FALSE(QFile::exists(Path(QString("out-4.") + extension)));
        EXPECT_FALSE(QFile::exists(Path(QString("out.") + extension)));
    }
}

// A stock of eight places on Letter paper fills eight cards a sheet: 23 rows make
// sheets of 8, 8 and 7 on Letter pages.
TEST_F(QrMergeExport, StockGivesThePlacesAndThePage)
{
    WriteStockFile(Path("letter.ini").toStdString(), LetterTwoByFour(), TLanguage::English);
    const ToolRun run =
        RunTool({"card", "--merge", QString::fromStdString(ExamplePath("members.csv")),
                 QString::fromStdString(ExamplePath("member-card.kcrd")), "--stock",
                 Path("letter.ini"), Path("out.png"), "--dpi", "300"});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(QFile::exists(Path("out-3.png")));
    EXPECT_FALSE(QFile::exists(Path("out-4.png")));
    const QImage last(Path("out-3.png"));
    EXPECT_EQ(last.size(), QSize(2550, 3300)); // 215.9 x 279.4 mm at 300 dpi
    const CsvTable table = LoadCsvFile(ExamplePath("members.csv"));
    // Place k of the stock: origin 15/22 mm, pitch 95/60 mm, two columns.
    for (int k = 0; k < 8; ++k) {
        const QRectF place(15 + 95 * (k % 2), 22 + 60 * (k / 2), 91, 55);
        const std::string text = DecodeArea(last, place, Path("crop.png"));
        if (k < 7)
            EXPECT_EQ(text, MemberVCard(table.Rows[16 + k])) << "place " << k + 1;
        else
            EXPECT_EQ(text, "") << "place " << k + 1 << " is empty";
    }
}

} // namespace

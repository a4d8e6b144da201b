#include "card/CsvTable.h"
#include "card/MergeFields.h"
#include "card/QrCode.h"
#include "card/QrCodeItem.h"
#include "card/QrCodeVCard.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// ---- Merge fields -------------------------------------------------------------------

std::string Merged(const std::string& text, const std::map<std::string, std::string>& row)
{
    const MergeTemplate merge(text);
    return merge.Expand([&](size_t field) -> std::string_view {
        const auto found = row.find(merge.FieldNames()[field]);
        return found == row.end() ? "<missing>" : std::string_view(found->second);
    });
}

TEST(MergeTemplate, FillsFieldsAndKeepsWhatOpensNoField)
{
    const std::map<std::string, std::string> row = {{"氏名", "山田 太郎"}, {"会社", "サンプル"}};
    const struct
    {
        const char* text;
        const char* merged;
    } cases[] = {
        {"{氏名}", "山田 太郎"},
        {"{会社} {氏名} 様", "サンプル 山田 太郎 様"},
        {"{{氏名}", "{氏名}"},      // a doubled brace is a literal one
        {"{{{氏名}", "{山田 太郎"}, // a literal brace before a field
        {"{} and {", "{} and {"},   // nothing between, or no closing brace
        {"{氏\n名}", "{氏\n名}"},   // a field stays on one line
        {"a}b", "a}b"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Merged(c.text, row), c.merged) << c.text;
    EXPECT_EQ(MergeTemplate("{a}{b}{a}").FieldNames(), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(MergeTemplate("{{a}").HasFields());
}

TEST(MergeTemplate, LineBreaksOfACellBecomeSpaces)
{
    EXPECT_EQ(OneLine("梅田1-1\r\nビル 5F\n2\r3"), "梅田1-1 ビル 5F 2 3");
}

// ---- CSV ----------------------------------------------------------------------------

TEST(Csv, ReadsQuotedCellsWithSeparatorsLineBreaksAndQuotes)
{
    const CsvTable table = ParseCsv("\xEF\xBB\xBF"
                                    "名前, 住所 ,メモ\r\n"
                                    "山田,\"東京都, 港区\",\"1行目\r\n2行目\"\r\n"
                                    "\r\n"
                                    "\"鈴木 \"\"スー\"\"\",大阪\n"
                                    "田中,,\"\"");
    EXPECT_EQ(table.Header, (std::vector<std::string>{"名前", "住所", "メモ"}));
    ASSERT_EQ(table.Rows.size(), 3u);
    EXPECT_EQ(table.Rows[0], (std::vector<std::string>{"山田", "東京都, 港区", "1行目\r\n2行目"}));
    EXPECT_EQ(table.Rows[1], (std::vector<std::string>{"鈴木 \"スー\"", "大阪"}));
    EXPECT_EQ(table.Cell(1, 2), ""); // a short row's missing cell reads empty
    EXPECT_EQ(table.Rows[2], (std::vector<std::string>{"田中", "", ""}));
    EXPECT_EQ(table.ColumnOf("住所"), 1);
    EXPECT_EQ(table.ColumnOf("電話"), -1);
}

TEST(Csv, TabsSeparateWhenTheFirstLineHasMoreOfThem)
{
    const CsvTable table = ParseCsv("a\tb\tc,d\n1\t2\t3,4\n");
    EXPECT_EQ(table.Header, (std::vector<std::string>{"a", "b", "c,d"}));
    EXPECT_EQ(table.Rows[0], (std::vector<std::string>{"1", "2", "3,4"}));
}

TEST(Csv, ShiftJisIsReadAsCodePage932)
{
    // 名前 / 髙橋 ① in code page 932 (① and 髙 are its own extensions).
    const CsvTable table = ParseCsv("\x96\xBC\x91\x4F\r\n\xFB\xFC\x8B\xB4 \x87\x40\r\n");
    EXPECT_EQ(table.Header.front(), "名前");
    EXPECT_EQ(table.Rows.at(0).front(), "髙橋 ①");
}

TEST(Csv, ReportsWhatItCannotRead)
{
    const struct
    {
        const char* bytes;
        CsvError::Kind kind;
        int line;
    } cases[] = {
        {"a,b\n1,\"open\n2\n", CsvError::Kind::OpenQuote, 2},
        {"", CsvError::Kind::NoHeader, 0},
        {"a\n\x81\n", CsvError::Kind::Encoding, 2},
    };
    for (const auto& c : cases) {
        try {
            ParseCsv(c.bytes);
            ADD_FAILURE() << "no error for " << c.bytes;
        } catch (const CsvError& error) {
            EXPECT_EQ(error.kind, c.kind) << c.bytes;
            EXPECT_EQ(error.line, c.line) << c.bytes;
        }
    }
}

// ---- vCard and QR codes -------------------------------------------------------------

TEST(VCard, BuildsVersion3WithEscapedValuesAndFieldsKept)
{
    EXPECT_EQ(BuildVCard({"山田", "{名}", "A, B; C", "03-1234-5678", "", "", "大阪\n梅田"}),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:山田;{名};;;\r\nFN:山田 {名}\r\n"
              "ORG:A\\, B\\; C\r\nTEL;TYPE=WORK,VOICE:03-1234-5678\r\n"
              "ADR;TYPE=WORK:;;大阪\\n梅田;;;;\r\nEND:VCARD\r\n");
}

TEST(QrCode, KeepsItsTextWhenANewOneDoesNotFitAtTheLevel)
{
    TMyCardQrCode code;
    int changes = 0;
    code.SetChangeHook([&](TMyCardItem*) { ++changes; });
    ASSERT_TRUE(code.SetCode("https://www.example.jp/", QrLevel::M));
    EXPECT_EQ(changes, 1);
    // Version 40 at H holds 1,852 bytes; 3,000 do not fit.
    EXPECT_FALSE(code.SetCode(std::string(3000, 'x') + "あ", QrLevel::H));
    EXPECT_FALSE(code.SetText(""));
    EXPECT_EQ(code.Text(), "https://www.example.jp/");
    EXPECT_EQ(code.Level(), QrLevel::M);
    EXPECT_EQ(changes, 1);
    // 1,800 bytes fit at L but not at H: the level is kept too.
    ASSERT_TRUE(code.SetCode(std::string(1900, '#'), QrLevel::L));
    EXPECT_FALSE(code.SetCode(code.Text(), QrLevel::H));
    EXPECT_EQ(code.Level(), QrLevel::L);
}

TEST(QrCode, RunsCoverExactlyTheDarkModules)
{
    const std::optional<QrSymbol> symbol = EncodeQr("名刺 cardcal", QrLevel::Q);
    ASSERT_TRUE(symbol);
    std::vector<uint8_t> covered(symbol->Modules.size(), 0);
    for (const QrRun& run : DarkRuns(*symbol)) {
        EXPECT_TRUE(run.First == 0 || !symbol->Dark(run.First - 1, run.Row));
        EXPECT_TRUE(run.Last == symbol->Size || !symbol->Dark(run.Last, run.Row));
        for (int x = run.First; x < run.Last; ++x)
            covered[static_cast<size_t>(run.Row) * symbol->Size + x] = 1;
    }
    EXPECT_EQ(covered, symbol->Modules);
}

TEST(QrCode, ResizingKeepsItSquareFromTheCornerThatStays)
{
    TMyCardQrCode code;
    code.SetBounds(1000, 1000, 1500, 1500);
    // Dragging the right edge out; dragging the top-left corner in.
    EXPECT_EQ(code.AdjustedBounds({1000, 1000, 3000, 2500}), (TRect{1000, 1000, 3000, 3000}));
    EXPECT_EQ(code.AdjustedBounds({1500, 1200, 2500, 2500}), (TRect{1200, 1200, 2500, 2500}));
    // Moving keeps the size.
    EXPECT_EQ(code.AdjustedBounds({1100, 900, 2600, 2400}), (TRect{1100, 900, 2600, 2400}));
}

} // namespace

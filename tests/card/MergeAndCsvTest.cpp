/*
 * Checks how table rows become printed cards, from the text of a field in braces to the QR code
 * read back off a sheet. CSV text is parsed into a table, MergedCards joins that table to a
 * design, and the sheets it draws are read back as metafile texts. The vCard tests send contacts
 * through BuildVCard and ParseVCard in both directions, and the QR tests compare runs, rectangles
 * and module sizes with the symbol itself. Rows are chosen, and missing fields accepted, before a
 * sheet is drawn. Two tests hand their output to outside programs and skip that part when these
 * cannot run. Item and card sizes are in 0.01 mm.
 */
#include "card/CsvTable.h"
#include "card/MergeFields.h"
#include "card/MergeSheets.h"
#include "card/QrCode.h"
#include "card/QrCodeItem.h"
#include "card/QrCodeVCard.h"
#include "support/EmfCheck.h"
#include "support/Fixtures.h"
#include "support/PageImages.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// ---- Merge fields -------------------------------------------------------------------

std::string Merged(const std::string& text, const std::map<std::string, std::string>& row)
{
    // Expand asks for a field by its index, which FieldNames turns back into the name to look up.
    // The views returned point into the caller's row, so no cell is copied here, and a name
    // without a cell shows up as "<missing>" in the comparison.
    const MergeTemplate merge(text);
    return merge.Expand([&](size_t field) -> std::string_view {
        const auto found = row.find(merge.FieldNames()[field]);
        return found == row.end() ? "<missing>" : std::string_view(found->second);
    });
}

TEST(MergeTemplate, FillsFieldsAndKeepsWhatOpensNoField)
{
    // The keys are not ASCII, so the cases also prove that field names are cut at the braces and
    // not inside a multi-byte character.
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
    // A field used twice is listed once, at its first appearance, so both uses of {a} share index
    // 0 and {b} has index 1.
    EXPECT_EQ(MergeTemplate("{a}{b}{a}").FieldNames(), (std::vector<std::string>{"a", "b"}));
    // The doubled brace is literal text, so what follows it must not count as a field.
    EXPECT_FALSE(MergeTemplate("{{a}").HasFields());
}

TEST(MergeTemplate, LineBreaksOfACellBecomeSpaces)
{
    // CR LF counts as one break and gives one space, while a lone LF or a lone CR gives one as
    // well.
    EXPECT_EQ(OneLine("梅田1-1\r\nビル 5F\n2\r3"), "梅田1-1 ビル 5F 2 3");
}

// ---- CSV ----------------------------------------------------------------------------

TEST(Csv, ReadsQuotedCellsWithSeparatorsLineBreaksAndQuotes)
{
    // The input starts with a UTF-8 byte order mark, which must not become part of the first
    // column's name. It also has spaces around a heading, an empty line between two rows, both
    // kinds of line end and a last row without any.
    const CsvTable table = ParseCsv("\xEF\xBB\xBF"
                                    "名前, 住所 ,メモ\r\n"
                                    "山田,\"東京都, 港区\",\"1行目\r\n2行目\"\r\n"
                                    "\r\n"
                                    "\"鈴木 \"\"スー\"\"\",大阪\n"
                                    "田中,,\"\"");
    // The heading " 住所 " loses its outer spaces; otherwise ColumnOf("住所") and a field of that name
    // would not find the column.
    EXPECT_EQ(table.Header, (std::vector<std::string>{"名前", "住所", "メモ"}));
    // The line break inside the quoted cell starts no row and the empty line adds none, which
    // leaves three.
    ASSERT_EQ(table.Rows.size(), 3u);
    EXPECT_EQ(table.Rows[0], (std::vector<std::string>{"山田", "東京都, 港区", "1行目\r\n2行目"}));
    // Two double quotes inside a quoted cell stand for one. The row keeps its two cells and is not
    // padded to the header's three.
    EXPECT_EQ(table.Rows[1], (std::vector<std::string>{"鈴木 \"スー\"", "大阪"}));
    EXPECT_EQ(table.Cell(1, 2), ""); // a short row's missing cell reads empty
    // The empty quoted cell at the very end of the input still counts as a third cell.
    EXPECT_EQ(table.Rows[2], (std::vector<std::string>{"田中", "", ""}));
    EXPECT_EQ(table.ColumnOf("住所"), 1);
    EXPECT_EQ(table.ColumnOf("電話"), -1);
}

TEST(Csv, TabsSeparateWhenTheFirstLineHasMoreOfThem)
{
    // The first line has two tabs and one comma, so tabs separate in the whole table and the
    // commas stay inside their cells.
    const CsvTable table = ParseCsv("a\tb\tc,d\n1\t2\t3,4\n");
    EXPECT_EQ(table.Header, (std::vector<std::string>{"a", "b", "c,d"}));
    EXPECT_EQ(table.Rows[0], (std::vector<std::string>{"1", "2", "3,4"}));
}

// The bytes carry no mark of their encoding. The first one, 0x96, cannot begin a UTF-8 character,
// so the text has to be read in the other encoding.
TEST(Csv, ShiftJisIsReadAsCodePage932)
{
    // 名前 / 髙橋 ① in code page 932 (① and 髙 are its own extensions).
    const CsvTable table = ParseCsv("\x96\xBC\x91\x4F\r\n\xFB\xFC\x8B\xB4 \x87\x40\r\n");
    EXPECT_EQ(table.Header.front(), "名前");
    EXPECT_EQ(table.Rows.at(0).front(), "髙橋 ①");
}

TEST(Csv, ReportsWhatItCannotRead)
{
    // Lines count from 1. An open quote is reported at the line where it opens, here 2, though the
    // cell then swallows the rest of the input. Empty input has no line to point at and gives 0.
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
        // ParseCsv has to throw for each case; returning normally is recorded as a failure, and
        // the loop goes on to the next case.
        try {
            ParseCsv(c.bytes);
            ADD_FAILURE() << "no error for " << c.bytes;
        } catch (const CsvError& error) {
            EXPECT_EQ(error.kind, c.kind) << c.bytes;
            EXPECT_EQ(error.line, c.line) << c.bytes;
        }
    }
}

// ---- Merged cards -------------------------------------------------------------------

// A table of one column "name" with the cells row1, row2, ...
CsvTable NameTable(int rows)
{
    // Texts count from 1 but row indices from 0, so index 11 holds "row12". The expectations below
    // mix the two.
    CsvTable table;
    table.Header = {"name"};
    for (int r = 1; r <= rows; ++r)
        table.Rows.push_back({"row" + std::to_string(r)});
    return table;
}

// Gives the design one label with the caption given.
void AddLabel(TMyCard& design, const std::string& caption)
{
    auto* label = design.Add<TMyCardLabel>();
    // The arguments are left, top, width and height, so this box is 50 mm wide and 10 mm high.
    label->SetBounds(100, 100, 5000, 1000);
    label->SetCaption(caption);
}

// The texts a sheet draws, in drawing order.
std::vector<std::string> SheetTexts(MergedCards& merged, int sheet)
{
    // Sheets count from 0, and the layout is the default one, so tests that ask for SheetCount
    // must use the same layout for the numbers to agree.
    std::vector<std::string> texts;
    for (const EmfText& text : EmfTexts(merged.Sheet(sheet, LayoutPlaces(DefaultSheetLayout()))))
        texts.push_back(text.utf8());
    return texts;
}

TEST(MergedCards, PrintsTheChosenRowsInTableOrderFromTheFirstPlace)
{
    TMyCard design;
    AddLabel(design, "{name}");
    // Without a call to SetPrintedRows every row prints. Twelve rows on ten places leave row11 and
    // row12 for the second sheet, whose index is 1.
    MergedCards merged(design, NameTable(12));
    const LayoutPlaces places(DefaultSheetLayout()); // ten places
    EXPECT_EQ(merged.PrintedCount(), 12u);
    EXPECT_EQ(merged.SheetCount(places), 2);
    EXPECT_EQ(SheetTexts(merged, 1), (std::vector<std::string>{"row11", "row12"}));

    // Out of order, repeated and past the end: table order, each once.
    merged.SetPrintedRows({11, 1, 3, 4, 3, 20});
    // Index 20 lies past the twelve rows and is dropped, and the second 3 is merged with the
    // first. Indices 1, 3, 4 and 11 then print as row2, row4, row5 and row12.
    EXPECT_EQ(merged.PrintedRows(), (std::vector<size_t>{1, 3, 4, 11}));
    EXPECT_EQ(merged.SheetCount(places), 1);
    EXPECT_EQ(SheetTexts(merged, 0), (std::vector<std::string>{"row2", "row4", "row5", "row12"}));

    // An empty choice means no rows at all. It does not go back to printing the whole table.
    merged.SetPrintedRows({});
    EXPECT_EQ(merged.SheetCount(places), 0);
}

// A row's text longer than the design's box grows the box right, so centred
// text starts at the box instead of running out of it on the left; the next row
// starts from the design's box again.
TEST(MergedCards, ALabelGrowsToEachRowsTextFromTheDesignsBox)
{
    TMyCard design;
    auto* label = design.Add<TMyCardLabel>();
    label->SetBounds(100, 100, 1000, 300);
    label->SetCaption("{name}");
    // The positions checked below only make sense for centred text, so the test stops here if a
    // new label is aligned otherwise.
    ASSERT_EQ(label->Alignment(), taCenter);
    CsvTable table;
    table.Header = {"name"};
    // The third row repeats the first, so a box left wide by the long second row would show as a
    // different text position.
    table.Rows = {{"row1"}, {"株式会社サンプル東京本社営業部"}, {"row1"}};
    MergedCards merged(design, table);
    const std::vector<EmfText> texts =
        EmfTexts(merged.Sheet(0, LayoutPlaces(DefaultSheetLayout())));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_GT(texts[0].reference.X, 0);      // centred in the 10 mm box
    EXPECT_NEAR(texts[1].reference.X, 0, 2); // the grown box holds it from its left edge
    EXPECT_EQ(texts[2].reference.X, texts[0].reference.X);
    EXPECT_EQ(label->BoundsRect(), Rect(100, 100, 1100, 400)); // the design is untouched
}

// The rows are cards of the design's own size: one that fits the stock's places
// neither lying nor standing is refused, whatever its rows hold.
TEST(MergedCards, RowsAreCardsOfTheDesignsSize)
{
    TMyCard design;
    // A place is 91 x 55 mm. A card 120 mm long exceeds both sides, so turning it does not help,
    // although its 30 mm height would fit.
    ASSERT_TRUE(design.SetSize(12000, 3000));
    AddLabel(design, "{name}");
    MergedCards merged(design, NameTable(2));
    EXPECT_THROW(merged.Sheet(0, LayoutPlaces(DefaultSheetLayout())), MergeError);
    // 55 x 91 mm is a place stood on end, so this card fits once it is turned. A new MergedCards
    // is built for the changed size.
    ASSERT_TRUE(design.SetSize(5500, 9100));
    MergedCards standing(design, NameTable(2));
    EXPECT_EQ(SheetTexts(standing, 0), (std::vector<std::string>{"row1", "row2"}));
}

TEST(MergedCards, MissingFieldsAreRefusedUnlessLeftEmpty)
{
    TMyCard design;
    // The table has only the column "name", which leaves {title} with nothing to fill it.
    AddLabel(design, "{name}{title}");
    MergedCards merged(design, NameTable(2));
    ASSERT_EQ(merged.MissingFields().size(), 1u);
    EXPECT_EQ(merged.MissingFields()[0].Field, "title");
    const LayoutPlaces places(DefaultSheetLayout());
    // Drawing refuses until the caller has accepted the gap explicitly. After that {title} expands
    // to nothing, and the label reads "row1" and not "row1{title}".
    EXPECT_THROW(merged.Sheet(0, places), MergeError);
    merged.LeaveMissingFieldsEmpty();
    EXPECT_EQ(SheetTexts(merged, 0), (std::vector<std::string>{"row1", "row2"}));
}

TEST(MergedCards, ANulByteStopsOnlyARowThatPrints)
{
    TMyCard design;
    AddLabel(design, "{name}");
    CsvTable table = NameTable(3);
    // The length is given because a string built from the literal alone would end at the NUL and
    // hold just "a".
    table.Rows[1][0] = std::string("a\0b", 3);
    MergedCards merged(design, table);
    const LayoutPlaces places(DefaultSheetLayout());
    EXPECT_THROW(merged.Sheet(0, places), MergeError);
    // Leaving out index 1 is enough to make the sheet printable, as cells are checked for the rows
    // that print and not for the whole table.
    merged.SetPrintedRows({0, 2});
    EXPECT_EQ(SheetTexts(merged, 0), (std::vector<std::string>{"row1", "row3"}));
}

TEST(MergedCards, CellsGoIntoAVCardEscaped)
{
    TMyCard design;
    auto* code = design.Add<TMyCardQrCode>();
    // The fields sit inside vCard values, where semicolon, comma, backslash and line break have a
    // meaning. An unescaped "A; B, C\D" would read back as several components.
    ASSERT_TRUE(code->SetCode("BEGIN:VCARD\r\nVERSION:3.0\r\nN:{姓};;;;\r\nFN:{姓}\r\n"
                              "ORG:{会社}\r\nADR:;;{住所};;;;\r\nEND:VCARD\r\n",
                              QrLevel::M));
    code->SetBounds(0, 0, 3000, 3000);
    auto* label = design.Add<TMyCardLabel>();
    label->SetBounds(3000, 0, 5000, 1000);
    label->SetCaption("{会社}");
    CsvTable table;
    table.Header = {"姓", "会社", "住所"};
    table.Rows = {{"山田", "A; B, C\\D", "大阪\r\n梅田"}};
    MergedCards merged(design, table);
    const LayoutPlaces places(DefaultSheetLayout());
    const TEnhMetaFile sheet = merged.Sheet(0, places);
    // The same cell in a plain label must not be escaped, so escaping depends on where the field
    // stands and not on the cell.
    EXPECT_EQ(SheetTexts(merged, 0), (std::vector<std::string>{"A; B, C\\D"})); // as it is

    // The code as zbarimg, a decoder this project did not write, reads it off the
    // sheet's first place played at 200 dpi.
    if (QStandardPaths::findExecutable("zbarimg").isEmpty())
        GTEST_SKIP() << "zbarimg is not installed";
    // 1654 x 2339 pixels is an A4 page at 200 dpi: 210 / 25.4 * 200 = 1653.5 and 297 / 25.4 * 200
    // = 2338.6.
    const QImage page = PlayOnWhite(sheet, QSize(1654, 2339), QRect(0, 0, 1654, 2339), 200);
    QTemporaryDir dir;
    const QString place = dir.filePath("place.png");
    ASSERT_TRUE(page.copy(QRect(110, 86, 717, 433)).save(place)); // 14, 11 mm; 91 x 55 mm
    QProcess zbar;
    // The switches work in order: the first turns every symbology off and the second turns QR
    // codes back on, so nothing else on the card can be reported. The raw switch leaves out the
    // type prefix, which would otherwise stand before BEGIN:VCARD.
    zbar.start("zbarimg", {"--raw", "-q", "-Sdisable", "-Sqrcode.enable", place});
    ASSERT_TRUE(zbar.waitForFinished(60000));
    const std::optional<VCardContact> contact =
        ParseVCard(zbar.readAllStandardOutput().toStdString());
    ASSERT_TRUE(contact);
    EXPECT_EQ(contact->FamilyName, "山田");
    EXPECT_EQ(contact->Organization, "A; B, C\\D");
    // The cell's CR LF is written as one escaped line break and comes back as a single LF.
    EXPECT_EQ(contact->Address, "大阪\n梅田");
}

TEST(MergedCards, RowsWhoseCodeComesOutTooDenseAreNamed)
{
    TMyCard design;
    auto* code = design.Add<TMyCardQrCode>();
    ASSERT_TRUE(code->SetCode("{url}", QrLevel::M));
    code->SetBounds(0, 0, 1500, 1500);
    code->ItemName = "QR";
    CsvTable table;
    table.Header = {"url"};
    // At M a version 1 code holds 14 bytes, version 10 213 bytes (9: 180).
    table.Rows = {{"https://a.jp"}, {std::string(200, 'a')}, {std::string(3000, 'a')}};
    // The first address has 12 bytes and fits version 1: 21 modules plus 8 of quiet zone make 15 /
    // 29 = 0.52 mm, which is wide enough. 200 bytes need version 10, with 57 + 8 = 65 modules.
    MergedCards merged(design, table);
    const std::vector<DenseQrCode> dense = merged.DenseQrCodes();
    ASSERT_EQ(dense.size(), 1u); // the third does not fit at all
    // Row is the index in the table counted from 0, so this is the second row, the one with 200
    // letters.
    EXPECT_EQ(dense[0].Row, 1u);
    EXPECT_EQ(dense[0].ItemName, "QR");
    EXPECT_NEAR(dense[0].ModuleMm, 15.0 / 65, 1e-9);
}

// ---- vCard and QR codes -------------------------------------------------------------

TEST(VCard, BuildsVersion3WithEscapedValuesAndFieldsKept)
{
    VCardContact contact;
    contact.FamilyName = "山田";
    // The braces must pass through unescaped in both N and FN, or the merge would no longer find
    // the field in the finished vCard.
    contact.GivenName = "{名}";
    contact.Organization = "A, B; C";
    contact.Phone = "03-1234-5678";
    contact.Address = "大阪\n梅田";
    // The whole text is compared, so the order of the lines and the absence of lines for empty
    // fields such as the title are fixed as well.
    EXPECT_EQ(BuildVCard(contact),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:山田;{名};;;\r\nFN:山田 {名}\r\n"
              "ORG:A\\, B\\; C\r\nTEL;TYPE=WORK,VOICE:03-1234-5678\r\n"
              "ADR;TYPE=WORK:;;大阪\\n梅田;;;;\r\nEND:VCARD\r\n");
}

// Every field, as the contact helper fills it.
VCardContact FullContact()
{
    // The three numbers differ in their digits, so a swap between phone, mobile and fax cannot go
    // unnoticed. MoreNames and OtherLines stay empty; a test that needs them sets them on its
    // copy.
    VCardContact c;
    c.FamilyName = "山田";
    c.GivenName = "太郎";
    c.FamilyNameReading = "ヤマダ";
    c.GivenNameReading = "タロウ";
    c.Organization = "株式会社オルヴェンナ";
    c.Title = "営業部長";
    c.Phone = "03-1234-5678";
    c.Mobile = "090-1234-5678";
    c.Fax = "03-1234-5679";
    c.Email = "taro@example.jp";
    c.Url = "https://www.example.jp/";
    c.Address = "東京都千代田区丸の内1-1";
    return c;
}

TEST(VCard, WritesTitleReadingMobileAndFax)
{
    // SORT-STRING repeats both readings joined by a space, for readers that do not know the two
    // X-PHONETIC lines.
    EXPECT_EQ(BuildVCard(FullContact()),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:山田;太郎;;;\r\nFN:山田 太郎\r\n"
              "X-PHONETIC-LAST-NAME:ヤマダ\r\nX-PHONETIC-FIRST-NAME:タロウ\r\n"
              "SORT-STRING:ヤマダ タロウ\r\nORG:株式会社オルヴェンナ\r\nTITLE:営業部長\r\n"
              "TEL;TYPE=WORK,VOICE:03-1234-5678\r\nTEL;TYPE=CELL:090-1234-5678\r\n"
              "TEL;TYPE=WORK,FAX:03-1234-5679\r\nEMAIL;TYPE=INTERNET:taro@example.jp\r\n"
              "URL:https://www.example.jp/\r\nADR;TYPE=WORK:;;東京都千代田区丸の内1-1;;;;\r\n"
              "END:VCARD\r\n");
}

TEST(VCard, FoldsLongLinesBetweenCharactersAndOutsideMergeFields)
{
    VCardContact contact;
    contact.FamilyName = "{姓}";
    // 3 bytes a character: "ADR;TYPE=WORK:;;" is 16 bytes, so the first line
    // takes 16 + 19 * 3 = 73 bytes and the field would be cut at byte 75.
    for (int i = 0; i < 19; ++i)
        contact.Address += "東";
    // The field takes 17 bytes, five characters of 3 bytes and two braces, so 73 + 17 = 90 would
    // pass the limit of 75. The fold has to come before its opening brace. The letters after it
    // force further folds.
    contact.Address += "{住所の続き}" + std::string(100, 'a');
    const std::string text = BuildVCard(contact);
    EXPECT_NE(text.find("ADR;TYPE=WORK:;;" + contact.Address.substr(0, 57) + "\r\n {住所の続き}"),
              std::string::npos)
        << text;
    size_t start = 0;
    // Walks the physical lines, each up to its CR LF, so a continuation's leading space counts
    // towards the 75 bytes too.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        EXPECT_LE(line.size(), 75u) << line;
    }
    const MergeTemplate merge(text);
    // A field cannot span lines, so a fold inside {住所の続き} would make it vanish from this list.
    EXPECT_EQ(merge.FieldNames(), (std::vector<std::string>{"姓", "住所の続き"}));
    const std::optional<VCardContact> back = ParseVCard(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, contact);
}

TEST(VCard, WhatItWritesReadsBackTheSame)
{
    VCardContact odd = FullContact();
    odd.Organization = "A, B; C\\D";
    odd.Address = "大阪\n梅田";
    // A family name without a given name must not gain an empty one's separator when FN and the
    // reading are read back.
    odd.GivenName = "";
    odd.GivenNameReading = "";
    odd.Url = "https://www.example.jp/" + std::string(200, 'p');
    VCardContact company;
    // With no name at all, whatever stands in for it in the vCard must not come back as a family
    // name.
    company.Organization = "名刺屋";
    VCardContact kept = FullContact();
    // MoreNames holds the rest of N after the given name as it stands: no additional names, the
    // prefix "Dr." and the suffix "Jr.".
    kept.MoreNames = ";Dr.;Jr.";
    // Lines that have no field of their own must survive editing. The long note also proves that
    // kept lines are folded and unfolded again.
    kept.OtherLines = {"BDAY:1980-01-02", "TEL;TYPE=HOME:03-0000-0000",
                       "NOTE:" + std::string(120, 'n')};
    // The empty contact is included, so a vCard without any data must still read as a contact and
    // not as nothing.
    for (const VCardContact& contact : {FullContact(), odd, company, kept, VCardContact()}) {
        SCOPED_TRACE(BuildVCard(contact));
        const std::optional<VCardContact> back = ParseVCard(BuildVCard(contact));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, contact);
    }
}

TEST(VCard, ReadsWhatOtherProgramsWrite)
{
    // Builds an expected contact inside the table of cases; fields the lambda does not set stay
    // empty, and the comparison checks those too.
    const auto contact = [](auto fill) {
        VCardContact c;
        fill(c);
        return c;
    };
    const struct
    {
        const char* name;
        std::string text;
        VCardContact expected;
    } cases[] = {
        {"an iPhone's export: grouped lines, several types, LF line ends",
         "BEGIN:VCARD\nVERSION:3.0\nPRODID:-//Apple Inc.//iPhone OS 17.0//EN\n"
         "N:佐藤;花子;;;\nFN:佐藤 花子\nX-PHONETIC-FIRST-NAME:ハナコ\nX-PHONETIC-LAST-NAME:サトウ\n"
         "ORG:例示商事;営業部;\nTITLE:課長\n"
         "item1.EMAIL;type=INTERNET;type=pref:hanako@example.jp\n"
         "TEL;type=CELL;type=VOICE;type=pref:080-1111-2222\n"
         "TEL;type=WORK;type=VOICE:06-1111-2222\nTEL;type=WORK;type=FAX:06-1111-3333\n"
         "item2.ADR;type=WORK;type=pref:;;梅田1-1;大阪市北区;大阪府;530-0001;日本\n"
         "item2.X-ABADR:jp\nEND:VCARD\n",
         contact([](VCardContact& c) {
             c.FamilyName = "佐藤", c.GivenName = "花子";
             c.FamilyNameReading = "サトウ", c.GivenNameReading = "ハナコ";
             // The components of ORG are joined with spaces, and the empty one after the last
             // semicolon adds none.
             c.Organization = "例示商事 営業部", c.Title = "課長";
             c.Email = "hanako@example.jp";
             // CELL decides even when VOICE is given as well, so the first number is the mobile
             // one and not the work phone.
             c.Mobile = "080-1111-2222", c.Phone = "06-1111-2222", c.Fax = "06-1111-3333";
             // vCard lists street, city, region, postal code and country. They are joined in the
             // reverse order, the way a Japanese address is written.
             c.Address = "日本 530-0001 大阪府 大阪市北区 梅田1-1";
             // The group prefix is ignored when a line's property is recognised but stays on a
             // line that is kept whole.
             c.OtherLines = {"PRODID:-//Apple Inc.//iPhone OS 17.0//EN", "item2.X-ABADR:jp"};
         })},
        {"vCard 3.0 as written by hand: the reading only in SORT-STRING, folded lines, "
         "escapes and lower-case names",
         "begin:vcard\r\nversion:3.0\r\nn:Smith\\, Jr.;John;;;\r\nfn:John Smith\r\n"
         "sort-string:スミス　ジョン\r\nnote:first\\nsecond\r\n"
         "url:https://www.exa\r\n mple.com/\r\n\tpath\r\nemail:john@example.com\r\n"
         "email:second@example.com\r\nend:vcard\r\n",
         contact([](VCardContact& c) {
             c.FamilyName = "Smith, Jr.", c.GivenName = "John";
             // The reading is split at an ideographic space, so that character has to count as a
             // separator like the ASCII one.
             c.FamilyNameReading = "スミス", c.GivenNameReading = "ジョン";
             // Unfolding removes the line break and exactly one space or tab after it, which joins
             // "exa", "mple.com/" and "path" without gaps.
             c.Url = "https://www.example.com/path", c.Email = "john@example.com";
             // The first address fills Email and the second is kept as a line. Kept lines are
             // stored undecoded, with the backslash and n still in the note.
             c.OtherLines = {"note:first\\nsecond", "email:second@example.com"};
         })},
        {"vCard 2.1 with bare types, a home number and a quoted-printable name",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:鈴木;一郎\r\nTEL;HOME:011-000-0000\r\n"
         "TEL;CELL:070-0000-0000\r\nTITLE;ENCODING=QUOTED-PRINTABLE:=E7=A4=BE=E9=95=B7\r\n"
         "END:VCARD\r\n",
         contact([](VCardContact& c) {
             c.FamilyName = "鈴木", c.GivenName = "一郎", c.Mobile = "070-0000-0000";
             // A home number has no field, and a quoted-printable value is not decoded into Title,
             // so both lines are kept as they came.
             c.OtherLines = {"TEL;HOME:011-000-0000",
                             "TITLE;ENCODING=QUOTED-PRINTABLE:=E7=A4=BE=E9=95=B7"};
         })},
        {"only a formatted name, after text before the card",
         "see below\nBEGIN:VCARD\nFN:受付\nEND:VCARD\nBEGIN:VCARD\nFN:other\nEND:VCARD\n",
         contact([](VCardContact& c) { c.FamilyName = "受付"; })},
    };
    // In the last case FN stands in for the missing N and goes whole into the family name, and the
    // second card in the text is ignored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<VCardContact> read = ParseVCard(c.text);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, c.expected);
    }
    // Text without a card gives no value, which differs from the empty contact that an empty card
    // gives.
    EXPECT_FALSE(ParseVCard("https://www.example.jp/"));
    EXPECT_FALSE(ParseVCard(""));
}

// What python-vobject, a reader this project did not write, finds in a vCard
// this program wrote (tests/tools/vcard_reference.py); nothing when it cannot run.
std::optional<std::string> SecondReader(const std::string& vcard)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("contact.vcf");
    QFile file(path);
    // A directory or file that cannot be made counts like a missing reader, so the caller skips
    // and does not fail.
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly))
        return std::nullopt;
    file.write(vcard.data(), qint64(vcard.size()));
    // Closing flushes the data before the other process opens the file. The directory has to
    // outlive that process, and its destructor removes it on return.
    file.close();
    QProcess reader;
    reader.start("/usr/bin/python3",
                 {QString::fromStdString(FixturePath("../tools/vcard_reference.py")), path});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return std::nullopt;
    return reader.readAllStandardOutput().toStdString();
}

TEST(VCard, ASecondReaderFindsEveryFieldAsWritten)
{
    VCardContact contact = FullContact();
    contact.FamilyName = "山田, Jr.";
    contact.Organization = "A, B; C\\D";
    // Long enough to be folded twice, inside the Japanese and the line break.
    contact.Address = "東京都千代田区丸の内一丁目一番一号 オルヴェンナビル二十階\n受付";
    contact.Url = "https://www.example.jp/" + std::string(80, 'p');
    const std::string vcard = BuildVCard(contact);
    // Without a fold the comparison below would pass without testing what the long values are
    // there for.
    ASSERT_NE(vcard.find("\r\n "), std::string::npos) << "nothing was folded";
    const std::optional<std::string> read = SecondReader(vcard);
    if (!read)
        GTEST_SKIP() << "python3 with vobject is not installed";
    // The reader lists the types of a number in alphabetical order, so WORK,VOICE as written
    // appears as VOICE,WORK. A line break inside a value is printed as a backslash and n to keep
    // one value on each line.
    EXPECT_EQ(*read, "N.family=山田, Jr.\nN.given=太郎\nFN=山田, Jr. 太郎\n"
                     "X-PHONETIC-LAST-NAME=ヤマダ\nX-PHONETIC-FIRST-NAME=タロウ\n"
                     "SORT-STRING=ヤマダ タロウ\nTITLE=営業部長\nEMAIL=taro@example.jp\n"
                     "URL=https://www.example.jp/" +
                         std::string(80, 'p') +
                         "\nORG=A, B; C\\D\n"
                         "TEL[VOICE,WORK]=03-1234-5678\nTEL[CELL]=090-1234-5678\n"
                         "TEL[FAX,WORK]=03-1234-5679\n"
                         "ADR.street=東京都千代田区丸の内一丁目一番一号 オルヴェンナビル二十階"
                         "\\n受付\n");
}

TEST(QrCode, KeepsItsTextWhenANewOneDoesNotFitAtTheLevel)
{
    TMyCardQrCode code;
    int changes = 0;
    // Counts the notifications, since a refused change must neither alter the item nor announce a
    // change.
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
    // The text is the one already held, so only the level is at stake, and it must not move when
    // the symbol cannot be made.
    EXPECT_FALSE(code.SetCode(code.Text(), QrLevel::H));
    EXPECT_EQ(code.Level(), QrLevel::L);
}

TEST(QrCode, RunsCoverExactlyTheDarkModules)
{
    const std::optional<QrSymbol> symbol = EncodeQr("名刺 cardcal", QrLevel::Q);
    ASSERT_TRUE(symbol);
    std::vector<uint8_t> covered(symbol->Modules.size(), 0);
    for (const QrRun& run : DarkRuns(*symbol)) {
        // A run is half open: First is dark and Last is the module after it. Light modules or the
        // edge on both sides show that a run is as long as it can be.
        EXPECT_TRUE(run.First == 0 || !symbol->Dark(run.First - 1, run.Row));
        EXPECT_TRUE(run.Last == symbol->Size || !symbol->Dark(run.Last, run.Row));
        for (int x = run.First; x < run.Last; ++x)
            covered[static_cast<size_t>(run.Row) * symbol->Size + x] = 1;
    }
    EXPECT_EQ(covered, symbol->Modules);
}

TEST(QrCode, RectanglesCoverEachDarkModuleOnce)
{
    const struct
    {
        const char* text;
        QrLevel level;
    } cases[] = {
        {"A", QrLevel::L}, // version 1
        {"名刺 cardcal", QrLevel::Q},
        {"BEGIN:VCARD\nVERSION:3.0\nN:佐藤;一郎\nEMAIL:member01@example.jp\nEND:VCARD", QrLevel::M},
        {"https://www.example.jp/a/very/long/path/that/needs/a/larger/version/of/the/symbol",
         QrLevel::H},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QrSymbol> symbol = EncodeQr(c.text, c.level);
        ASSERT_TRUE(symbol);
        // Modules are counted here and not just marked, so one covered twice gives 2 and fails
        // against the symbol's 1.
        std::vector<uint8_t> covered(symbol->Modules.size(), 0);
        const std::vector<QrRectangle> rectangles = DarkRectangles(*symbol);
        for (const QrRectangle& r : rectangles) {
            // These checks stop the test, because a rectangle outside the symbol would make the
            // loop below write past the end of the vector.
            ASSERT_TRUE(r.Left < r.Right && r.Top < r.Bottom);
            ASSERT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= symbol->Size &&
                        r.Bottom <= symbol->Size);
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x)
                    ++covered[static_cast<size_t>(y) * symbol->Size + x];
        }
        // Every dark module once, no light one: the rectangles neither overlap nor
        // spill.
        EXPECT_EQ(covered, symbol->Modules);
        // Runs that continue down the rows are joined: fewer figures than runs.
        EXPECT_LT(rectangles.size(), DarkRuns(*symbol).size());
    }
}

TEST(QrCode, ModuleSizeIsTheSideOverTheModulesDrawn)
{
    // The quiet zone adds four modules on each side, so 21 becomes 29. A symbol of size 0 must
    // give 0 even with the quiet zone, where plain division would give 15 / 8 mm.
    const struct
    {
        int32_t side; // 0.01 mm
        int symbol;
        bool quietZone;
        double moduleMm;
    } cases[] = {
        {2000, 21, true, 20.0 / 29},   // version 1 in 20 mm: 0.690 mm
        {2000, 21, false, 20.0 / 21},  // without the quiet zone: 0.952 mm
        {1500, 57, true, 15.0 / 65},   // version 10 in 15 mm: 0.231 mm, too small
        {1500, 57, false, 15.0 / 57},  // 0.263 mm
        {1000, 177, true, 10.0 / 185}, // version 40 in 10 mm: 0.054 mm
        {0, 21, true, 0},              // nothing to print
        {1500, 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " " << c.symbol << " " << c.quietZone);
        EXPECT_NEAR(QrModuleMm(c.side, c.symbol, c.quietZone), c.moduleMm, 1e-9);
    }
}

TEST(QrCode, TooDenseBelowAQuarterMillimetre)
{
    // Byte capacities at M: version 8 holds 152, 9 180, 10 213 bytes; with the
    // quiet zone a 15 mm code has 57, 61 and 65 modules across.
    const struct
    {
        size_t bytes;
        bool quietZone;
        int32_t side;
        bool dense;
    } cases[] = {
        {150, true, 1500, false},  // version 8: 15 / 57 = 0.263 mm
        {170, true, 1500, true},   // version 9: 15 / 61 = 0.246 mm
        {200, true, 1500, true},   // version 10: 15 / 65 = 0.231 mm
        {200, false, 1500, false}, // without quiet zone: 15 / 57
        {200, true, 1700, false},  // 17 / 65 = 0.262 mm
        {200, true, 1600, true},   // 16 / 65 = 0.246 mm
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " " << c.quietZone << " " << c.side);
        TMyCardQrCode code;
        // Lower-case letters are outside the QR alphanumeric set, so the byte capacities above
        // apply. Version v has 17 + 4v modules across, which makes 49, 53 and 57 for versions 8, 9
        // and 10.
        ASSERT_TRUE(code.SetCode(std::string(c.bytes, 'a'), QrLevel::M));
        code.SetQuietZone(c.quietZone);
        code.SetBounds(0, 0, c.side, c.side);
        // The cases close in on the limit from both sides: 0.246 mm is too dense and 0.262 mm is
        // not.
        EXPECT_EQ(QrTooDense(code), c.dense) << QrModuleMm(code);
    }
    // An item without a code has nothing to print and gives no warning, although a module size of
    // 0 is below any limit.
    EXPECT_FALSE(QrTooDense(TMyCardQrCode())); // no code yet
}

TEST(QrCode, ResizingKeepsItSquareFromTheCornerThatStays)
{
    TMyCardQrCode code;
    // The square spans 1000 to 2500 both ways. The longer side of the dragged box decides: pulling
    // the right edge to 3000 makes 2000 wide by 1500 high, so the side becomes 2000 and the bottom
    // follows to 3000.
    code.SetBounds(1000, 1000, 1500, 1500);
    // Dragging the right edge out; dragging the top-left corner in.
    EXPECT_EQ(code.AdjustedBounds({1000, 1000, 3000, 2500}), (TRect{1000, 1000, 3000, 3000}));
    // The box is 1000 wide and 1300 high, so the side is 1300. The bottom-right corner stays at
    // 2500, which puts the left edge at 2500 - 1300 = 1200.
    EXPECT_EQ(code.AdjustedBounds({1500, 1200, 2500, 2500}), (TRect{1200, 1200, 2500, 2500}));
    // Moving keeps the size.
    EXPECT_EQ(code.AdjustedBounds({1100, 900, 2600, 2400}), (TRect{1100, 900, 2600, 2400}));
}

} // namespace

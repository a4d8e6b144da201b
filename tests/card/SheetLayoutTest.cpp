/*
 * Checks how a sheet of cards is laid out, printed and stored: where the places lie on the page,
 * which layouts and print settings are refused, and what reaches the device. The drawing tests
 * fill a card, set up a TSheetPrint, paint the sheet on a LoggingDevice and compare the logged
 * calls with positions worked out from millimetres. Layout lengths are in tenths of a millimetre,
 * while cards, places and page frames are in hundredths, so a left margin of 140 becomes 1400 in a
 * place's rectangle. The StockFile tests write layouts as text, read them back and match the
 * reasons for refusing broken files.
 */
#include "card/CardUnit.h"
#include "card/SheetPainting.h"
#include "card/StockFile.h"
#include "support/EmfCheck.h"
#include "support/Fixtures.h"
#include "support/LoggingDevice.h"
#include "support/TestStocks.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The shapes-only card the fixture sheet was recorded from, before sheets had
// layouts: a frame, a star and a heart, no text, so no font enters the bytes.
void FillShapesCard(TMyCard& card)
{
    // Bounds are left, top, width and height in hundredths of a millimetre: the frame ends at 3200
    // + 5800 = 9000 across and 3100 + 2300 = 5400 down, inside the 9100 x 5500 card. A changed
    // bound, pen or brush, or another order of adding, changes the recorded bytes and no longer
    // matches the fixture.
    auto* frame = card.Add<TMyCardShape>();
    frame->SetBounds(3200, 3100, 5800, 2300);
    frame->SetShape(2);
    frame->Pen.Width = 2;
    auto* star = card.Add<TMyCardShape>();
    star->SetBounds(500, 200, 700, 512);
    star->SetShape(12);
    star->SetBrush(TBrush{clYellow, bsSolid});
    auto* heart = card.Add<TMyCardShape>();
    heart->SetBounds(100, 4000, 1000, 1000);
    heart->SetShape(110);
}

// A card whose one item covers it exactly, so each card's place shows as the
// viewport of one rectangle call.
void FillWholeCard(TMyCard& card)
{
    auto* shape = card.Add<TMyCardShape>();
    shape->SetBounds(0, 0, kDefaultCardWidth, kDefaultCardHeight);
    shape->Pen.Width = 0;
}

// Turns each logged rectangle into the device area of its card: viewport origin, then origin plus
// extent. Only calls made under MM_ANISOTROPIC count, which leaves out the place outlines, since
// those are drawn in MM_TEXT.
std::vector<TRect> CardViewports(const LoggingDevice& dc)
{
    std::vector<TRect> rects;
    for (const auto& call : dc.callsOf("rectangle"))
        if (call.state.mapMode == MM_ANISOTROPIC)
            rects.push_back(TRect{call.state.viewportOrg.X, call.state.viewportOrg.Y,
                                  call.state.viewportOrg.X + call.state.viewportExt.X,
                                  call.state.viewportOrg.Y + call.state.viewportExt.Y});
    return rects;
}

TEST(SheetLayout, DefaultPrintRecordsTheSheetByteForByteAsBefore)
{
    TMyCard card;
    FillShapesCard(card);
    QFile fixture(QString::fromStdString(FixturePath("card/shapes-sheet.emf")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray before = fixture.readAll();
    const std::vector<uint8_t> expected(before.begin(), before.end());
    // An explicit default TSheetPrint and the call without one must both give the recorded bytes,
    // so a new print setting has to default to a value that adds no record.
    EXPECT_EQ(BytesOf(card.MakeMetafile({}, TSheetPrint{})), expected);
    EXPECT_EQ(BytesOf(card.MakeMetafile({})), expected);
}

TEST(SheetLayout, PlacesAreNumberedRowByRowFromTheTopLeft)
{
    const TSheetLayout a4 = DefaultSheetLayout();
    EXPECT_EQ(a4.PlaceCount(), 10);
    EXPECT_EQ(a4.PlaceRect(0), (TRect{1400, 1100, 10500, 6600}));
    EXPECT_EQ(a4.PlaceRect(1), (TRect{10500, 1100, 19600, 6600}));
    // Place 9 is row 4, column 1: 14 + 91 = 105 mm across and 11 + 4 * 55 = 231 mm down.
    EXPECT_EQ(a4.PlaceRect(9), (TRect{10500, 23100, 19600, 28600}));
    EXPECT_EQ(a4.PageFrame(), (TRect{0, 0, 21000, 29700}));

    const TSheetLayout letter = LetterTwoByFour();
    EXPECT_EQ(letter.PlaceCount(), 8);
    EXPECT_EQ(letter.PlaceRect(5), (TRect{11000, 14200, 20100, 19700})); // row 2, column 1
    EXPECT_EQ(letter.PageFrame(), (TRect{0, 0, 21590, 27940}));
}

TEST(SheetLayout, LayoutsThatDoNotFitThePageAreRefused)
{
    // Copies the default layout and applies one change, so a refused case breaks a single rule and
    // the message can be tied to it.
    const auto with = [](auto change) {
        TSheetLayout layout = DefaultSheetLayout();
        change(layout);
        return layout;
    };
    const struct
    {
        const char* name;
        TSheetLayout layout;
        // The figures follow from the default sheet in tenths of a millimetre. A left of 281 puts
        // the right edge at 28.1 + 91 + 91 = 210.1 mm on a 210 mm page, and six rows end at 11 + 6
        // * 55 = 341 mm on a 297 mm page. The pitch of 2000000000 would not fit a 32-bit int once
        // turned into hundredths, yet it must still be reported as a right edge beyond the page.
        const char* english; // a part of the message, empty when accepted
    } cases[] = {
        {"the program's sheet", DefaultSheetLayout(), ""},
        {"Letter 2 x 4", LetterTwoByFour(), ""},
        {"one column may have any pitch", with([](auto& l) { l.Columns = 1, l.PitchX = 10; }), ""},
        {"columns overlap", with([](auto& l) { l.PitchX = 909; }), "horizontal pitch of 90.9 mm"},
        {"rows overlap", with([](auto& l) { l.PitchY = 500; }), "vertical pitch of 50.0 mm"},
        {"right edge", with([](auto& l) { l.Left = 281; }), "right edge lies at 210.1 mm"},
        {"bottom edge", with([](auto& l) { l.Rows = 6; }), "bottom edge lies at 341.0 mm"},
        {"negative origin", with([](auto& l) { l.Top = -1; }), "left or top"},
        {"no columns", with([](auto& l) { l.Columns = 0; }), "columns and rows"},
        {"21 rows", with([](auto& l) { l.Rows = 21; }), "columns and rows"},
        {"tiny page", with([](auto& l) { l.PageWidth = 499; }), "50.0 to 1000.0 mm"},
        {"huge pitch", with([](auto& l) { l.PitchX = 2000000000; }), "right edge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string english = LayoutProblem(c.layout, TLanguage::English);
        const std::string japanese = LayoutProblem(c.layout, TLanguage::Japanese);
        // An accepted layout gives an empty text in both languages, so callers can use emptiness
        // as the test for a usable layout.
        if (*c.english == '\0') {
            EXPECT_EQ(english, "");
            EXPECT_EQ(japanese, "");
        } else {
            // Only a part of the English message is matched, and the Japanese one just has to
            // exist and differ from it. One full Japanese message is compared after the loop.
            EXPECT_NE(english.find(c.english), std::string::npos) << english;
            EXPECT_FALSE(japanese.empty());
            EXPECT_NE(japanese, english);
        }
    }
    EXPECT_EQ(LayoutProblem(with([](auto& l) { l.PitchX = 900; }), TLanguage::Japanese),
              "名刺が横に重なります（横の間隔 90.0 mm が名刺の幅 91.0 mm より狭い）。");
}

TEST(SheetLayout, StartAndCountChooseThePlacesFilled)
{
    const struct
    {
        int start, count;
        // Start counts from 1 and places from 0, so start 5 gives first place 4. A count of 0
        // fills the rest of the sheet, up to 10. Start 5 with count 7 would end at 11 and is
        // refused. In the refused cases end equals first, so a loop over the range fills nothing.
        int first, end; // [first, end) of the places, from 0
        bool accepted;
    } cases[] = {
        {1, 0, 0, 10, true},   {5, 3, 4, 7, true},     {5, 0, 4, 10, true},
        {10, 1, 9, 10, true},  {5, 6, 4, 10, true},    {5, 7, 4, 4, false},
        {0, 0, -1, -1, false}, {11, 0, 10, 10, false}, {3, -1, 2, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", count " << c.count);
        TSheetPrint print;
        print.Start = c.start;
        print.Count = c.count;
        EXPECT_EQ(print.FirstPlace(), c.first);
        EXPECT_EQ(print.EndPlace(), c.end);
        EXPECT_EQ(SheetPrintProblem(print, TLanguage::English).empty(), c.accepted)
            << SheetPrintProblem(print, TLanguage::English);
    }
    TSheetPrint print;
    print.Start = 5;
    print.Count = 7;
    // The upper limit in the message is what remains from the chosen start: places 5 to 10 are
    // six.
    EXPECT_EQ(SheetPrintProblem(print, TLanguage::English),
              "the count must be 1 to 6 from place 5 on this sheet");
}

TEST(SheetLayout, OffsetAndScaleStayWithinTheirRanges)
{
    const struct
    {
        // The values are offset across, offset down, scale across and scale down. Offsets are
        // tenths of a millimetre and may reach 10 mm either way; scales are thousandths, from 950
        // to 1050. The first case puts all four exactly on a limit, and each of the others takes
        // one value a single step beyond.
        TPageAdjust adjust;
        bool accepted;
    } cases[] = {
        {{100, -100, 950, 1050}, true}, {{101, 0, 1000, 1000}, false},
        {{0, -101, 1000, 1000}, false}, {{0, 0, 949, 1000}, false},
        {{0, 0, 1000, 1051}, false},
    };
    for (const auto& c : cases) {
        TSheetPrint print;
        print.Adjust = c.adjust;
        EXPECT_EQ(SheetPrintProblem(print, TLanguage::English).empty(), c.accepted)
            << c.adjust.OffsetX << " " << c.adjust.OffsetY << " " << c.adjust.ScaleX << " "
            << c.adjust.ScaleY;
    }
}

// Device positions worked by hand on a 300 dpi A4 printer (2480 x 3508 pixels for
// 210 x 297 mm): left = 2480 * mm / 210, top = 3508 * mm / 297, truncated.
TEST(SheetLayout, StartCountOffsetAndScalePlaceTheCards)
{
    TMyCard card;
    FillWholeCard(card);
    // The page in millimetres comes first, then in pixels, then the resolution. The expected
    // rectangles below hold for these numbers only.
    const DeviceCaps printer{210, 297, 2480, 3508, 300, 300};
    const struct
    {
        const char* name;
        TSheetPrint print;
        // Left and top are truncated on their own, and so are width and height, which are then
        // added to them. In the first case the left card therefore ends at 165 + 1074 = 1239,
        // while its neighbour starts at 105 mm, which is pixel 1240.
        std::vector<TRect> expected;
    } cases[] = {
        {"places 5 to 7",
         [] {
             TSheetPrint p;
             p.Start = 5, p.Count = 3;
             return p;
         }(),
         // 14 | 105 mm across, 121 | 176 mm down; 91 x 55 mm is 1074 x 649
         {{165, 1429, 1239, 2078}, {1240, 1429, 2314, 2078}, {165, 2078, 1239, 2727}}},
        {"offset 1.5, -0.8 mm",
         [] {
             // Place 10 starts at 105 mm across and 231 mm down, and the offset moves it to 106.5
             // and 230.2 mm. The card keeps its size of 1074 x 649 pixels.
             TSheetPrint p;
             p.Start = 10, p.Adjust.OffsetX = 15, p.Adjust.OffsetY = -8;
             return p;
         }(),
         // 106.5 mm -> 1257.7, 230.2 mm -> 2718.9
         {{1257, 2718, 2331, 3367}}},
        {"scale 101 % across, 99 % down",
         [] {
             // The scale applies to the distance from the page's corner as well as to the card, so
             // the left margin grows from 14 to 14.14 mm and the width from 91 to 91.91 mm.
             TSheetPrint p;
             p.Count = 1, p.Adjust.ScaleX = 1010, p.Adjust.ScaleY = 990;
             return p;
         }(),
         // 14.14 mm -> 166.98, 10.89 mm -> 128.62; 91.91 mm -> 1085.4, 54.45 mm -> 643.1
         {{166, 128, 1251, 771}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoggingDevice dc(printer);
        card.PaintSheet(&dc, 0, 0, c.print);
        EXPECT_EQ(CardViewports(dc), c.expected);
    }
}

TEST(SheetLayout, LetterStockIsRecordedOnALetterFrame)
{
    TMyCard card;
    FillWholeCard(card);
    TSheetPrint print;
    print.Layout = LetterTwoByFour();
    const TEnhMetaFile sheet = card.MakeMetafile({}, print);
    // The frame comes from the layout's page, 215.9 x 279.4 mm in hundredths, and not from the
    // size of the recording device.
    EXPECT_EQ(sheet.frame(), (TRect{0, 0, 21590, 27940}));

    LoggingDevice dc; // the recording device: 1200 dpi
    card.PaintSheet(&dc, 0, 0, print);
    const std::vector<TRect> cards = CardViewports(dc);
    // Stops the test here when the number is wrong, because the loop below indexes eight
    // rectangles.
    ASSERT_EQ(cards.size(), 8u);
    // The pixels are turned back into millimetres with the A4 device's own ratio of size to
    // pixels, even though the sheet is Letter.
    const DeviceCaps a4 = DeviceCaps::A4At1200Dpi();
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        // Two columns, filled row by row: k = 7 is column 1, row 3, so left is 15 + 95 = 110 mm
        // and top is 22 + 180 = 202 mm. A pixel at 1200 dpi is about 0.021 mm, so the tolerance of
        // 0.03 mm allows for truncation by one pixel but not by two.
        const double left = 15 + 95 * (k % 2), top = 22 + 60 * (k / 2);
        EXPECT_NEAR(cards[k].Left * double(a4.horzSize) / a4.horzRes, left, 0.03);
        EXPECT_NEAR(cards[k].Top * double(a4.vertSize) / a4.vertRes, top, 0.03);
        EXPECT_NEAR(cards[k].Width() * double(a4.horzSize) / a4.horzRes, 91, 0.03);
        EXPECT_NEAR(cards[k].Height() * double(a4.vertSize) / a4.vertRes, 55, 0.03);
    }
}

TEST(SheetLayout, OutlinesAndCutMarksAreDrawnOnlyWhenAskedFor)
{
    TMyCard card; // empty: every line comes from the marks
    const DeviceCaps printer{210, 297, 2480, 3508, 300, 300};
    TSheetPrint print;
    print.Start = 3;
    print.Count = 2; // row 1: 14 | 105 | 196 mm across, 66 | 121 mm down
    LoggingDevice plain(printer);
    card.PaintSheet(&plain, 0, 0, print);
    EXPECT_TRUE(plain.calls.empty());

    print.Outlines = true;
    print.CutMarks = true;
    LoggingDevice dc(printer);
    card.PaintSheet(&dc, 0, 0, print);
    const auto outlines = dc.callsOf("rectangle");
    ASSERT_EQ(outlines.size(), 2u);
    // Place 3 starts at 14 and 66 mm, which is pixel 165 and 779. Adding the truncated card size
    // of 1074 x 649 gives 1239 and 1428.
    EXPECT_EQ(outlines[0].points, (std::vector<TPoint>{{165, 779}, {1239, 1428}}));
    EXPECT_EQ(outlines[0].state.mapMode, MM_TEXT);

    // Three card edges across, each marked above and below the block of cards;
    // two edges down, each marked left and right of it.
    const auto lines = dc.callsOf("lineTo");
    ASSERT_EQ(lines.size(), 3u * 2 + 2u * 2);
    for (const auto& line : lines) {
        // A logged lineTo keeps the pen's position before the call in from and its end point in
        // points[0].
        const TPoint a = line.from, b = line.points[0];
        const bool vertical = a.X == b.X;
        ASSERT_TRUE(vertical || a.Y == b.Y);
        // outside the block 14..196 x 11..286 mm, within the page
        if (vertical)
            EXPECT_TRUE((a.Y < 129 && b.Y < 129 && a.Y >= 0) ||
                        (a.Y > 3378 && b.Y > 3378 && b.Y <= 3508))
                << a.Y << " " << b.Y;
        else
            EXPECT_TRUE((a.X < 165 && b.X < 165 && a.X >= 0) ||
                        (a.X > 2314 && b.X > 2314 && b.X <= 2480))
                << a.X << " " << b.X;
    }
}

TEST(SheetLayout, TestPageOutlinesEveryPlaceAndRulesThePage)
{
    TSheetPrint print;
    print.Start = 7; // the test page ignores which places are filled
    const TEnhMetaFile page = MakeTestPage(print);
    EXPECT_EQ(page.frame(), (TRect{0, 0, 21000, 29700}));
    EXPECT_FALSE(page.Empty());
}

TEST(StockFile, WrittenStockReadsBack)
{
    for (TSheetLayout layout : {DefaultSheetLayout(), LetterTwoByFour()}) {
        SCOPED_TRACE(layout.Name);
        EXPECT_EQ(ReadStockText(WriteStockText(layout), TLanguage::English), layout);
    }
    TSheetLayout custom = LetterTwoByFour();
    custom.Name = "カスタム 2 × 4";
    custom.SetPage(TPageKind::Custom);
    // A width of 205.5 mm belongs to no named page, so the size itself has to survive the round
    // trip. The cards still fit, as their right edge lies at 15 + 95 + 91 = 201 mm.
    custom.PageWidth = 2055;
    EXPECT_EQ(ReadStockText(WriteStockText(custom), TLanguage::English), custom);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("my stock.txt").toStdString();
    // With the name cleared, the reader has to fall back on the file's name without its extension.
    custom.Name.clear();
    WriteStockFile(file, custom, TLanguage::English);
    TSheetLayout named = custom;
    named.Name = "my stock"; // a stock without a name is named after its file
    EXPECT_EQ(ReadStockFile(file, TLanguage::English), named);
}

TEST(StockFile, HandWrittenFileIsRead)
{
    // Mixes what a text editor may leave behind: a byte order mark, both kinds of line end,
    // indentation, equals signs with and without spaces, and comments begun with # or ;. An
    // unknown key is skipped, whereas an unknown section is refused in the test below.
    const std::string text = "\xEF\xBB\xBF# my stock\n"
                             "[stock]\r\n"
                             "  page = Letter\n"
                             "; a comment\n"
                             "columns=2\n"
                             "rows = 4\n"
                             "left = 15\n"
                             "top = 22.0\n"
                             "pitch-x = 95\n"
                             "pitch-y = 60\n"
                             "colour = blue\n"; // a later version's key
    TSheetLayout expected = LetterTwoByFour();
    // Text alone has no file name to borrow, so the name stays empty.
    expected.Name.clear();
    EXPECT_EQ(ReadStockText(text, TLanguage::English), expected);
}

TEST(StockFile, BrokenFilesAreRefusedWithTheReason)
{
    const std::string good = "[stock]\npage = A4\ncolumns = 2\nrows = 5\nleft = 14\ntop = 11\n"
                             "pitch-x = 91\npitch-y = 55\n";
    // Changes the first occurrence of from in the good text. It must occur there, since
    // std::string::replace throws out_of_range when given the npos of a failed search.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct
    {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "[stock] is missing"},
        {"page = A4\n", "line 1: not a card stock file"},
        {"[paper]\n", "line 1: unknown section"},
        {replaced("page = A4", "page = A3"), "line 2: page must be A4, Letter, B5 or custom"},
        {replaced("rows = 5\n", ""), "rows is missing"},
        {replaced("left = 14", "left = 14.25"), "line 5: left needs millimetres"},
        {replaced("left = 14", "left = 14mm"), "line 5: left needs millimetres"},
        {replaced("left = 14", "left = ."), "line 5: left needs millimetres"},
        {replaced("rows = 5", "rows = 5.0"), "line 4: rows needs a whole number"},
        {replaced("columns = 2", "columns = 2\ncolumns = 3"), "line 4: columns is given twice"},
        {replaced("page = A4", "page = custom"), "page-width is missing"},
        {replaced("pitch-x = 91", "pitch-x = 90"), "the cards overlap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ReadStockText(c.text, TLanguage::English);
            // Reached only when the text was read without an exception.
            ADD_FAILURE() << "accepted";
        } catch (const StockFileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(ReadStockFile("/nonexistent/stock.txt", TLanguage::Japanese), StockFileError);
}

} // namespace

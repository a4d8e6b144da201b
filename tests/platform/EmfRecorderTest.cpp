/*
 * Tests what the recorder writes to an enhanced metafile. In most tests a lambda draws on the HDC
 * that Record supplies, and the finished TEnhMetaFile is split into records whose types, order and
 * fields at fixed byte offsets are compared with expected values. SelectionAt replays creation and
 * selection records to tell which pen, brush and font a given record would use. Clipping and the
 * optional PNG copy are also checked by playing the recording into an image. Each test makes its
 * own recordings; PlaybackOnlyRecordings is the one setting that reaches a recording from outside,
 * so its scope must be open while recording.
 */
#include "EmfTestUtil.h"

#include "platform/Canvas.h"
#include "support/LoggingDevice.h"
#include "support/PageImages.h"

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>

using namespace emf;
using namespace emftest;

namespace {

TEST(EmfRecorder, HeaderDescribesDeviceFrameAndBounds)
{
    const DeviceCaps caps = DeviceCaps::A4At1200Dpi();
    // Recorded twice below, once with the default page frame and once with an empty one. The drawn
    // area takes its left edge, 50, from the ellipse and its other three edges from the rectangle,
    // so a recorder that kept just the last or the first shape would fail.
    const auto draw = [](HDC dc) {
        dc->selectPen(LogPen{PS_SOLID, 1, clRed});
        dc->rectangle({100, 200, 300, 400});
        dc->selectPen(LogPen{PS_SOLID, 1, clBlue}); // one object replaces another
        dc->ellipse({50, 250, 150, 350});
    };
    const TEnhMetaFile mf = Record(draw);
    EXPECT_TRUE(EmfIsSound(mf));
    EXPECT_EQ(mf.frame(), kA4Frame);
    // With a frame the bounds are the whole page, so that every reader places the
    // drawing on it alike.
    EXPECT_EQ(mf.bounds(), (TRect{0, 0, 9921, 14031}));
    // Without one they are what was drawn; right and bottom edges are excluded: the
    // last pixels drawn are 299 and 399.
    EXPECT_EQ(Record(draw, caps, TRect{}).bounds(), (TRect{50, 200, 299, 399}));
    EXPECT_EQ(mf.referenceDevice(), caps);

    const EmfRecordInfo header = EmfRecords(mf).front();
    // Read as little-endian bytes this is 20 45 4D 46, the text " EMF" by which readers recognise
    // the format.
    EXPECT_EQ(header.u32(header::kSignature), 0x464D4520u);
    EXPECT_EQ(header.u32(header::kVersion), 0x10000u);
    // The byte and record totals are known only once the recording is closed, so the header must
    // be filled in at the end. The record total counts the header itself and the closing EMR_EOF.
    EXPECT_EQ(header.u32(header::kBytes), mf.bytes().size());
    EXPECT_EQ(header.u32(header::kRecords), EmfRecords(mf).size());
    // The count includes entry 0, which the format reserves for the metafile itself, so two pens
    // give 3. The blue pen gets its handle while the red one still exists; deleting the red one
    // first would free its slot and give 2. The brush is the stock one and takes no handle.
    EXPECT_EQ(header.u16(header::kHandles), 3u); // handles 1 and 2 were alive together
    EXPECT_EQ(header.u32(header::kDescriptionLength), 0u);
    EXPECT_EQ(header.point(header::kDevice), (TPoint{9921, 14031}));
    EXPECT_EQ(header.point(header::kMillimeters), (TPoint{210, 297}));
    EXPECT_EQ(header.point(header::kMicrometers), (TPoint{210000, 297000}));
    EXPECT_EQ(EmfRecordTypes(mf).back(), EMR_EOF);
}

// With nothing drawn and no frame the bounds come out as {0, 0, -1, -1}: edges are inclusive, so a
// right edge one less than the left means an empty area, where {0, 0, 0, 0} would claim one pixel.
// The handle count is 1 because the reserved entry is counted even when no object was created.
TEST(EmfRecorder, EmptyRecordingIsHeaderAndEof)
{
    const TEnhMetaFile mf = Record([](HDC) {});
    EXPECT_TRUE(EmfIsSound(mf));
    EXPECT_EQ(EmfRecordTypes(mf), (std::vector<uint32_t>{EMR_HEADER, EMR_EOF}));
    EXPECT_EQ(mf.bounds(), (TRect{0, 0, 9921, 14031})); // the page, blank
    EXPECT_EQ(Record([](HDC) {}, DeviceCaps::A4At1200Dpi(), TRect{}).bounds(),
              (TRect{0, 0, -1, -1}));
    EXPECT_EQ(mf.frame(), kA4Frame);
    EXPECT_EQ(EmfRecords(mf).front().u16(header::kHandles), 1u);
}

TEST(EmfRecorder, WithoutAFrameTheBoundsGiveIt)
{
    // The empty TRect asks for a frame worked out from the drawing. Frames are in hundredths of a
    // millimetre, so the right edge is 1199 * 21000 / 9921 = 2537.9, rounded to 2538, and the
    // bottom is 599 * 29700 / 14031 = 1267.9, rounded to 1268.
    const TEnhMetaFile mf = Record(
        [](HDC dc) {
            dc->rectangle({0, 0, 1200, 600});
        },
        DeviceCaps::A4At1200Dpi(), TRect{});
    EXPECT_EQ(mf.bounds(), (TRect{0, 0, 1199, 599}));
    // 1199 of 9921 pixels across 210 mm, 599 of 14031 down 297 mm
    EXPECT_EQ(mf.frame(), (TRect{0, 0, 2538, 1268}));
}

TEST(EmfRecorder, BoundsFollowTheMappingAndThePen)
{
    const TEnhMetaFile mf = Record(
        [](HDC dc) {
            // A window of 100 x 100 on a viewport of 200 x 300 makes one logical unit 2 pixels
            // wide and 3 high. The different factors matter: equal ones could not show which axis
            // decides how far the pen reaches.
            SetMapMode(dc, MM_ANISOTROPIC);
            SetWindowExtEx(dc, 100, 100);
            SetViewportExtEx(dc, 200, 300);
            SetViewportOrgEx(dc, 1000, 2000);
            dc->selectPen(LogPen{PS_SOLID, 4, clBlack}); // 8 x 12 pixels wide: reaches 6 out
            dc->rectangle({0, 0, 10, 10});               // pixels 1000..1019, 2000..2029
        },
        DeviceCaps::A4At1200Dpi(), TRect{}); // no frame: the bounds are what was drawn
    EXPECT_TRUE(EmfIsSound(mf));
    // Half of the larger pen extent, 12 / 2 = 6, is added on both axes, not 4 across and 6 down.
    // So 1000 - 6 = 994 and 1019 + 6 = 1025 across, 2000 - 6 = 1994 and 2029 + 6 = 2035 down.
    EXPECT_EQ(mf.bounds(), (TRect{994, 1994, 1025, 2035}));
}

// Mapping calls are written as they are made; the format has no offset record, so
// OffsetWindowOrgEx writes the new origin, and RestoreDC counts back from the top.
TEST(EmfRecorder, MappingCallsBecomeRecords)
{
    const TEnhMetaFile mf = Record([](HDC dc) {
        SetMapMode(dc, MM_ANISOTROPIC);
        SetViewportOrgEx(dc, 10, 20);
        SetViewportExtEx(dc, 4299, 2598);
        SetWindowExtEx(dc, 9100, 5500);
        SaveDC(dc);
        // Two offsets in a row show that each record holds the accumulated origin and not the
        // step: 0 - 300 = -300 first, then -300 - 5 = -305, with y staying at -400.
        OffsetWindowOrgEx(dc, -300, -400);
        OffsetWindowOrgEx(dc, -5, 0);
        RestoreDC(dc, -1);
        // SaveDC returns the level it saved. The earlier save has been restored, so this is level
        // 1 again, and the two saves after it make three. Restoring to level 1 must drop all
        // three, which the record states relative to the top as -3.
        const int first = SaveDC(dc);
        SaveDC(dc);
        SaveDC(dc);
        // The window origin did not change since the save, so this restore is followed by no
        // origin record, unlike the one above that undid the offsets.
        RestoreDC(dc, first);
        SetMapMode(dc, MM_HIMETRIC);
        SetWindowOrgEx(dc, 7, 8);
    });
    EXPECT_TRUE(EmfIsSound(mf));
    struct Expected
    {
        uint32_t type;
        std::vector<int32_t> values;
    };
    const std::vector<Expected> expected = {
        {EMR_SETMAPMODE, {MM_ANISOTROPIC}},
        {EMR_SETVIEWPORTORGEX, {10, 20}},
        {EMR_SETVIEWPORTEXTEX, {4299, 2598}},
        {EMR_SETWINDOWEXTEX, {9100, 5500}},
        {EMR_SAVEDC, {}},
        {EMR_SETWINDOWORGEX, {-300, -400}},
        {EMR_SETWINDOWORGEX, {-305, -400}},
        {EMR_RESTOREDC, {-1}},
        // Readers that keep the origin through a restore are given it again.
        {EMR_SETWINDOWORGEX, {0, 0}},
        {EMR_SAVEDC, {}},
        {EMR_SAVEDC, {}},
        {EMR_SAVEDC, {}},
        {EMR_RESTOREDC, {-3}},
        {EMR_SETMAPMODE, {MM_HIMETRIC}},
        {EMR_SETWINDOWORGEX, {7, 8}},
    };
    const auto records = EmfRecords(mf);
    // The header and EMR_EOF surround the expected records, hence the 2 here and the index i + 1
    // below. The size must match before the loop reads any record, or a missing one would send it
    // past the end.
    ASSERT_EQ(records.size(), expected.size() + 2);
    for (size_t i = 0; i < expected.size(); ++i) {
        const EmfRecordInfo& rec = records[i + 1];
        EXPECT_EQ(rec.type, expected[i].type) << "record " << i + 1;
        // A record starts with its type and its size, four bytes each, so the parameters begin at
        // offset 8. EMR_SAVEDC has none and is exactly 8 bytes, while an origin or extent record
        // is 8 + 4 * 2 = 16.
        ASSERT_EQ(rec.bytes.size(), 8 + 4 * expected[i].values.size()) << "record " << i + 1;
        for (size_t v = 0; v < expected[i].values.size(); ++v)
            EXPECT_EQ(rec.i32(8 + 4 * v), expected[i].values[v]) << "record " << i + 1;
    }
}

TEST(EmfRecorder, AttributesAreWrittenWhenTheyChange)
{
    // A repeated setter with an unchanged value must leave no second record: the colour and the
    // fill mode are each set twice and expected once. Colours are stored as 0x00BBGGRR, so red is
    // 0x0000FF and blue 0xFF0000, and the alignment is TA_BASELINE (24) plus TA_CENTER (6) = 30.
    const TEnhMetaFile mf = Record([](HDC dc) {
        dc->setTextColor(clRed);
        dc->setTextColor(clRed);
        dc->setBkMode(TRANSPARENT);
        dc->setBkColor(clBlue);
        dc->setROP2(R2_NOTXORPEN);
        dc->setTextAlign(TA_BASELINE | TA_CENTER);
        dc->setPolyFillMode(WINDING);
        dc->setPolyFillMode(WINDING);
        dc->moveTo(3, 4);
    });
    EXPECT_TRUE(EmfIsSound(mf));
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {EMR_SETTEXTCOLOR, 0x0000FF},
        {EMR_SETBKMODE, TRANSPARENT},
        {EMR_SETBKCOLOR, 0xFF0000},
        {EMR_SETROP2, R2_NOTXORPEN},
        {EMR_SETTEXTALIGN, 30},
        {EMR_SETPOLYFILLMODE, WINDING},
        {EMR_MOVETOEX, 3},
    };
    const auto records = EmfRecords(mf);
    ASSERT_EQ(records.size(), expected.size() + 2);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(records[i + 1].type, expected[i].first);
        // The first parameter alone is compared. That is the whole content of the attribute
        // records, but for EMR_MOVETOEX it covers x = 3 and leaves y unchecked.
        EXPECT_EQ(records[i + 1].u32(8), expected[i].second);
    }
}

// The pen, brush and font a drawing record draws with, as a reader sees them: the
// selected handle and, for a created object, its creation record.
struct Selection
{
    uint32_t handle = 0;
    uint32_t createType = 0;
    std::vector<uint32_t> fields = {}; // the creation record after the handle index
};

// Replays the stream up to, but not including, recordIndex and returns the selection in fixed
// slots: 0 pen, 1 brush, 2 font. The slots start with the objects a new device context has
// selected. Save, restore and delete records are not followed, so past an EMR_RESTOREDC the answer
// reflects the select records alone.
std::array<Selection, 3> SelectionAt(const TEnhMetaFile& mf, size_t recordIndex)
{
    std::map<uint32_t, Selection> created;
    std::array<Selection, 3> selected = {Selection{kStockFlag | BLACK_PEN},
                                         Selection{kStockFlag | WHITE_BRUSH},
                                         Selection{kStockFlag | SYSTEM_FONT}};
    const auto records = EmfRecords(mf);
    for (size_t i = 0; i < recordIndex; ++i) {
        const EmfRecordInfo& rec = records[i];
        const bool isCreate = rec.type == EMR_CREATEPEN || rec.type == EMR_EXTCREATEPEN ||
                              rec.type == EMR_CREATEBRUSHINDIRECT ||
                              rec.type == EMR_EXTCREATEFONTINDIRECTW;
        if (isCreate) {
            Selection s{rec.u32(8), rec.type, {}};
            // Offsets 0, 4 and 8 hold type, size and handle, so the object's own data starts at
            // 12. It is kept as plain 32-bit words, which lets one vector describe pens, brushes
            // and fonts.
            for (size_t at = 12; at + 4 <= rec.bytes.size(); at += 4)
                s.fields.push_back(rec.u32(at));
            // Assigning replaces an earlier object under the same handle, since a handle can be
            // used again after a delete. The selected slots hold copies, so such reuse does not
            // alter what is already selected.
            created[s.handle] = s;
        } else if (rec.type == EMR_SELECTOBJECT) {
            const uint32_t h = rec.u32(8);
            if (h & kStockFlag) {
                const uint32_t index = h & ~kStockFlag;
                // Stock objects are numbered by kind: brushes from 0 to NULL_BRUSH (5), pens from
                // 6 to NULL_PEN (8), and fonts after them. The tests must stay in this order, as
                // each relies on the smaller range having been ruled out.
                selected[index <= NULL_BRUSH ? 1 : index <= NULL_PEN ? 0 : 2] = Selection{h};
            } else {
                // at() throws for a handle with no creation record before this point, so a stream
                // that selects an unknown object fails the test instead of giving an empty
                // selection.
                const Selection& s = created.at(h);
                selected[s.createType == EMR_CREATEBRUSHINDIRECT      ? 1
                         : s.createType == EMR_EXTCREATEFONTINDIRECTW ? 2
                                                                      : 0] = s;
            }
        }
    }
    return selected;
}

TEST(EmfRecorder, PensAndBrushesAsStockOrCreatedObjects)
{
    struct Case
    {
        const char* name;
        LogPen pen;
        LogBrush brush;
        uint32_t penStock; // or the creation record's type
        uint32_t brushStock;
        std::vector<uint32_t> penFields = {};
        std::vector<uint32_t> brushFields = {};
    };
    // It has to stay constexpr: the check lambda below captures nothing and can still read a
    // constant expression.
    constexpr uint32_t created = 0xFFFF; // not a stock index
    const std::vector<Case> cases = {
        {"null pen and brush", {PS_NULL, 3, clRed}, {BS_NULL, clRed, 0}, NULL_PEN, NULL_BRUSH},
        {"black pixel pen, white brush",
         {PS_SOLID, 0, clBlack},
         {BS_SOLID, clWhite, 0},
         BLACK_PEN,
         WHITE_BRUSH},
        {"white pixel pen, black brush",
         {PS_SOLID, 0, clWhite},
         {BS_SOLID, clBlack, 0},
         WHITE_PEN,
         BLACK_BRUSH},
        {"wide solid pen, coloured brush",
         {PS_SOLID, 3, clRed},
         {BS_SOLID, 0x123456, 0},
         created,
         created,
         {PS_SOLID, 3, 0, 0x0000FF},
         {BS_SOLID, 0x123456, 0}},
        {"thin dashed pen, hatch",
         {PS_DASH, 1, clBlue},
         {BS_HATCHED, clRed, HS_DIAGCROSS},
         created,
         created,
         {PS_DASH, 1, 0, 0xFF0000},
         {BS_HATCHED, 0x0000FF, HS_DIAGCROSS}},
        {"inside frame",
         {PS_INSIDEFRAME, 7, clBlack},
         {BS_HATCHED, clBlack, HS_CROSS},
         created,
         created,
         {PS_INSIDEFRAME, 7, 0, 0},
         {BS_HATCHED, 0, HS_CROSS}},
        // Wide dashes need a geometric pen so they scale with the width.
        {"wide dotted pen",
         {PS_DOT, 12, clRed},
         {BS_NULL, clRed, 0},
         created,
         NULL_BRUSH,
         {0, 0, 0, 0, PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_DOT, 12, BS_SOLID, 0x0000FF, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case draws two rectangles, and the second is the one examined. Without the yellow
        // pair the black pen and white brush would already be selected as defaults, and the stock
        // case would pass even if nothing were ever selected.
        const TEnhMetaFile mf = Record([&](HDC dc) {
            // Something else first, so the case's objects must be selected.
            dc->selectPen(LogPen{PS_SOLID, 2, clYellow});
            dc->selectBrush(LogBrush{BS_SOLID, clYellow, 0});
            dc->rectangle({0, 0, 10, 10});
            dc->selectPen(c.pen);
            dc->selectBrush(c.brush);
            dc->rectangle({20, 20, 30, 30});
        });
        EXPECT_TRUE(EmfIsSound(mf));
        const auto types = EmfRecordTypes(mf);
        // The inner call finds the first rectangle, and the search resumes one past it, giving the
        // index of the second.
        const size_t second = IndexOf(types, EMR_RECTANGLE, IndexOf(types, EMR_RECTANGLE) + 1);
        ASSERT_LT(second, types.size());
        const auto selection = SelectionAt(mf, second);
        const auto check = [](const Selection& s, uint32_t stock,
                              const std::vector<uint32_t>& fields) {
            if (stock != created) {
                EXPECT_EQ(s.handle, kStockFlag | stock);
            } else {
                EXPECT_FALSE(s.handle & kStockFlag);
                EXPECT_EQ(s.fields, fields);
            }
        };
        check(selection[0], c.penStock, c.penFields);
        check(selection[1], c.brushStock, c.brushFields);
        if (c.penStock == created) {
            // The number of expected fields tells the two pen records apart. EMR_CREATEPEN has
            // four: style, width as x and y, and colour. EMR_EXTCREATEPEN has ten here: four
            // bitmap offsets and sizes, all zero, then style, width, brush style, colour, hatch
            // and the number of custom dashes.
            EXPECT_EQ(selection[0].createType,
                      c.penFields.size() > 4 ? EMR_EXTCREATEPEN : EMR_CREATEPEN);
        }
    }
}

// Readers convert a pen's width when it is created: an object is made again after
// every mapping record, and kept while the mapping stays.
TEST(EmfRecorder, ObjectsAreRecreatedAfterAMappingChange)
{
    const TEnhMetaFile mf = Record([](HDC dc) {
        TCanvas canvas(dc);
        canvas.Pen.Width = 20;
        canvas.Pen.Color = clRed;
        canvas.Brush.Color = clBlue;
        // Pen and brush are set before the mapping, yet no pen is made for them at once: objects
        // are created when a drawing call needs them. The ellipse follows the rectangle under the
        // same mapping and reuses its objects.
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 9100, 5500);
        SetViewportExtEx(dc, 1000, 600);
        canvas.Rectangle(0, 0, 100, 100);
        canvas.Ellipse(200, 0, 300, 100);
        SetViewportExtEx(dc, 2000, 1200);
        canvas.Rectangle(0, 0, 100, 100);
        SetViewportOrgEx(dc, 5, 5);
        canvas.LineTo(50, 50);
    });
    EXPECT_TRUE(EmfIsSound(mf));
    const auto types = EmfRecordTypes(mf);
    // One pen each for the first rectangle, the rectangle after the second extent and the line
    // after the origin change. The brush is made only twice, because a line uses no brush and so
    // does not cause one to be created again.
    EXPECT_EQ(EmfCount(mf, EMR_CREATEPEN), 3u);
    EXPECT_EQ(EmfCount(mf, EMR_CREATEBRUSHINDIRECT), 2u);
    const size_t secondExtent =
        IndexOf(types, EMR_SETVIEWPORTEXTEX, IndexOf(types, EMR_SETVIEWPORTEXTEX) + 1);
    const size_t secondPen = IndexOf(types, EMR_CREATEPEN, IndexOf(types, EMR_CREATEPEN) + 1);
    EXPECT_LT(secondExtent, secondPen);
    EXPECT_LT(IndexOf(types, EMR_SETVIEWPORTORGEX), IndexOf(types, EMR_CREATEPEN, secondPen + 1));
}

// What a restore brings back was selected at the save: stock objects only, so no
// restore can select an object deleted in between.
TEST(EmfRecorder, SaveAndRestoreNeverReselectDeletedObjects)
{
    const TEnhMetaFile mf = Record([](HDC dc) {
        TCanvas canvas(dc);
        // Pen, brush and font are all created and used before the first save, so each of the three
        // slots holds a created object that must be swapped for a stock one before EMR_SAVEDC is
        // written. Changing pen and brush between the saves makes the recorder replace objects
        // while saved states are outstanding.
        canvas.Pen.Width = 3;
        canvas.Brush.Color = clRed;
        canvas.Font.Name = "Arial";
        canvas.Rectangle(0, 0, 100, 100);
        canvas.TextRect({0, 0, 100, 100}, 0, 0, "a", {});
        SaveDC(dc);
        canvas.Pen.Color = clBlue;
        canvas.Rectangle(0, 0, 100, 100);
        SaveDC(dc);
        canvas.Brush.Color = clBlue;
        canvas.Ellipse(0, 0, 100, 100);
        RestoreDC(dc, -1);
        canvas.Ellipse(0, 0, 100, 100);
        RestoreDC(dc, -1);
        canvas.TextRect({0, 0, 100, 100}, 0, 0, "b", {});
        canvas.Rectangle(0, 0, 100, 100);
    });
    EXPECT_TRUE(EmfIsSound(mf));
    const auto types = EmfRecordTypes(mf);
    // Visits each EMR_SAVEDC in turn by searching again from the record after the last hit. The
    // loop ends when IndexOf finds no more and its result is no longer below types.size().
    for (size_t i = IndexOf(types, EMR_SAVEDC); i < types.size();
         i = IndexOf(types, EMR_SAVEDC, i + 1)) {
        const auto selection = SelectionAt(mf, i);
        for (const Selection& s : selection)
            EXPECT_TRUE(s.handle & kStockFlag) << "at record " << i;
    }
}

TEST(EmfRecorder, TextWithFaceNameAndAdvances)
{
    const auto draw = [](HDC dc) {
        // In MM_HIMETRIC y grows upwards, so the cell's lower edge, -2784, is smaller than its
        // upper one, -928. The line break in the string makes two lines, and each becomes a text
        // record of its own.
        SetMapMode(dc, MM_HIMETRIC);
        TCanvas canvas(dc);
        canvas.Font.Name = "ＭＳ Ｐ明朝";
        canvas.Font.SetHeight(928);
        canvas.Font.Style = fsBold | fsItalic;
        canvas.Font.Color = clRed;
        TTextStyle style;
        style.Alignment = taCenter;
        style.Layout = tlCenter;
        canvas.TextRect({1000, -928, 9000, -2784}, 1000, -928, "2024年度\r\n２月", style);
    };
    const TEnhMetaFile mf = Record(draw);
    EXPECT_TRUE(EmfIsSound(mf));
    // The same drawing goes straight to a LoggingDevice, which gives the strings, advances and
    // reference points to expect. The recording must carry them over exactly, so the test need not
    // hold measured glyph widths of its own.
    LoggingDevice direct;
    draw(&direct);
    const auto drawn = direct.callsOf("text");

    const auto texts = EmfTexts(mf);
    ASSERT_EQ(texts.size(), 2u);
    ASSERT_EQ(drawn.size(), 2u);
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].text, drawn[i].text);
        EXPECT_EQ(texts[i].dx, drawn[i].dx);
        EXPECT_EQ(texts[i].dx.size(), texts[i].text.size());
        EXPECT_EQ(texts[i].reference, drawn[i].points[0]);
        EXPECT_EQ(texts[i].rect, (TRect{1000, -928, 9000, -2784}));
    }
    EXPECT_EQ(texts[0].utf8(), "2024年度");
    EXPECT_EQ(texts[1].utf8(), "２月");

    const EmfRecordInfo text = EmfRecords(mf)[texts[0].recordIndex];
    // Offset 24 holds the graphics mode and 28 the horizontal scale as a float. In GM_COMPATIBLE
    // the scale turns device pixels into hundredths of a millimetre: 21000 / 9921, about 2.1167.
    EXPECT_EQ(text.u32(24), GM_COMPATIBLE);
    EXPECT_NEAR(ReadF32(text.bytes.data() + 28), 2100000.0 / 992100, 1e-4);

    const auto fonts = RecordsOf(mf, EMR_EXTCREATEFONTINDIRECTW);
    // Both lines share one font object, as nothing between them changes the font or the mapping.
    ASSERT_EQ(fonts.size(), 1u);
    // The font description starts at offset 12, after the handle. Height is its first field,
    // weight lies 16 bytes in (28), italic and underline are single bytes at 32 and 33, and the
    // face name starts 28 bytes in (40) as UTF-16 ended by a zero, which stops the loop below.
    const EmfRecordInfo& font = fonts[0];
    EXPECT_EQ(font.bytes.size(), 12 + kLogFontPanoseSize);
    EXPECT_EQ(font.i32(12), 928); // cell height, logical units
    EXPECT_EQ(font.i32(28), FW_BOLD);
    EXPECT_EQ(font.u8(32), 1); // italic
    EXPECT_EQ(font.u8(33), 0); // underline
    std::u16string face;
    for (size_t at = 40; font.u16(at) != 0; at += 2)
        face.push_back(font.u16(at));
    EXPECT_EQ(face, u"ＭＳ Ｐ明朝");
    EXPECT_EQ(RecordsOf(mf, EMR_SETTEXTCOLOR).at(0).u32(8), 0x0000FFu);
}

TEST(EmfRecorder, FillRectAndFocusRectLeaveTheDrawingStateAlone)
{
    const TEnhMetaFile mf = Record(
        [](HDC dc) {
            // The caller's mode is set to something other than copy first, so both fills have to
            // change it and put it back. The two focus frames then run once under not-xor and once
            // under copy, to cover a mode that already fits and one that does not.
            dc->setROP2(R2_NOTXORPEN);
            dc->fillRect({10, 20, 30, 40}, LogBrush{BS_SOLID, clRed, 0});
            dc->fillRect({10, 20, 30, 40}, LogBrush{BS_HATCHED, clRed, HS_CROSS});
            dc->drawFocusRect({0, 0, 50, 60});
            dc->setROP2(R2_COPYPEN);
            dc->drawFocusRect({0, 0, 50, 60});
        },
        DeviceCaps::A4At1200Dpi(), TRect{}); // no frame: the bounds are what was drawn
    EXPECT_TRUE(EmfIsSound(mf));
    const auto rects = RecordsOf(mf, EMR_RECTANGLE);
    ASSERT_EQ(rects.size(), 4u);
    // A solid fill is outlined in its own colour; a hatch has no pen and one more unit.
    EXPECT_EQ(rects[0].rect(8), (TRect{10, 20, 30, 40}));
    // GDI draws a rectangle without a pen one unit short on the right and bottom. Writing 31 and
    // 41 therefore covers the same area as the outlined solid fill of 30 by 40.
    EXPECT_EQ(rects[1].rect(8), (TRect{10, 20, 31, 41}));
    EXPECT_EQ(rects[2].rect(8), (TRect{0, 0, 50, 60}));
    const auto types = EmfRecordTypes(mf);
    const auto atFirst = SelectionAt(mf, IndexOf(types, EMR_RECTANGLE));
    EXPECT_EQ(atFirst[0].fields, (std::vector<uint32_t>{PS_SOLID, 0, 0, 0x0000FF}));
    EXPECT_EQ(atFirst[1].fields, (std::vector<uint32_t>{BS_SOLID, 0x0000FF, 0}));
    const auto atSecond =
        SelectionAt(mf, IndexOf(types, EMR_RECTANGLE, IndexOf(types, EMR_RECTANGLE) + 1));
    EXPECT_EQ(atSecond[0].handle, kStockFlag | NULL_PEN);
    // ROP2 around the calls: copy for the fills, not-xor for the focus frame, and back
    // to what the caller had set each time.
    std::vector<uint32_t> rops;
    for (const auto& rec : RecordsOf(mf, EMR_SETROP2))
        rops.push_back(rec.u32(8));
    // In order: the caller's not-xor, copy and back for each of the two fills, nothing for the
    // first focus frame because not-xor is already set, the caller's copy, then not-xor and back
    // for the second frame. That is 1 + 2 + 2 + 0 + 1 + 2 = 8 records.
    EXPECT_EQ(rops, (std::vector<uint32_t>{R2_NOTXORPEN, R2_COPYPEN, R2_NOTXORPEN, R2_COPYPEN,
                                           R2_NOTXORPEN, R2_COPYPEN, R2_NOTXORPEN, R2_COPYPEN}));
    EXPECT_EQ(mf.bounds(), (TRect{0, 0, 49, 59}));
}

TEST(EmfRecorder, BezierPathIsOneStrokedAndFilledPath)
{
    // A Bézier path needs one start point and three points for each segment. Eight points give 1 +
    // 3 + 3 = 7 and one left over; it lies at 99, 99, far outside the others, so it would show in
    // the record's bounds if it were kept.
    const std::vector<TPoint> points = {{0, 0},   {10, 0}, {20, 10}, {20, 20},
                                        {10, 30}, {0, 30}, {0, 0},   {99, 99}};
    const TEnhMetaFile mf = Record([&](HDC dc) { dc->bezierPath(points); });
    EXPECT_TRUE(EmfIsSound(mf));
    const auto types = EmfRecordTypes(mf);
    const size_t begin = IndexOf(types, EMR_BEGINPATH);
    ASSERT_LT(begin + 3, types.size());
    EXPECT_EQ(types[begin + 1], EMR_POLYBEZIER16);
    EXPECT_EQ(types[begin + 2], EMR_ENDPATH);
    EXPECT_EQ(types[begin + 3], EMR_STROKEANDFILLPATH);
    const EmfRecordInfo curve = EmfRecords(mf)[begin + 1];
    ASSERT_EQ(curve.u32(24), 7u); // the incomplete last segment is left out
    EXPECT_EQ(curve.rect(8), (TRect{0, 0, 20, 30}));
    // The points follow the count at offset 28 as pairs of 16-bit numbers, 4 bytes each, so point
    // 2 is at 28 + 8 = 36. The cast restores the sign that u16 drops.
    EXPECT_EQ(static_cast<int16_t>(curve.u16(28 + 4 * 2)), 20);
    EXPECT_EQ(static_cast<int16_t>(curve.u16(28 + 4 * 2 + 2)), 10);
}

// A rounded rectangle is one closed Bézier figure, which every reader draws alike:
// straight sides between the corners, each corner a quarter of the given ellipse.
TEST(EmfRecorder, RoundRectIsAClosedBezierPath)
{
    const TEnhMetaFile mf = Record([](HDC dc) { dc->roundRect(Rect(0, 0, 1000, 600), 200, 100); });
    EXPECT_TRUE(EmfIsSound(mf));
    const auto types = EmfRecordTypes(mf);
    EXPECT_EQ(std::count(types.begin(), types.end(), EMR_ROUNDRECT), 0);
    const size_t begin = IndexOf(types, EMR_BEGINPATH);
    ASSERT_LT(begin + 3, types.size());
    EXPECT_EQ(types[begin + 1], EMR_POLYBEZIER16);
    EXPECT_EQ(types[begin + 3], EMR_STROKEANDFILLPATH);
    const EmfRecordInfo curve = EmfRecords(mf)[begin + 1];
    // Sides are written as Bézier segments too, so the whole outline fits in one record: 1 + 8 * 3
    // = 25 points. Points 3, 6, 9 and so on are the segment ends, alternating between the end of a
    // side and the end of a corner.
    ASSERT_EQ(curve.u32(24), 25u); // start, then four sides and four corners
    const auto point = [&](int i) {
        return TPoint{static_cast<int16_t>(curve.u16(28 + 4 * i)),
                      static_cast<int16_t>(curve.u16(30 + 4 * i))};
    };
    // Corner radii 100 across and 50 down; the Bézier control points of a quarter
    // ellipse lie 0.5523 of a radius from its ends.
    EXPECT_EQ(point(0), (TPoint{100, 0}));
    EXPECT_EQ(point(3), (TPoint{900, 0}));
    // The control points of the top right corner: 900 + 0.5523 * 100 = 955.2 gives x = 955, and 50
    // - 0.5523 * 50 = 22.4 gives y = 22.
    EXPECT_EQ(point(4), (TPoint{955, 0}));
    EXPECT_EQ(point(5), (TPoint{1000, 22}));
    EXPECT_EQ(point(6), (TPoint{1000, 50}));
    EXPECT_EQ(point(9), (TPoint{1000, 550}));
    EXPECT_EQ(point(12), (TPoint{900, 600}));
    EXPECT_EQ(point(18), (TPoint{0, 550}));
    EXPECT_EQ(point(24), point(0));
}

// A clipping rectangle is recorded in logical units and honoured on playback until
// the context is restored.
TEST(EmfRecorder, ClipRectangleHoldsUntilRestored)
{
    const TEnhMetaFile mf = Record(
        [](HDC dc) {
            SaveDC(dc);
            SetViewportOrgEx(dc, 20, 10);
            EXPECT_EQ(IntersectClipRect(dc, 0, 0, 100, 50), SIMPLEREGION);
            // Reaches beyond the clip on all four sides, so every edge of the ink seen on playback
            // is made by the clip. The second fill lies wholly outside the clip and can appear
            // only if the restore lifted it.
            dc->fillRect(Rect(-20, -10, 300, 200), LogBrush{BS_SOLID, clBlack, 0});
            RestoreDC(dc, -1);
            dc->fillRect(Rect(200, 100, 250, 150), LogBrush{BS_SOLID, clBlack, 0});
        },
        DeviceCaps{30, 20, 300, 200, 254, 254}, TRect{0, 0, 3000, 2000});
    EXPECT_TRUE(EmfIsSound(mf));
    const auto clips = RecordsOf(mf, EMR_INTERSECTCLIPRECT);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].rect(8), (TRect{0, 0, 100, 50}));

    // Device, frame and image agree at 300 x 200, so logical units can be read off as pixels. The
    // viewport origin moves the clip to 20, 10 with size 100 x 50. The page is cut at x = 190 to
    // measure each fill alone, which puts the second at 200 - 190 = 10.
    const QImage page = PlayOnWhite(mf, QSize(300, 200), QRect(0, 0, 300, 200), 96);
    EXPECT_EQ(InkBox(page.copy(0, 0, 190, 200)), QRect(20, 10, 100, 50));
    EXPECT_EQ(InkBox(page.copy(190, 0, 110, 200)), QRect(10, 100, 50, 50));
}

TEST(EmfRecorder, PolygonPointsIn16BitsOnlyWhenTheyFit)
{
    const TEnhMetaFile mf = Record([](HDC dc) {
        // The first polygon uses both ends of the 16-bit range, which must still take the short
        // form. In the second, 40000 and -70000 do not fit, so all its points are stored in 32
        // bits, 8 bytes each, with the third at 28 + 16.
        dc->polygon({{0, 0}, {-32768, 100}, {32767, 5}});
        dc->polygon({{0, 0}, {40000, 100}, {5, -70000}});
    });
    EXPECT_TRUE(EmfIsSound(mf));
    const auto small = RecordsOf(mf, EMR_POLYGON16);
    const auto large = RecordsOf(mf, EMR_POLYGON);
    ASSERT_EQ(small.size(), 1u);
    ASSERT_EQ(large.size(), 1u);
    EXPECT_EQ(static_cast<int16_t>(small[0].u16(32)), -32768);
    EXPECT_EQ(large[0].point(28 + 16), (TPoint{5, -70000}));
    EXPECT_EQ(large[0].rect(8), (TRect{0, -70000, 40000, 100}));
}

// One pixel of each kind that blending treats differently: opaque, fully transparent and half
// transparent. All four differ, so swapped rows or columns show up. The colours are not
// premultiplied.
QImage TwoByTwoWithAlpha()
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));
    image.setPixel(0, 1, qRgba(255, 0, 0, 128));
    image.setPixel(1, 1, qRgba(0, 255, 0, 255));
    return image;
}

TEST(EmfRecorder, TransparentImageAsAlphaBlendWithPremultipliedPixels)
{
    const TEnhMetaFile mf = Record([](HDC dc) {
        dc->stretchImage({100, 200, 300, 500}, TwoByTwoWithAlpha());
    });
    EXPECT_TRUE(EmfIsSound(mf));
    const auto blends = RecordsOf(mf, EMR_ALPHABLEND);
    ASSERT_EQ(blends.size(), 1u);
    const EmfRecordInfo& rec = blends[0];
    EXPECT_EQ(rec.rect(24), (TRect{100, 200, 200, 300})); // x, y, cx, cy
    EXPECT_EQ(rec.u32(40), 0x01FF0000u);                  // AC_SRC_OVER, 0, 255, AC_SRC_ALPHA
    EXPECT_EQ(rec.point(100), (TPoint{2, 2}));            // source size
    // Offsets to the bitmap header and its bits are stored in the record and count from the
    // record's start. Reading them from there keeps the checks valid wherever the recorder places
    // the two blocks.
    const uint32_t info = rec.u32(84);
    EXPECT_EQ(rec.i32(info + 4), 2);
    EXPECT_EQ(rec.i32(info + 8), 2); // bottom-up
    EXPECT_EQ(rec.u16(info + 14), 32);
    const uint32_t bits = rec.u32(92);
    EXPECT_EQ(rec.u32(96), 16u);
    // Bottom row first, BGRA, premultiplied: half-transparent red, opaque green.
    const std::vector<uint8_t> expected = {0, 0, 128, 128, 0, 255, 0, 255,
                                           0, 0, 255, 255, 0, 0,   0, 0};
    EXPECT_EQ(std::vector<uint8_t>(rec.bytes.begin() + bits, rec.bytes.begin() + bits + 16),
              expected);

    // Then the same picture as a PNG in a MASKBLT without a mask, for readers that
    // skip ALPHABLEND; the PNG reader gets back every pixel, alpha included.
    const auto types = EmfRecordTypes(mf);
    // The copy must come directly after the blend it stands in for. Up to the bits size at 96 its
    // fields lie at the same offsets, so destination, header and bits are read the same way.
    ASSERT_EQ(IndexOf(types, EMR_MASKBLT), IndexOf(types, EMR_ALPHABLEND) + 1);
    const EmfRecordInfo png = RecordsOf(mf, EMR_MASKBLT).front();
    EXPECT_EQ(png.rect(24), (TRect{100, 200, 200, 300}));
    EXPECT_EQ(png.u32(40), SRCCOPY);
    const uint32_t pngInfo = png.u32(84);
    EXPECT_EQ(png.u32(pngInfo + 16), BI_PNG);
    EXPECT_EQ(png.u32(112), 0u); // no mask
    const QImage decoded =
        QImage::fromData(png.bytes.data() + png.u32(92), static_cast<int>(png.u32(96)), "PNG")
            .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(decoded, TwoByTwoWithAlpha().convertToFormat(QImage::Format_ARGB32));
}

// Pages played at once into a PDF or a PNG leave out the PNG copy of a picture,
// which only other programs read; a recording saved by name always keeps it, and
// the picture plays the same either way.
TEST(EmfRecorder, PlaybackOnlyRecordingsLeaveOutThePngCopy)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string saved = (folder.path() + "/saved.emf").toStdString();
    const auto draw = [](HDC dc) { dc->stretchImage({100, 200, 300, 500}, TwoByTwoWithAlpha()); };
    const DeviceCaps caps = DeviceCaps::A4At1200Dpi();
    // Both scopes must outlive CloseEnhMetaFile, and both end when this lambda returns, so the
    // playback below runs with neither open. With nestedOff the inner scope is inactive while the
    // outer one is active, and the outer one must still win.
    const auto recordIn = [&](bool playbackOnly, bool nestedOff, const std::string& fileName) {
        const PlaybackOnlyRecordings outer(playbackOnly);
        const PlaybackOnlyRecordings inner(!nestedOff && playbackOnly);
        auto recorder = CreateEnhMetaFile(&caps, fileName, kA4Frame);
        draw(recorder.get());
        return CloseEnhMetaFile(*recorder);
    };
    const struct
    {
        const char* name;
        bool playbackOnly;
        bool nestedOff; // a scope inside that is not active changes nothing
        std::string fileName;
        bool pngCopy;
    } cases[] = {
        {"no scope", false, false, "", true},
        {"playback only", true, false, "", false},
        {"playback only, an inactive scope inside", true, true, "", false},
        {"saved by name", true, false, saved, true},
    };
    const auto played = [](const TEnhMetaFile& mf) {
        return PlayOnWhite(mf, {2100, 2970}, {0, 0, 2100, 2970}, 254);
    };
    // The reference comes from an ordinary recording, which contains both the blend and the PNG
    // copy. Equal images for every case mean that the player does not draw the picture a second
    // time when the copy is present.
    const QImage expected = played(Record(draw));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TEnhMetaFile mf = recordIn(c.playbackOnly, c.nestedOff, c.fileName);
        EXPECT_TRUE(EmfIsSound(mf));
        EXPECT_EQ(RecordsOf(mf, EMR_ALPHABLEND).size(), 1u);
        EXPECT_EQ(RecordsOf(mf, EMR_MASKBLT).size(), c.pngCopy ? 1u : 0u);
        EXPECT_EQ(played(mf), expected);
    }
    EXPECT_FALSE(PlaybackOnlyRecordings::Active()) << "a scope outlived its end";
}

// A picture under a card's mapping is written in reference pixels from an identity
// mapping (libemf2svg sizes bitmap records wrongly under shifted origins), and the
// mapping is set again record by record afterwards.
TEST(EmfRecorder, PicturesAreWrittenInReferencePixels)
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::gray);
    const TEnhMetaFile mf = Record([&](HDC dc) {
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 9100, 5500);
        SetViewportExtEx(dc, 4299, 2598);
        SetViewportOrgEx(dc, 661, 519);
        OffsetWindowOrgEx(dc, -6300, -100);
        dc->stretchImage({77, 0, 2673, 1800}, image);
        dc->rectangle({0, 0, 100, 100});
    });
    EXPECT_TRUE(EmfIsSound(mf));
    const auto types = EmfRecordTypes(mf);
    const size_t picture = IndexOf(types, EMR_STRETCHDIBITS);
    ASSERT_LT(picture, types.size());
    const auto records = EmfRecords(mf);
    const auto pointOf = [&](size_t i) { return records[i].point(8); };
    // Four mapping records come just before the picture: window and viewport extents, then the two
    // origins. The caller made five mapping calls before drawing, so stepping back four cannot
    // pass the start of the list.
    EXPECT_EQ(std::vector<uint32_t>(types.begin() + picture - 4, types.begin() + picture),
              (std::vector<uint32_t>{EMR_SETWINDOWEXTEX, EMR_SETVIEWPORTEXTEX, EMR_SETWINDOWORGEX,
                                     EMR_SETVIEWPORTORGEX}));
    EXPECT_EQ(pointOf(picture - 4), (TPoint{1, 1}));
    EXPECT_EQ(pointOf(picture - 1), (TPoint{0, 0}));
    // x: (77 + 6300) * 4299 / 9100 + 661 = 3673.6 to (2673 + 6300) * ... = 4900.0;
    // y: 100 * 2598 / 5500 + 519 = 566.2 to 1900 * 2598 / 5500 + 519 = 1416.5
    const EmfRecordInfo& rec = records[picture];
    // The left and top edges 3673.6 and 566.2 round to 3674 and 566. The right edge is 4900 and
    // the bottom, 1416.49 before rounding, becomes 1416, so the stored size is 4900 - 3674 = 1226
    // by 1416 - 566 = 850.
    EXPECT_EQ(rec.point(24), (TPoint{3674, 566}));
    EXPECT_EQ(rec.point(72), (TPoint{1226, 850}));
    EXPECT_EQ(std::vector<uint32_t>(types.begin() + picture + 1, types.begin() + picture + 5),
              (std::vector<uint32_t>{EMR_SETWINDOWEXTEX, EMR_SETVIEWPORTEXTEX, EMR_SETWINDOWORGEX,
                                     EMR_SETVIEWPORTORGEX}));
    EXPECT_EQ(pointOf(picture + 1), (TPoint{9100, 5500}));
    EXPECT_EQ(pointOf(picture + 2), (TPoint{4299, 2598}));
    // The origin comes back as the absolute value that the caller's offset had reached, since the
    // format can store nothing else.
    EXPECT_EQ(pointOf(picture + 3), (TPoint{-6300, -100}));
    EXPECT_EQ(pointOf(picture + 4), (TPoint{661, 519}));
}

// 24 bits, rows bottom-up and blue first, each padded to four bytes with zeros
// whatever the picture keeps in its own row padding.
TEST(EmfRecorder, OpaqueImageAsStretchDIBits)
{
    const auto twoRows = [](QImage image) {
        for (int x = 0; x < 3; ++x) {
            image.setPixel(x, 0, qRgb(10, 20, 30));
            image.setPixel(x, 1, qRgb(40, 50, 60));
        }
        return image;
    };
    QImage paddedWithOnes(3, 2, QImage::Format_BGR888);
    // Fills the whole buffer, including the 3 unused bytes that bring each 9-byte row to 12.
    // setPixel then overwrites the pixels alone, so copying rows as they stand would carry 0xFF
    // into the record where zeros are expected.
    std::fill_n(paddedWithOnes.bits(), paddedWithOnes.sizeInBytes(), 0xFF);
    // The first image has an alpha channel, but every pixel set through qRgb is opaque. It must
    // still be written without a blend, so the choice depends on the pixels and not on the format.
    const QImage images[] = {twoRows(QImage(3, 2, QImage::Format_ARGB32)),
                             twoRows(QImage(3, 2, QImage::Format_RGB32)), twoRows(paddedWithOnes)};
    const std::vector<uint8_t> expected = {60, 50, 40, 60, 50, 40, 60, 50, 40, 0, 0, 0,
                                           30, 20, 10, 30, 20, 10, 30, 20, 10, 0, 0, 0};
    for (const QImage& image : images) {
        SCOPED_TRACE(image.format());
        const TEnhMetaFile mf = Record([&](HDC dc) { dc->stretchImage({0, 0, 30, 10}, image); });
        EXPECT_TRUE(EmfIsSound(mf));
        EXPECT_EQ(EmfCount(mf, EMR_ALPHABLEND), 0u);
        const auto dibs = RecordsOf(mf, EMR_STRETCHDIBITS);
        ASSERT_EQ(dibs.size(), 1u);
        const EmfRecordInfo& rec = dibs[0];
        EXPECT_EQ(rec.u32(68), SRCCOPY);
        EXPECT_EQ(rec.point(72), (TPoint{30, 10}));
        EXPECT_EQ(rec.point(40), (TPoint{3, 2}));
        EXPECT_EQ(rec.u16(rec.u32(48) + 14), 24);
        ASSERT_EQ(rec.u32(60), expected.size()); // two rows of 9 bytes padded to 12
        const uint32_t bits = rec.u32(56);
        EXPECT_EQ(std::vector<uint8_t>(rec.bytes.begin() + bits,
                                       rec.bytes.begin() + bits + expected.size()),
                  expected);
    }
}

// Pictures are stored at no more pixels than they cover on the reference device.
TEST(EmfRecorder, ImagesFinerThanTheDeviceAreReduced)
{
    const struct
    {
        QSize image;
        TRect dest;
        TPoint stored;
    } cases[] = {
        {{400, 300}, {0, 0, 100, 50}, {100, 50}},
        {{400, 30}, {0, 0, 100, 50}, {400, 30}},
        {{400, 300}, {0, 0, 1000, 500}, {400, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image.width());
        QImage image(c.image, QImage::Format_RGB32);
        image.fill(Qt::gray);
        const TEnhMetaFile mf = Record([&](HDC dc) { dc->stretchImage(c.dest, image); });
        const auto dibs = RecordsOf(mf, EMR_STRETCHDIBITS);
        ASSERT_EQ(dibs.size(), 1u);
        EXPECT_EQ(dibs[0].point(40), c.stored);
        EXPECT_EQ(dibs[0].point(72), (TPoint{c.dest.Width(), c.dest.Height()}));
    }
}

TEST(EmfRecorder, DrawingAfterCloseRaises)
{
    // A null device stands for A4 at 1200 dpi. The recorder object outlives its closing: drawing
    // on it then throws, while closing it again is allowed and yields the same bytes as the first
    // time.
    auto recorder = CreateEnhMetaFile(nullptr, "", kA4Frame);
    const TEnhMetaFile mf = CloseEnhMetaFile(*recorder);
    EXPECT_EQ(mf.referenceDevice(), DeviceCaps::A4At1200Dpi());
    EXPECT_THROW(recorder->rectangle({0, 0, 1, 1}), PlatformError);
    EXPECT_EQ(BytesOf(CloseEnhMetaFile(*recorder)), BytesOf(mf));
}

} // namespace

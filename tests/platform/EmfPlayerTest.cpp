/*
 * Checks that drawing recorded as a metafile plays back as it was drawn, and that damaged records
 * are refused without upsetting the painter. Record runs a drawing function and returns the
 * metafile. ReplayEnhMetaFile sends it to a LoggingDevice, where calls and state can be compared,
 * while PlayEnhMetaFile fits it into a rectangle on a PainterDevice, where pixels can be sampled.
 * The damage tests edit a copy of a good recording's bytes at record offsets before playing it.
 */
#include "EmfTestUtil.h"

#include "platform/Canvas.h"
#include "platform/EmfPlayer.h"
#include "platform/PainterDevice.h"
#include "support/LoggingDevice.h"
#include "support/PageImages.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>

using namespace emf;
using namespace emftest;

namespace {

// Draws with every call the recorder writes, each object given in full so that a
// reader has nothing to fill in.
void DrawMixture(HDC dc)
{
    TCanvas canvas(dc);
    // 4299 / 9100 and 2598 / 5500 are both about 0.472 pixels a unit, which makes a unit 0.01 mm
    // at 1200 dpi.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 9100, 5500);
    SetViewportExtEx(dc, 4299, 2598);
    SetViewportOrgEx(dc, 661, 520);
    canvas.Pen.Width = 30;
    canvas.Pen.Color = clRed;
    canvas.Brush.Color = 0x336699;
    canvas.Rectangle(100, 100, 2000, 1500);
    // The save and restore bracket the shifted origin, so the figures after them are placed from
    // the old one again and the replay has to follow both changes.
    SaveDC(dc);
    OffsetWindowOrgEx(dc, -3000, -200);
    canvas.Pen.Style = psDashDot;
    canvas.Brush.Style = bsFDiagonal;
    canvas.RoundRect(0, 0, 1500, 1000, 300, 200);
    canvas.Ellipse(100, 100, 1400, 900);
    RestoreDC(dc, -1);
    canvas.Pen.Style = psClear;
    canvas.Brush.Style = bsSolid;
    canvas.Polygon({{5000, 100}, {6000, 1500}, {4000, 1500}});
    // A square with a square hole, and a triangle: in 16 bits, then beyond them.
    const std::vector<TPoint> figures = {{100, 1600},  {900, 1600},  {900, 2400}, {100, 2400},
                                         {300, 1800},  {300, 2200},  {700, 2200}, {700, 1800},
                                         {1000, 1600}, {1500, 2400}, {1000, 2400}};
    // The counts split the eleven points in order: four for the square, four for its hole, three
    // for the triangle. The hole runs the other way round from its square.
    canvas.PolyPolygon(figures, {4, 4, 3});
    std::vector<TPoint> far = figures;
    // 70000 is past 32767, the largest 16-bit coordinate, so this one point forces the wider form
    // of the record.
    far.front().X = 70000;
    canvas.PolyPolygon(far, {4, 4, 3});
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = clBlack;
    canvas.PolyBezier({{7000, 100}, {8000, 100}, {8500, 1000}, {7500, 1500}});
    canvas.MoveTo(100, 3000);
    // The mode changes for one line and goes back, so a replay that missed either switch would
    // show a wrong rop2 from there on.
    canvas.Pen.Mode = pmNotXor;
    canvas.LineTo(9000, 3100);
    canvas.Pen.Mode = pmCopy;
    canvas.Font.Name = "Arial";
    canvas.Font.SetHeight(-400);
    canvas.Font.Color = clBlue;
    canvas.Font.Style = fsUnderline;
    TTextStyle style;
    style.Alignment = taCenter;
    style.Layout = tlCenter;
    style.Opaque = true;
    canvas.Brush.Color = clYellow;
    canvas.TextRect({0, 3500, 9100, 4500}, 0, 3500, "Text 文字\nsecond line", style);
    QImage image(4, 3, QImage::Format_ARGB32);
    // An alpha of 100 makes the picture translucent, which takes a blending record instead of a
    // plain bitmap copy.
    image.fill(qRgba(0, 0, 255, 100));
    dc->stretchImage({100, 4600, 900, 5400}, image);
}

// The effective look of a pen or brush: a null one has no colour or width.
LogPen Effective(LogPen pen)
{
    return pen.style == PS_NULL ? LogPen{PS_NULL, 0, clBlack} : pen;
}
// Fields that a style ignores get fixed values, so two brushes that paint alike compare equal: a
// null one loses colour and hatch, a solid one its hatch. A hatched brush is compared as it
// stands.
LogBrush Effective(LogBrush brush)
{
    if (brush.style == BS_NULL)
        return LogBrush{BS_NULL, clWhite, 0};
    if (brush.style == BS_SOLID)
        brush.hatch = 0;
    return brush;
}

// Where a call's points land on the device.
std::vector<TPoint> DevicePoints(const LoggingDevice::Call& call)
{
    // A fresh device takes over the mapping the call was made under. The mode has to be set before
    // the extents, because the fixed modes ignore extents and those of an anisotropic call would
    // be lost.
    LoggingDevice probe;
    probe.setMapMode(call.state.mapMode);
    probe.setWindowExt(call.state.windowExt.X, call.state.windowExt.Y);
    probe.setViewportExt(call.state.viewportExt.X, call.state.viewportExt.Y);
    probe.setWindowOrg(call.state.windowOrg.X, call.state.windowOrg.Y);
    probe.setViewportOrg(call.state.viewportOrg.X, call.state.viewportOrg.Y);
    std::vector<TPoint> points;
    for (TPoint p : call.points)
        points.push_back(probe.LPtoDP(p));
    return points;
}

TEST(EmfPlayer, ReplaysTheCallsThatWereRecorded)
{
    // The same function draws straight to a log and through a recording, so a difference between
    // the two logs comes from recording or replaying.
    LoggingDevice direct;
    DrawMixture(&direct);
    const TEnhMetaFile mf = Record(DrawMixture);
    EXPECT_TRUE(EmfIsSound(mf));
    LoggingDevice replayed;
    ReplayEnhMetaFile(replayed, mf);

    // The loop indexes both logs by the same number, so a difference in length has to end the test
    // here.
    ASSERT_EQ(replayed.calls.size(), direct.calls.size());
    for (size_t i = 0; i < direct.calls.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i) + " " + direct.calls[i].op);
        const auto& want = direct.calls[i];
        const auto& got = replayed.calls[i];
        if (want.op == "roundRect") {
            // Written as a path that every reader draws alike, spanning the same box.
            EXPECT_EQ(got.op, "bezierPath");
            // The box starts inside out, with each side at the far extreme, so the first point
            // sets all four sides and later ones can only widen it.
            TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
            for (const TPoint& p : got.points)
                box = TRect{std::min(box.Left, p.X), std::min(box.Top, p.Y),
                            std::max(box.Right, p.X), std::max(box.Bottom, p.Y)};
            EXPECT_EQ(box, (TRect{want.points[0].X, want.points[0].Y, want.points[1].X,
                                  want.points[1].Y}));
            continue;
        }
        EXPECT_EQ(got.op, want.op);
        // The mapping around a picture may differ between the logs, so its corners are compared in
        // device pixels and the state checks below are passed over.
        if (want.op == "image") {
            // Pictures are recorded in reference pixels, in the same place.
            EXPECT_EQ(DevicePoints(got), DevicePoints(want));
            EXPECT_EQ(got.imageSize, want.imageSize);
            continue;
        }
        EXPECT_EQ(got.points, want.points);
        EXPECT_EQ(got.corner, want.corner);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.dx, want.dx);
        EXPECT_EQ(got.options, want.options);
        EXPECT_EQ(got.rect, want.rect);
        EXPECT_EQ(got.imageSize, want.imageSize);
        EXPECT_EQ(got.from, want.from);
        EXPECT_EQ(got.counts, want.counts);
        const DcState& a = want.state;
        const DcState& b = got.state;
        EXPECT_EQ(b.mapMode, a.mapMode);
        EXPECT_EQ(b.windowOrg, a.windowOrg);
        EXPECT_EQ(b.windowExt, a.windowExt);
        EXPECT_EQ(b.viewportOrg, a.viewportOrg);
        EXPECT_EQ(b.viewportExt, a.viewportExt);
        EXPECT_EQ(b.rop2, a.rop2);
        // A call is held to the attributes that affect it: font, colours and alignment for text;
        // pen, brush and fill mode for figures.
        if (want.op == "text") {
            EXPECT_EQ(b.font, a.font);
            EXPECT_EQ(b.textColor, a.textColor);
            EXPECT_EQ(b.bkMode, a.bkMode);
            EXPECT_EQ(b.bkColor, a.bkColor);
            EXPECT_EQ(b.textAlign, a.textAlign);
        } else if (want.op != "image") {
            EXPECT_EQ(Effective(b.pen), Effective(a.pen));
            EXPECT_EQ(Effective(b.brush), Effective(a.brush));
            EXPECT_EQ(b.polyFillMode, a.polyFillMode);
        }
    }
}

TEST(EmfPlayer, PlaysOnlyOnPainterDevices)
{
    const TEnhMetaFile mf = Record(DrawMixture);
    LoggingDevice logging;
    // The refusal is a false result, not an exception, and comes before any call reaches the
    // device. A log has to be filled through ReplayEnhMetaFile instead.
    EXPECT_FALSE(PlayEnhMetaFile(&logging, mf, {0, 0, 100, 100}));
    EXPECT_TRUE(logging.calls.empty());
}

// The frame goes onto rect given in the target's logical units; the target keeps its
// own state, and the painter its own.
TEST(EmfPlayer, StretchesTheFrameOntoTheRectangle)
{
    const TEnhMetaFile mf = Record([](HDC dc) {
        SetMapMode(dc, MM_HIMETRIC);
        // 10500 x 14850 hundredths of a millimetre is half of A4 each way; y is negative because
        // it grows upwards in this mode.
        dc->fillRect({0, 0, 10500, -14850}, LogBrush{BS_SOLID, clRed, 0}); // top-left quarter
    });
    QImage image(300, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // This pen, and the blue one selected on the target below, are there to be found unchanged
    // after playback.
    painter.setPen(QPen(Qt::green, 3));
    PainterDevice target(painter, DeviceCapsOf(image));
    SetMapMode(&target, MM_ANISOTROPIC);
    SetWindowExtEx(&target, 1000, 1000);
    SetViewportExtEx(&target, 200, 300);
    SetWindowOrgEx(&target, -100, -100); // logical (0, 0) at pixel (20, 30)
    target.selectPen(LogPen{PS_DASH, 5, clBlue});
    const DcState before = target.state();

    ASSERT_TRUE(PlayEnhMetaFile(&target, mf, {0, 0, 1000, 1000})); // pixels (20, 30)-(220, 330)
    // Playback needs a mapping and pens of its own, so it has to put back both layers of state:
    // the target's and the painter's. The painter is asked before end(), after which it has no pen
    // to report.
    EXPECT_EQ(target.state().mapMode, before.mapMode);
    EXPECT_EQ(target.state().windowOrg, before.windowOrg);
    EXPECT_EQ(target.state().pen, before.pen);
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    EXPECT_EQ(painter.pen().width(), 3);
    painter.end();

    const QColor red(Qt::red);
    // The red quarter covers pixels (20, 30) to (120, 180), half of 200 by 300. The samples keep a
    // pixel or two away from its edges, where rounding may decide the colour.
    for (const QPoint p : {QPoint(21, 31), QPoint(70, 100), QPoint(118, 178)})
        EXPECT_EQ(image.pixelColor(p), red) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(19, 100), QPoint(70, 29), QPoint(122, 100), QPoint(70, 182)})
        EXPECT_EQ(image.pixelColor(p).alpha(), 0) << p.x() << "," << p.y();
}

TEST(EmfPlayer, DamagedRecordsRaiseAndUnknownOnesAreSkipped)
{
    // Holds one drawing call for each record type damaged below. The picture comes after both
    // polygon calls, so it is reached only if playback gets past them.
    const TEnhMetaFile good = Record([](HDC dc) {
        dc->polygon({{0, 0}, {10, 0}, {0, 10}});
        dc->polyPolygon({{0, 0}, {10, 0}, {0, 10}, {20, 0}, {30, 0}, {20, 10}}, {3, 3});
        dc->extTextOut(0, 0, 0, nullptr, u"abc", {1, 2, 3});
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(qRgba(1, 2, 3, 4));
        dc->stretchImage({0, 0, 5, 5}, image);
        dc->setBkMode(TRANSPARENT);
    });
    // at(0) throws if the recording lacks the type, so a case cannot quietly damage some other
    // record.
    const auto offsetOf = [&](uint32_t type) { return RecordsOf(good, type).at(0).offset; };
    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        // False means that playback carries on and still draws the picture.
        bool raises;
    };
    // Offsets count from the start of a record, where the type takes four bytes and the size the
    // next four. In the polygon records the bounds fill bytes 8 to 23, so the first count is at
    // 24; for several polygons the total follows at 28 and the count of each from 32. Setting the
    // first of these from 3 to 2 uses five of the six points, which still lie within the record
    // and are accepted.
    const std::vector<Case> cases = {
        {"record size past the end",
         [&](auto& b) { WriteU32(b.data() + offsetOf(EMR_POLYGON16) + 4, 1u << 30); }, true},
        {"record size not a multiple of 4",
         [&](auto& b) { WriteU32(b.data() + offsetOf(EMR_POLYGON16) + 4, 13); }, true},
        {"file shorter than the header says", [](auto& b) { b.resize(b.size() - 4); }, true},
        {"more points than the record holds",
         [&](auto& b) { WriteU32(b.data() + offsetOf(EMR_POLYGON16) + 24, 1000); }, true},
        {"more polygons than the record holds",
         [&](auto& b) { WriteU32(b.data() + offsetOf(EMR_POLYPOLYGON16) + 24, 1000); }, true},
        {"more points in all than the record holds",
         [&](auto& b) { WriteU32(b.data() + offsetOf(EMR_POLYPOLYGON16) + 28, 1000); }, true},
        {"a polygon of more points than the record holds",
         [&](auto& b) { WriteU32(b.data() + offsetOf(EMR_POLYPOLYGON16) + 32, 0xFFFFFFFF); }, true},
        {"polygon counts that do not add up",
         [&](auto& b) { WriteU32(b.data() + offsetOf(EMR_POLYPOLYGON16) + 32, 2); }, false},
        {"more characters than the record holds",
         [&](auto& b) { WriteU32(b.data() + offsetOf(EMR_EXTTEXTOUTW) + 44, 0x7FFFFFFF); }, true},
        {"bitmap bits cut short",
         [&](auto& b) { WriteU32(b.data() + offsetOf(EMR_ALPHABLEND) + 96, 8); }, true},
        {"bitmap of another format no reader knows",
         [&](auto& b) {
             // The bitmap header follows the fixed part of the record, and its compression field
             // is 16 bytes in.
             const size_t info = offsetOf(EMR_ALPHABLEND) + kAlphaBlendFixedSize;
             WriteU32(b.data() + info + 16, 77); // compression
         },
         true},
        {"not a metafile", [](auto& b) { WriteU32(b.data() + header::kSignature, 0); }, true},
        {"unknown record type", [&](auto& b) { WriteU32(b.data() + offsetOf(EMR_SETBKMODE), 999); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an undamaged copy, so the cases don't add up.
        std::vector<uint8_t> bytes = BytesOf(good);
        c.damage(bytes);
        LoggingDevice dc;
        if (c.raises) {
            EXPECT_THROW(ReplayEnhMetaFile(dc, TEnhMetaFile(bytes)), PlatformError);
        } else {
            EXPECT_NO_THROW(ReplayEnhMetaFile(dc, TEnhMetaFile(bytes)));
            EXPECT_EQ(dc.callsOf("image").size(), 1u);
        }
    }
}

TEST(EmfPlayer, PainterStaysUsableAfterADamagedPlayback)
{
    std::vector<uint8_t> bytes = BytesOf(Record([](HDC dc) {
        dc->polygon({{0, 0}, {10, 0}, {0, 10}});
    }));
    // The count now claims 1000 points where the record holds three, so playback fails after it
    // has begun.
    WriteU32(bytes.data() + RecordsOf(TEnhMetaFile(bytes), EMR_POLYGON16).at(0).offset + 24, 1000);
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // Half opacity is not a painter's default, so the check below tells a restored state from one
    // that was merely reset.
    painter.setOpacity(0.5);
    PainterDevice target(painter, DeviceCapsOf(image));
    // The exception leaves in the middle of playback, so the painter's state has to be restored on
    // that way out as well.
    EXPECT_THROW(PlayEnhMetaFile(&target, TEnhMetaFile(bytes), {0, 0, 10, 10}), PlatformError);
    EXPECT_EQ(painter.opacity(), 0.5);
    EXPECT_TRUE(painter.transform().isIdentity());
}

} // namespace

namespace {

// Two squares, one inside the other and turning the same way, as one path: the
// outer with lines, the inner with straight Bézier segments, both closed.
PathData NestedSquares()
{
    // Points and types run in parallel, one type for each point. A figure starts with a move and
    // ends at the point that carries the close flag, which draws the side back to its start.
    PathData path;
    const auto add = [&](TPoint p, uint8_t type) {
        path.points.push_back(p);
        path.types.push_back(type);
    };
    add({1000, 1000}, PT_MOVETO);
    add({3000, 1000}, PT_LINETO);
    add({3000, 3000}, PT_LINETO);
    add({1000, 3000}, PT_LINETO | PT_CLOSEFIGURE);
    add({1500, 1500}, PT_MOVETO);
    // A Bézier segment takes two control points and an end point. With all three on the corner the
    // curve is a straight line, so three corners give nine points and closing adds the fourth
    // side.
    for (TPoint corner : {TPoint{2500, 1500}, TPoint{2500, 2500}, TPoint{1500, 2500}})
        for (int i = 0; i < 3; ++i)
            add(corner, PT_BEZIERTO);
    path.types.back() |= PT_CLOSEFIGURE;
    return path;
}

// A fill mode and whether the inner square stays white under it. A ray from the centre crosses two
// edges: an even number, so ALTERNATE leaves a hole. Both squares turn the same way, so their
// windings add up to two, not zero, and WINDING fills it.
struct FillModeCase
{
    int mode;
    bool holeShows;
};

class EmfFillPath : public testing::TestWithParam<FillModeCase>
{
};

// The figures are recorded as one path and played back as one area, so the fill
// mode decides whether the inner square is a hole.
TEST_P(EmfFillPath, FiguresAreFilledAsOneAreaUnderTheFillMode)
{
    const TEnhMetaFile metafile = emftest::Record([](HDC dc) {
        dc->selectBrush(LogBrush{BS_SOLID, clBlack, 0});
        dc->setPolyFillMode(GetParam().mode);
        dc->fillPath(NestedSquares());
    });
    EXPECT_TRUE(CheckEmf(metafile).empty());
    const std::vector<uint32_t> types = EmfRecordTypes(metafile);
    const size_t begin = emftest::IndexOf(types, emf::EMR_BEGINPATH);
    // Nine records in a row, compared exactly, show that nothing comes between the figures. One
    // path ending for each square would fill them separately and lose the hole.
    const std::vector<uint32_t> path(types.begin() + begin, types.begin() + begin + 9);
    EXPECT_EQ(path, (std::vector<uint32_t>{
                        emf::EMR_BEGINPATH, emf::EMR_MOVETOEX, emf::EMR_POLYLINETO16,
                        emf::EMR_CLOSEFIGURE, emf::EMR_MOVETOEX, emf::EMR_POLYBEZIERTO16,
                        emf::EMR_CLOSEFIGURE, emf::EMR_ENDPATH, emf::EMR_FILLPATH}));

    // A4 at 100 dpi: the recording's 1200 dpi pixels twelve to one.
    const QImage page = PlayOnWhite(metafile, QSize(827, 1169), QRect(0, 0, 827, 1169), 100);
    // Takes recording pixels and reads the brightness of the page pixel there, 0 for black and 255
    // for white; x = 1250 falls in column 104. The limits of 64 and 192 leave room for smoothed
    // edges.
    const auto grey = [&](int x, int y) { return page.pixelColor(x / 12, y / 12).value(); };
    // x = 1250 lies between the outer edge at 1000 and the inner one at 1500, and is black under
    // either mode.
    EXPECT_LT(grey(1250, 2000), 64) << "the ring between the squares is filled";
    EXPECT_EQ(grey(2000, 2000) > 192, GetParam().holeShows);
    EXPECT_GT(grey(3500, 2000), 192) << "outside";
}

INSTANTIATE_TEST_SUITE_P(Modes, EmfFillPath,
                         testing::Values(FillModeCase{ALTERNATE, true},
                                         FillModeCase{WINDING, false}),
                         [](const auto& info) {
                             // The name becomes the end of the test's name in place of a number,
                             // so it has to be unique and free of spaces.
                             return std::string(info.param.mode == ALTERNATE ? "Alternate"
                                                                             : "Winding");
                         });

} // namespace

/*
 * Checks the exact figures that TMyCardShape draws for each kind number. Each test sets up a
 * shape, draws it through a canvas onto a LoggingDevice and compares the recorded calls:
 * operation, points, pen, brush and fill mode. The expected numbers are whole units after
 * rounding, so a change in the order of a calculation can shift them by one.
 */
#include "card/CardUnit.h"
#include "support/LoggingDevice.h"

#include <gtest/gtest.h>

namespace {

using Points = std::vector<TPoint>;

std::vector<LoggingDevice::Call> drawShape(int kind, int width, int height, int penWidth = 1)
{
    TMyCardShape shape;
    shape.SetBounds(0, 0, width, height);
    shape.SetShape(kind);
    // The width is in pen steps of 16 units: 1 gives a 16-unit pen and 3 gives 48. The basic kinds
    // inset their outline by about half of that, so this argument moves their points.
    shape.Pen.Width = penWidth;
    LoggingDevice dc;
    TCanvas canvas(&dc);
    shape.Draw(canvas);
    return dc.calls;
}

// The one figure a shape draws.
LoggingDevice::Call drawOne(int kind, int width, int height, int penWidth = 1)
{
    auto calls = drawShape(kind, width, height, penWidth);
    EXPECT_EQ(calls.size(), 1u) << "kind " << kind;
    // EXPECT_EQ does not stop the function, and front() on an empty vector is undefined. An empty
    // call lets the comparisons that follow fail in the ordinary way.
    return calls.empty() ? LoggingDevice::Call{} : calls.front();
}

TEST(ShapeDrawing, FiguresOfTheBasicKinds)
{
    struct Case
    {
        int kind, width, height;
        const char* op;
        Points points;
    };
    // Kinds 1, 3, 5 and 6 use the largest centred square: in 1000 x 600 it runs from 200 to 800,
    // and the inset makes that 208 to 793. The others in the table use the full width. The
    // triangles repeat their first point at the end, the diamonds do not.
    const Case table[] = {
        // outline inset by a = 8 at the top left and b = 7 at the bottom right
        {0, 1000, 600, "rectangle", {{8, 8}, {993, 593}}},
        {1, 1000, 600, "rectangle", {{208, 8}, {793, 593}}},
        {3, 1000, 600, "roundRect", {{208, 8}, {793, 593}}},
        {4, 1000, 600, "ellipse", {{8, 8}, {993, 593}}},
        {5, 1000, 600, "ellipse", {{208, 8}, {793, 593}}},
        {6, 1000, 600, "polygon", {{208, 300}, {500, 8}, {792, 300}, {500, 592}}},
        {7, 1000, 600, "polygon", {{8, 300}, {500, 8}, {992, 300}, {500, 592}}},
        {8, 1000, 600, "polygon", {{499, 8}, {991, 591}, {8, 591}, {499, 8}}},
        {9, 1000, 600, "polygon", {{8, 300}, {991, 8}, {991, 591}, {8, 300}}},
        {10, 1000, 600, "polygon", {{991, 300}, {8, 8}, {8, 591}, {991, 300}}},
        {11, 1000, 600, "polygon", {{499, 591}, {991, 8}, {8, 8}, {499, 591}}},
    };
    for (const Case& c : table) {
        const auto call = drawOne(c.kind, c.width, c.height);
        EXPECT_EQ(call.op, c.op) << "kind " << c.kind;
        EXPECT_EQ(call.points, c.points) << "kind " << c.kind;
    }
    // The corner is a quarter of the outline's 585 units from 8 to 593, rounded down to 146.
    EXPECT_EQ(drawOne(3, 1000, 600).corner, (TPoint{146, 146}));
    EXPECT_EQ(drawOne(2, 1000, 600).corner, (TPoint{146, 146}));
}

TEST(ShapeDrawing, EmptyOutlineGrowsToOneUnit)
{
    // pen width 0: a = b = 0, so a zero-sized item still gets a 1 x 1 rectangle
    EXPECT_EQ(drawOne(0, 0, 0, 0).points, (Points{{0, 0}, {1, 1}}));
    // Only the empty side grows; the width of 500 stays as it is.
    EXPECT_EQ(drawOne(4, 500, 0, 0).points, (Points{{0, 0}, {500, 1}}));
}

TEST(ShapeDrawing, FivePointedStars)
{
    struct Case
    {
        int kind, width, height;
        Points points; // ten points; the polygon closes with the first again
    };
    // The last star is the second turned by half a circle: each point x, y becomes 2000 - x, 1000
    // - y, so 877, 390 turns into 1123, 610. Tips may lie outside the item, hence the negative
    // values.
    const Case table[] = {
        // width-limited: R = 525, centre (500, 500), inner radius 199; the point
        // pokes out above the item
        {12,
         1000,
         1000,
         {{500, -25},
          {383, 339},
          {1, 338},
          {311, 561},
          {191, 925},
          {500, 699},
          {809, 925},
          {689, 561},
          {999, 338},
          {617, 339}}},
        // height-limited: R = 552, centre (1000, 559), inner radius 209
        {12,
         2000,
         1000,
         {{1000, 7},
          {877, 390},
          {475, 388},
          {801, 624},
          {676, 1006},
          {1000, 768},
          {1324, 1006},
          {1199, 624},
          {1525, 388},
          {1123, 390}}},
        // upside down: centre (1000, 441)
        {13,
         2000,
         1000,
         {{1000, 993},
          {1123, 610},
          {1525, 612},
          {1199, 376},
          {1324, -6},
          {1000, 232},
          {676, -6},
          {801, 376},
          {475, 612},
          {877, 610}}},
    };
    for (const Case& c : table) {
        const auto call = drawOne(c.kind, c.width, c.height);
        Points expected = c.points;
        // The drawn polygon has eleven points, the last equal to the first, while the table lists
        // each corner once.
        expected.push_back(expected.front());
        EXPECT_EQ(call.op, "polygon");
        EXPECT_EQ(call.points, expected)
            << "kind " << c.kind << " in " << c.width << "x" << c.height;
    }
}

TEST(ShapeDrawing, FourPointStarIsCentredInItsSquare)
{
    // The tips touch the edges at 0 and 1300, so the pen width does not inset this figure as it
    // does the basic kinds. The inner corners lie 150 units either side of the middle, 650.
    const Points square{{650, 0},    {800, 500}, {1300, 650}, {800, 800},
                        {650, 1300}, {500, 800}, {0, 650},    {500, 500}};
    EXPECT_EQ(drawOne(102, 1300, 1300).points, square);
    Points moved = square;
    // In 2600 x 1300 the square keeps its side of 1300 and starts at (2600 - 1300) / 2 = 650, so
    // only X changes.
    for (TPoint& p : moved)
        p.X += 650;
    EXPECT_EQ(drawOne(102, 2600, 1300).points, moved);
    // the other variants through the shape kind
    EXPECT_EQ(drawOne(103, 1000, 1000).points, (Points{{0, 0},
                                                       {500, 300},
                                                       {1000, 0},
                                                       {700, 500},
                                                       {1000, 1000},
                                                       {500, 700},
                                                       {0, 1000},
                                                       {300, 500}}));
    // Kinds 102 and 104 point at the middles of the sides, 103 and 105 at the corners.
    EXPECT_EQ(drawOne(104, 900, 900).points, (Points{{450, 0},
                                                     {600, 300},
                                                     {900, 450},
                                                     {600, 600},
                                                     {450, 900},
                                                     {300, 600},
                                                     {0, 450},
                                                     {300, 300}}));
    EXPECT_EQ(drawOne(105, 1000, 1000).points, (Points{{0, 0},
                                                       {500, 200},
                                                       {1000, 0},
                                                       {800, 500},
                                                       {1000, 1000},
                                                       {500, 800},
                                                       {0, 1000},
                                                       {200, 500}}));
}

TEST(ShapeDrawing, ThreePointStars)
{
    EXPECT_EQ(drawOne(106, 1500, 1300).points,
              (Points{{750, 0}, {920, 768}, {1500, 1300}, {750, 1063}, {0, 1300}, {579, 768}}));
    // pointing right: the box (187, 0, 1313, 1300)
    const Points right = drawOne(107, 1500, 1300).points;
    // The size is asserted first because the indexes below would otherwise read past the end. Even
    // indexes are the outer tips and odd ones the inner corners.
    ASSERT_EQ(right.size(), 6u);
    // The tips form an equilateral triangle: a base of 1300 gives a depth of about 1126, and
    // centring that in 1500 leaves 187 on the left.
    EXPECT_EQ(right[0], (TPoint{1313, 650}));
    EXPECT_EQ(right[2], (TPoint{187, 1300}));
    EXPECT_EQ(right[4], (TPoint{187, 0}));
    // pointing down in a wide rectangle: full height, centred horizontally
    const Points down = drawOne(108, 3000, 1300).points;
    ASSERT_EQ(down.size(), 6u);
    EXPECT_EQ(down[0], (TPoint{1500, 1300}));
    EXPECT_EQ(down[2], (TPoint{2250, 0}));
    EXPECT_EQ(down[4], (TPoint{750, 0}));
    // pointing left in a tall rectangle: full width, centred vertically
    const Points left = drawOne(109, 1300, 3000).points;
    ASSERT_EQ(left.size(), 6u);
    EXPECT_EQ(left[0], (TPoint{0, 1500}));
    EXPECT_EQ(left[2], (TPoint{1300, 2250}));
    EXPECT_EQ(left[4], (TPoint{1300, 750}));
}

TEST(ShapeDrawing, HeartIsOneFilledBezierFigure)
{
    const auto call = drawOne(110, 1000, 600);
    EXPECT_EQ(call.op, "bezierPath");
    // One start point and three points for each of six curves make 19. The heart sits in the
    // centred square from 200 to 800, mirrors itself about x = 500 and ends where it began.
    EXPECT_EQ(call.points, (Points{{500, 600},
                                   {470, 510},
                                   {200, 345},
                                   {200, 225},
                                   {200, 150},
                                   {215, 0},
                                   {350, 0},
                                   {425, 0},
                                   {476, 75},
                                   {500, 120},
                                   {524, 75},
                                   {575, 0},
                                   {650, 0},
                                   {785, 0},
                                   {800, 150},
                                   {800, 225},
                                   {800, 345},
                                   {530, 510},
                                   {500, 600}}));
    EXPECT_EQ(call.state.polyFillMode, WINDING);
}

TEST(ShapeDrawing, LinesRunThroughTheMiddle)
{
    // The odd height shows the rounding: 301 / 2 is 150. The line runs the full length from 0 to
    // 1000 without an inset for the pen.
    auto call = drawOne(100, 1000, 301);
    EXPECT_EQ(call.op, "lineTo");
    EXPECT_EQ(call.from, (TPoint{0, 150}));
    EXPECT_EQ(call.points, (Points{{1000, 150}}));
    call = drawOne(101, 301, 1000);
    EXPECT_EQ(call.from, (TPoint{150, 0}));
    EXPECT_EQ(call.points, (Points{{150, 1000}}));
}

TEST(ShapeDrawing, PenAndBrushComeFromTheShape)
{
    TMyCardShape shape;
    shape.SetBounds(0, 0, 1000, 1000);
    shape.SetShape(4);
    shape.SetPen(TPen{clRed, psDash, 3, pmCopy});
    shape.SetBrush(TBrush{clYellow, bsSolid});
    LoggingDevice dc;
    TCanvas canvas(&dc);
    // The canvas is shared by the items of a card, so the shape has to set its own brush and not
    // inherit this hatch.
    canvas.Brush.Style = bsCross; // left over from an earlier item
    shape.Draw(canvas);
    ASSERT_EQ(dc.calls.size(), 1u);
    const DcState& state = dc.calls[0].state;
    EXPECT_EQ(state.pen, (LogPen{PS_DASH, 48, clRed}));
    EXPECT_EQ(state.brush.style, BS_SOLID);
    EXPECT_EQ(state.brush.color, clYellow);
    // a = 24, b = 23 for the 48-unit pen
    EXPECT_EQ(dc.calls[0].points, (Points{{24, 24}, {977, 977}}));

    // The style is changed on the member directly, without SetBrush, and the next Draw has to pick
    // it up.
    shape.Brush.Style = bsClear;
    // Cleared so that index 0 below is the second drawing.
    dc.calls.clear();
    shape.Draw(canvas);
    ASSERT_EQ(dc.calls.size(), 1u);
    EXPECT_EQ(dc.calls[0].state.brush.style, BS_NULL);
}

TEST(ShapeDrawing, UnknownKindsDrawNothing)
{
    // 14, 99 and 111 lie just outside the ranges 0 to 13 and 100 to 110 that the tests above draw.
    for (int kind : {14, 99, -1, 111, 1000})
        EXPECT_TRUE(drawShape(kind, 1000, 1000).empty()) << "kind " << kind;
}

TEST(ShapeDrawing, HeartPointMapsTheUnitSquare)
{
    const TRect square = Rect(200, 0, 800, 600);
    // Both coordinates run from -1 to 1 with y pointing down. The middle of 200 to 800 is 200 + (0
    // + 1) / 2 * 600 = 500.
    EXPECT_EQ(HeartPoint(square, -1, -1), (TPoint{200, 0}));
    EXPECT_EQ(HeartPoint(square, 1, 1), (TPoint{800, 600}));
    EXPECT_EQ(HeartPoint(square, 0, 0), (TPoint{500, 300}));
}

} // namespace

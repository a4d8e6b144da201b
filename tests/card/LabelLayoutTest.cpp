/*
 * Checks how a label's caption becomes placed runs of text, first as numbers and then as ink. The
 * layout tests put a label on a card with AddLabel, set its alignment, layout and typesetting, and
 * read the runs that LayOutLabel returns, in card units of 0.01 mm. The first of them instead
 * compares the text calls recorded while the card is painted with those of a plain canvas. The ink
 * tests paint the card into a 300 dpi picture and measure its dark pixels, so they also cover how
 * turned and shifted characters are really drawn. No test shares a card with another.
 */
#include "card/LabelLayout.h"
#include "platform/PainterDevice.h"
#include "support/LoggingDevice.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <numeric>

namespace {

constexpr int kEm = 212; // size 12: a 6-point character is 212 card units high

// Every label gets the same font, since the expected numbers rest on its ideographs being one em
// wide. The typesetting's four values are, in order: vertical, justified, line spacing in percent
// and letter spacing in thousandths of an em. The label comes back by reference so that a test can
// still change it before laying it out or painting.
TMyCardLabel& AddLabel(TMyCard& card, const char* caption, const TRect& bounds,
                       const TLabelTypesetting& typesetting = {})
{
    auto* label = card.Add<TMyCardLabel>();
    label->SetBoundsRect(bounds);
    label->SetCaption(caption);
    label->Font.Name = "IPAGothic";
    label->SetTypesetting(typesetting);
    return *label;
}

int Sum(const std::vector<int>& values)
{
    return std::accumulate(values.begin(), values.end(), 0);
}

// The view is 728 by 440 pixels; the reference device in the next test must use the same size, or
// its recorded points would differ from these.
std::vector<LoggingDevice::Call> TextCalls(const TMyCard& card)
{
    LoggingDevice dc;
    card.PaintView(&dc, 728, 440);
    return dc.callsOf("text");
}

TEST(LabelLayout, LabelWithoutTypesettingDrawsAsTextInItsRectangle)
{
    struct Case
    {
        const char* caption;
        TAlignment alignment;
        TTextLayout layout;
        TRect bounds;
    };
    const Case cases[] = {
        {"New Label", taLeftJustify, tlTop, {100, 200, 1300, 500}},
        {"住所：〒100-0005\r\n東京都千代田区丸の内\n1-1-1", taCenter, tlCenter, {0, 0, 9100, 1500}},
        {"右\n下", taRightJustify, tlBottom, {500, 500, 2000, 3000}},
        {"逆さ\r\nの箱", taCenter, tlCenter, {3000, 3000, 1000, 2000}},
        {"\n空の行\n\n", taLeftJustify, tlBottom, {0, 0, 4000, 4000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        TMyCard card;
        TMyCardLabel& label = AddLabel(card, c.caption, c.bounds);
        label.SetAlignment(c.alignment);
        label.SetLayout(c.layout);

        // The same card drawn the old way: the canvas's text in a rectangle.
        LoggingDevice reference;
        // The mode comes first: in GDI the two extents count only in a scalable mode such as this
        // one.
        SetMapMode(&reference, MM_ANISOTROPIC);
        SetViewportExtEx(&reference, 728, 440);
        SetWindowExtEx(&reference, kDefaultCardWidth, kDefaultCardHeight);
        // Moves the label's corner to the origin: for bounds starting at (100, 200) the window
        // origin (-100, -200) puts logical (0, 0) at (100, 200) on the card, so the text rectangle
        // below can start at 0, 0.
        SetWindowOrgEx(&reference, -label.Left(), -label.Top());
        TCanvas canvas(&reference);
        canvas.Font.Assign(label.DrawingFont());
        TTextStyle style;
        style.Alignment = c.alignment;
        style.Layout = c.layout;
        canvas.TextRect(TRect{0, 0, label.Width(), label.Height()}, 0, 0, c.caption, style);

        // Empty lines draw nothing on any real device.
        auto expected = reference.callsOf("text");
        // Only the reference is filtered. If the label itself drew an empty line, the counts
        // compared below would differ and the test would fail.
        std::erase_if(expected, [](const LoggingDevice::Call& call) { return call.text.empty(); });
        const auto drawn = TextCalls(card);
        ASSERT_EQ(drawn.size(), expected.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].text, expected[i].text);
            EXPECT_EQ(drawn[i].points, expected[i].points);
            EXPECT_EQ(drawn[i].dx, expected[i].dx);
            EXPECT_EQ(drawn[i].rect, expected[i].rect);
            EXPECT_EQ(drawn[i].options, expected[i].options);
        }
    }
}

TEST(LabelLayout, LineSpacingSetsThePitchOfTheLinesInPercentOfTheLineHeight)
{
    TMyCard card;
    TMyCardLabel& label = AddLabel(card, "一\n二\n三", {0, 0, 4000, 3000});
    const std::vector<TTextRun> natural = LayOutLabel(label).Runs;
    // 150 percent: a natural pitch of 212 units, for instance, would become 318. The tolerance of
    // 1 below allows for rounding to whole units.
    label.SetTypesetting({false, false, 150, 0});
    const std::vector<TTextRun> wide = LayOutLabel(label).Runs;
    ASSERT_EQ(natural.size(), 3u);
    ASSERT_EQ(wide.size(), 3u);
    const int pitch = natural[1].Y - natural[0].Y;
    EXPECT_EQ(natural[2].Y - natural[1].Y, pitch);
    EXPECT_GE(pitch, kEm); // a line is at least its characters high
    EXPECT_NEAR(wide[1].Y - wide[0].Y, 1.5 * pitch, 1.0);
    EXPECT_NEAR(wide[2].Y - wide[1].Y, 1.5 * pitch, 1.0);
    // Centred as one block: the middle line stays where it was.
    EXPECT_NEAR(wide[1].Y, natural[1].Y, 1.0);
}

// Where each character of the first line starts, and the line's end.
std::vector<int> CharacterPlaces(const std::vector<TTextRun>& runs, int y)
{
    std::vector<int> places;
    // Stays 0 if no run lies at y, and the result is then the single place 0. The match is exact,
    // so callers pass the Y of a run they already hold.
    int end = 0;
    for (const TTextRun& run : runs) {
        if (run.Y != y)
            continue;
        // Each run starts again from its own X, so space left between runs shows up in the places;
        // within a run the widths in Dx add up. A run at 0 with widths 212, 212, 212 gives 0, 212,
        // 424 and the end 636.
        end = run.X;
        for (size_t i = 0; i < run.Text.size(); ++i) {
            places.push_back(end);
            end += run.Dx[i];
        }
    }
    // One entry more than there are characters: the last is an end, not a start, and loops over
    // steps between characters must leave it out.
    places.push_back(end);
    return places;
}

TEST(LabelLayout, LetterSpacingAddsThousandthsOfAnEmBetweenCharacters)
{
    struct Case
    {
        int32_t spacing;
        int added; // card units after each character but the last
    };
    // A thousandth of the 212-unit em each: 500 gives 106, -200 gives -42.4, taken as -42, and
    // 1000 gives a full em.
    const Case cases[] = {{500, 106}, {-200, -42}, {1000, 212}};
    TMyCard card;
    TMyCardLabel& label = AddLabel(card, "山田太", {0, 0, 4000, 500});
    label.SetAlignment(taLeftJustify);
    const std::vector<TTextRun> plain = LayOutLabel(label).Runs;
    ASSERT_EQ(plain.size(), 1u); // one run for a plain line
    const std::vector<int> natural = CharacterPlaces(plain, plain[0].Y);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing);
        label.SetTypesetting({false, false, 100, c.spacing});
        const std::vector<TTextRun> runs = LayOutLabel(label).Runs;
        ASSERT_EQ(runs.size(), 3u); // each character placed on its own
        const std::vector<int> places = CharacterPlaces(runs, plain[0].Y);
        ASSERT_EQ(places.size(), 4u);
        EXPECT_EQ(places[0], 0);
        EXPECT_NEAR(places[1] - natural[1], c.added, 1);
        // The shift adds up along the line: two gaps precede the third character, so at 500 it
        // stands 212 units further right.
        EXPECT_NEAR(places[2] - natural[2], 2 * c.added, 1);
        EXPECT_EQ(places[3] - places[2], natural[3] - natural[2]); // nothing after the last
    }
}

TEST(LabelLayout, JustifiedLineFillsTheWidthAndALoneCharacterIsCentred)
{
    TMyCard card;
    TMyCardLabel& label =
        AddLabel(card, "山田太郎\n印\n佐々木美奈子", {0, 0, 4000, 1500}, {false, true, 100, 300});
    label.SetAlignment(taRightJustify); // spreading overrides the alignment
    const std::vector<TTextRun> runs = LayOutLabel(label).Runs;
    // One run per character: runs 0 to 3 are the first line, run 4 the lone character and runs 5
    // to 10 the last line.
    ASSERT_EQ(runs.size(), 4u + 1u + 6u);
    for (const int y : {runs[0].Y, runs[5].Y}) {
        const std::vector<int> places = CharacterPlaces(runs, y);
        EXPECT_EQ(places.front(), 0);
        // Both ends are fixed, so the letter spacing of 300 may not push the line past the label.
        // Four characters of 212 leave 3152 units for three gaps, a step of about 1263; six leave
        // 2728 for five, a step of about 758.
        EXPECT_EQ(places.back(), 4000);
        // Equal steps: the ideographs are all one em wide.
        for (size_t i = 2; i + 1 < places.size(); ++i)
            EXPECT_NEAR(places[i] - places[i - 1], places[1] - places[0], 1);
    }
    // Twice the centre, which avoids halves: a character 212 wide starts at 1894, and 2 * 1894 +
    // 212 = 4000.
    EXPECT_NEAR(runs[4].X * 2 + Sum(runs[4].Dx), 4000, 1);
}

TEST(LabelLayout, VerticalLinesRunDownInColumnsFromRightToLeft)
{
    TMyCard card;
    TMyCardLabel& label = AddLabel(card, "山田\n太郎", {0, 0, 1500, 2000}, {true, false, 100, 0});
    label.SetAlignment(taLeftJustify); // the top of the column
    label.SetLayout(tlTop);            // the right-hand side of the label
    const TLabelLayout layout = LayOutLabel(label);
    ASSERT_EQ(layout.Runs.size(), 4u);
    for (const TTextRun& run : layout.Runs) {
        EXPECT_FALSE(run.Turned);
        EXPECT_EQ(run.Text.size(), 1u);
    }
    const TTextRun &yama = layout.Runs[0], &da = layout.Runs[1];
    const TTextRun &ta = layout.Runs[2], &ro = layout.Runs[3];
    EXPECT_EQ(da.X, yama.X);
    EXPECT_EQ(da.Y - yama.Y, kEm);
    EXPECT_EQ(ro.X, ta.X);
    EXPECT_EQ(ta.Y, yama.Y);
    EXPECT_GE(yama.X - ta.X, kEm); // the second line left of the first
    // The first column ends at the label's right edge, one em wide.
    EXPECT_NEAR(yama.X + Sum(yama.Dx) / 2.0, 1500 - kEm / 2.0, 1.0);
    EXPECT_EQ(layout.Extent.Right, 1500);
    EXPECT_EQ(layout.Extent.Top, 0);
    // The extent is that of the text, not of the label: two cells of 212 make 424, though the
    // label is 2000 high.
    EXPECT_EQ(layout.Extent.Bottom, 2 * kEm);
}

TEST(LabelLayout, VerticalFormsTurnDashesAndLatinAndMovePunctuationToTheUpperRight)
{
    struct Case
    {
        char32_t c;
        VerticalForm form;
    };
    // Width matters as well as kind: the full-width digit stands upright, while the ASCII digit is
    // turned with the Latin letters.
    const Case cases[] = {
        {U'山', VerticalForm::Upright}, {U'ア', VerticalForm::Upright},
        {U'１', VerticalForm::Upright}, {U'。', VerticalForm::Corner},
        {U'、', VerticalForm::Corner},  {U'ッ', VerticalForm::Small},
        {U'ょ', VerticalForm::Small},   {U'ー', VerticalForm::Turned},
        {U'〜', VerticalForm::Turned},  {U'—', VerticalForm::Turned},
        {U'「', VerticalForm::Turned},  {U'）', VerticalForm::Turned},
        {U'【', VerticalForm::Turned},  {U'A', VerticalForm::Turned},
        {U'7', VerticalForm::Turned},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VerticalFormOf(c.c), c.form) << std::hex << uint32_t(c.c);

    TMyCard card;
    TMyCardLabel& label =
        AddLabel(card, "ビール。Tel 03", {0, 0, 1000, 4000}, {true, false, 100, 0});
    label.SetAlignment(taLeftJustify);
    const std::vector<TTextRun> runs = LayOutLabel(label).Runs;
    ASSERT_EQ(runs.size(), 5u);
    const double centre = runs[0].X + Sum(runs[0].Dx) / 2.0; // ビ, upright
    EXPECT_TRUE(runs[1].Turned);                             // ー
    EXPECT_EQ(runs[1].Text, u"ー");
    EXPECT_GT(runs[1].X, centre); // turned cells hang from their right edge
    EXPECT_FALSE(runs[2].Turned); // ル
    EXPECT_GT(runs[3].X, centre); // 。 in the right half of the column
    // An upright character would start a whole em below ル; the full stop is raised above that,
    // into the upper part of its cell.
    EXPECT_LT(runs[3].Y, runs[2].Y + kEm);
    EXPECT_TRUE(runs[4].Turned);
    EXPECT_EQ(runs[4].Text, u"Tel 03");    // one run, one record
    EXPECT_GE(runs[4].Y, runs[2].Y + kEm); // after the full stop's cell
}

TEST(LabelLayout, JustifiedColumnFillsTheHeight)
{
    TMyCard card;
    TMyCardLabel& label = AddLabel(card, "山田　太郎", {0, 0, 1000, 4000}, {true, true, 100, 0});
    const TLabelLayout layout = LayOutLabel(label);
    // The ideographic space is a character like the others and takes a run and a cell of its own.
    ASSERT_EQ(layout.Runs.size(), 5u);
    EXPECT_EQ(layout.Extent.Top, 0);
    EXPECT_EQ(layout.Extent.Bottom, 4000);
    const int step = layout.Runs[1].Y - layout.Runs[0].Y;
    // Five cells have four steps between them, and the last cell must still fit: (4000 - 212) / 4
    // = 947.
    EXPECT_NEAR(step, (4000 - kEm) / 4.0, 1.0);
    EXPECT_NEAR(layout.Runs[4].Y - layout.Runs[3].Y, step, 1);
}

// ---- What the ink shows at 300 dpi --------------------------------------------------------

constexpr double kPixelsPerMm = 300 / 25.4;

QImage CardAt300Dpi(const TMyCard& card)
{
    // The whole card at 300 dpi: 91 mm is 1074.8 pixels and 55 mm is 649.6, both rounded up. A new
    // QImage holds undefined pixels, hence the fill.
    QImage image(1075, 650, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterDevice dc(painter, DeviceCapsOf(image));
    card.PaintView(&dc, image.width(), image.height());
    return image;
}

bool Ink(const QImage& image, int x, int y)
{
    // Smoothed edges count as ink only where they are darker than mid-grey.
    return qGray(image.pixel(x, y)) < 128;
}

struct InkBox
{
    // Starting values beyond any pixel, so that the first one found sets all four sides.
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    double sumX = 0;
    int count = 0;
    // The mean over the dark pixels, not the middle of the box. It needs at least one pixel, which
    // a cluster has because it is created on finding one.
    double centreX() const { return sumX / count; }
};

// The ink of a column split where whole rows stay empty, top to bottom.
std::vector<InkBox> InkClustersDown(const QImage& image, const QRect& area)
{
    std::vector<InkBox> clusters;
    bool inside = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool any = false;
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!Ink(image, x, y))
                continue;
            if (!inside)
                clusters.emplace_back();
            inside = any = true;
            InkBox& box = clusters.back();
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
            box.sumX += x;
            ++box.count;
        }
        // A row without ink closes the cluster, and the next ink opens a new one: ink in rows 10
        // to 20 and 22 to 30 makes two. A character with an empty row between its strokes, such as
        // 二, would count as two, so captions must be chosen with that in mind.
        inside = any;
    }
    return clusters;
}

QRect PixelsOf(const TRect& cardRect)
{
    // Fractions are cut off: 6000 units are 60 mm, 708.66 pixels, so 708. A QRect made from two
    // points includes both, which is why the loops over it run up to and including right and
    // bottom.
    return QRect(
        QPoint(int(cardRect.Left / 100.0 * kPixelsPerMm), int(cardRect.Top / 100.0 * kPixelsPerMm)),
        QPoint(int(cardRect.Right / 100.0 * kPixelsPerMm),
               int(cardRect.Bottom / 100.0 * kPixelsPerMm)));
}

TEST(LabelInk, VerticalNameStandsInOneColumnTopToBottom)
{
    TMyCard card;
    // The letter spacing of a fifth of an em leaves blank rows between the characters, which the
    // split into clusters relies on.
    TMyCardLabel& label =
        AddLabel(card, "山田太郎", {6000, 500, 7500, 5000}, {true, false, 100, 200});
    label.Font.SetSize(28);
    const QImage image = CardAt300Dpi(card);
    const auto clusters = InkClustersDown(image, PixelsOf(label.BoundsRect()));
    ASSERT_EQ(clusters.size(), 4u);
    for (const InkBox& box : clusters)
        EXPECT_NEAR(box.centreX(), clusters[0].centreX(), 0.2 * kPixelsPerMm);
    for (size_t i = 1; i < clusters.size(); ++i)
        EXPECT_GT(clusters[i].top, clusters[i - 1].bottom);
}

TEST(LabelInk, LongVowelMarkStandsUpAndTheFullStopSitsRightOfTheColumn)
{
    TMyCard card;
    TMyCardLabel& mark = AddLabel(card, "ー", {1000, 500, 2500, 2500}, {true, false, 100, 0});
    mark.Font.SetSize(40);
    TMyCardLabel& stop = AddLabel(card, "山。", {4000, 500, 5500, 5000}, {true, false, 100, 0});
    stop.Font.SetSize(40);
    stop.SetAlignment(taLeftJustify);
    const QImage image = CardAt300Dpi(card);

    // Both labels are on one picture, but their areas do not overlap, so each search sees only its
    // own label's ink.
    const auto dash = InkClustersDown(image, PixelsOf(mark.BoundsRect()));
    ASSERT_EQ(dash.size(), 1u);
    // Left lying, the mark would be far wider than high; turned, it must be more than three times
    // as high as wide.
    EXPECT_GT(dash[0].bottom - dash[0].top, 3 * (dash[0].right - dash[0].left));

    const auto pieces = InkClustersDown(image, PixelsOf(stop.BoundsRect()));
    ASSERT_EQ(pieces.size(), 2u);
    const double columnCentre = (pieces[0].left + pieces[0].right) / 2.0;
    EXPECT_GT(pieces[1].left, columnCentre);
}

TEST(LabelInk, JustifiedNameSpansNearlyTheWholeLabel)
{
    TMyCard card;
    TMyCardLabel& label =
        AddLabel(card, "山田太郎", {1000, 1000, 5000, 2000}, {false, true, 100, 0});
    label.Font.SetSize(28);
    const QImage image = CardAt300Dpi(card);
    // Looks 20 pixels past either side, so that ink running out of the label is measured too; cut
    // at the label's edges, the upper limit below could not fail.
    const QRect area = PixelsOf(label.BoundsRect()).adjusted(-20, 0, 20, 0);
    int left = INT32_MAX, right = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Ink(image, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The label is 40 mm wide, about 472 pixels. The ink may fall short by a tenth, down to about
    // 425, because characters do not fill their cells to the edge.
    EXPECT_GE(right - left, 0.9 * 40 * kPixelsPerMm);
    EXPECT_LE(right - left, 40 * kPixelsPerMm + 2);
}

} // namespace

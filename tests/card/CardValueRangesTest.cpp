/*
 * Checks the limits that loading puts on values in a card file: one within its range is kept, and
 * one beyond it must give the same card as a file without that key. Two tests load prepared
 * fixtures and compare them with a stripped copy or a fixed description, and draw them as well.
 * The third writes a one-item file per case and reads back a single property, which pins down the
 * ends of each range.
 */
#include "support/CardFileTestHelpers.h"

#include "card/SampleCard.h"
#include "support/EmfCheck.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>

#include <algorithm>
#include <set>

namespace {

using namespace cardfile_test;

// A failed load is only recorded, because gtest's ASSERT macros need a function that returns void.
// The caller gets a card either way, never null.
std::unique_ptr<TMyCard> OpenCard(const std::string& fileName)
{
    auto card = std::make_unique<TMyCard>();
    EXPECT_TRUE(LoadCardFromFile(*card, fileName)) << fileName;
    return card;
}

std::string Crafted(const std::string& name)
{
    return FixturePath("crafted/" + name);
}

// The same file with the given keys taken out of every entry: what a value that
// falls back must read and draw like.
void WriteWithoutKeys(const std::string& from, const std::string& to,
                      const std::set<std::string>& keys)
{
    const std::unique_ptr<TMyData> source = ReadContainer(from);
    std::vector<Entry> entries;
    for (int i = 0; i < source->Count(); ++i) {
        std::vector<std::string> lines;
        // The key is the text before the first equals sign, so "FontSize=1000" is looked up as
        // "FontSize"; a line without the sign is looked up whole.
        for (const std::string& line : source->Items(i).Values().Lines())
            if (!keys.contains(line.substr(0, line.find('='))))
                lines.push_back(line);
        // Entries keep their order and data even when they lose lines, so only the listed keys can
        // make the two cards differ.
        entries.emplace_back(lines, EntryData(source->Items(i)));
    }
    WriteCardFile(to, entries);
}

TEST(CardValueRanges, CraftedValuesReadAndDrawAsTheirKeysDefaults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each set must name just the keys that are out of range in its fixture. A listed key with a
    // valid value other than its default would be lost from the copy and fail the comparison.
    const std::pair<const char*, std::set<std::string>> cases[] = {
        {"label-font-size-huge.kcrd", {"FontSize"}},
        {"label-font-size-wide.kcrd", {"FontSize"}},
        {"label-out-of-range.kcrd",
         {"Left", "Top", "Width", "Height", "Alignment", "Layout", "FontSize", "FontStyle",
          "FontColor"}},
        {"shape-out-of-range.kcrd",
         {"Left", "Top", "Width", "Height", "Shape", "PenColor", "PenStyle", "PenWidth",
          "BrushColor", "BrushStyle"}},
    };
    for (const auto& [name, outOfRange] : cases) {
        SCOPED_TRACE(name);
        const std::string defaults = dir.filePath("defaults.kcrd").toStdString();
        WriteWithoutKeys(Crafted(name), defaults, outOfRange);
        const auto crafted = OpenCard(Crafted(name));
        const auto expected = OpenCard(defaults);
        EXPECT_EQ(DescribeCard(*crafted), DescribeCard(*expected));
        // The metafile bytes catch a difference in drawing that the description does not show.
        EXPECT_EQ(BytesOf(crafted->MakeMetafile({})), BytesOf(expected->MakeMetafile({})));
    }
}

TEST(CardValueRanges, ValuesAtTheEdgesOfTheirRangesAreKept)
{
    const auto card = OpenCard(Crafted("edges-in-range.kcrd"));
    // Sizes count half points, so 2000 here stands for 1000 points. The colour -2147483393 is
    // -2147483648 + 255; one more, -2147483392, falls back in the table of the next test.
    EXPECT_EQ(DescribeCard(*card),
              (std::vector<std::string>{
                  "TMyCardLabel 'label' -1000000,1000000 1000000x-1000000 caption 'Edges' align 0 "
                  "layout 2 font 'Arial' size 2000 style 15 color -2147483393",
                  "TMyCardShape 'shape' 0,0 9100x5500 shape 110 pen 16777215/7/1000/0 brush "
                  "536870912/7"}));
    // The largest values draw: sums and scales of the drawing code do not overflow.
    EXPECT_FALSE(card->MakeMetafile({}).bytes().empty());
}

// Each key just inside and just outside both ends of its range, read from a file
// of one item; outside, the key's default applies as for a value that does not
// convert.
TEST(CardValueRanges, EachKeyKeepsItsRangeAndFallsBackOutsideIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        const char* className;
        const char* line;
        std::function<int64_t(const TMyCardItem&)> read;
        int64_t expected;
    };
    // A cast to a reference throws std::bad_cast on the wrong class, so a row that pairs a class
    // with another class's reader fails instead of reading nonsense.
    const auto label = [](const TMyCardItem& item) -> const TMyCardLabel& {
        return dynamic_cast<const TMyCardLabel&>(item);
    };
    const auto shape = [](const TMyCardItem& item) -> const TMyCardShape& {
        return dynamic_cast<const TMyCardShape&>(item);
    };
    const auto left = [](const TMyCardItem& item) { return int64_t{item.Left()}; };
    const auto width = [](const TMyCardItem& item) { return int64_t{item.Width()}; };
    const auto alignment = [&](const TMyCardItem& item) {
        return int64_t{label(item).Alignment()};
    };
    const auto fontSize = [&](const TMyCardItem& item) { return int64_t{label(item).Font.Size()}; };
    const auto fontStyle = [&](const TMyCardItem& item) { return int64_t{label(item).Font.Style}; };
    const auto fontColor = [&](const TMyCardItem& item) { return int64_t{label(item).Font.Color}; };
    const auto kind = [&](const TMyCardItem& item) { return int64_t{shape(item).Shape()}; };
    const auto penWidth = [&](const TMyCardItem& item) { return int64_t{shape(item).Pen.Width}; };
    const auto brushColor = [&](const TMyCardItem& item) {
        return int64_t{shape(item).Brush.Color};
    };
    // Taken from a fresh label, so the rows below follow the default colour if it changes.
    const int64_t labelColor = TMyCardLabel().Font.Color;
    // Defaults depend on the class: a bad Width gives 64 for a shape and 80 for a label. Shape has
    // a gap in its range, with 13 and 100 kept but 14 and 99 replaced by 4. FontSize=-0.5 must
    // give 12, not 0, so it may not be cut to a whole number before the check.
    const Case cases[] = {
        {"TMyCardShape", "Left=-1000000", left, -1000000},
        {"TMyCardShape", "Left=-1000001", left, 0},
        {"TMyCardShape", "Left=1000001", left, 0},
        {"TMyCardShape", "Width=1000000", width, 1000000},
        {"TMyCardShape", "Width=1000001", width, 64},
        {"TMyCardLabel", "Width=-1000001", width, 80},
        {"TMyCardLabel", "Alignment=2", alignment, 2},
        {"TMyCardLabel", "Alignment=3", alignment, 0},
        {"TMyCardLabel", "FontSize=0", fontSize, 0},
        {"TMyCardLabel", "FontSize=1000", fontSize, 2000},
        {"TMyCardLabel", "FontSize=1000.5", fontSize, 12},
        {"TMyCardLabel", "FontSize=-0.5", fontSize, 12},
        {"TMyCardLabel", "FontStyle=15", fontStyle, 15},
        {"TMyCardLabel", "FontStyle=16", fontStyle, 0},
        {"TMyCardLabel", "FontColor=16777215", fontColor, 16777215},
        {"TMyCardLabel", "FontColor=16777216", fontColor, labelColor},
        {"TMyCardLabel", "FontColor=-2147483648", fontColor, -2147483648},
        {"TMyCardLabel", "FontColor=-2147483392", fontColor, labelColor},
        {"TMyCardLabel", "FontColor=536870911", fontColor, 536870911},
        {"TMyCardLabel", "FontColor=536870913", fontColor, labelColor},
        {"TMyCardShape", "Shape=13", kind, 13},
        {"TMyCardShape", "Shape=14", kind, 4},
        {"TMyCardShape", "Shape=99", kind, 4},
        {"TMyCardShape", "Shape=100", kind, 100},
        {"TMyCardShape", "Shape=110", kind, 110},
        {"TMyCardShape", "Shape=111", kind, 4},
        {"TMyCardShape", "Shape=-1", kind, 4},
        {"TMyCardShape", "PenWidth=0", penWidth, 0},
        {"TMyCardShape", "PenWidth=1000", penWidth, 1000},
        {"TMyCardShape", "PenWidth=1001", penWidth, 1},
        {"TMyCardShape", "PenWidth=-1", penWidth, 1},
        {"TMyCardShape", "BrushColor=-1", brushColor, clWhite},
    };
    const std::string fileName = dir.filePath("one.kcrd").toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // One entry with two lines: the class to create and the value under test. The file is
        // overwritten for each case.
        WriteCardFile(fileName, {{{std::string("ClassName=") + c.className, c.line}}});
        const auto card = OpenCard(fileName);
        // Stops the test before ItemAt(0) is used on a card without items.
        ASSERT_EQ(card->Count(), 1);
        EXPECT_EQ(c.read(*card->ItemAt(0)), c.expected);
    }
}

} // namespace

/*
 * Decides whether a whole number is acceptable for a named card property. A constant table ties
 * each key to one or more closed intervals; CardValueRange finds the key and IsValidCardValue
 * tests the value against the intervals it returns. A key that is not in the table gives an empty
 * span, which means no restriction, not a refusal.
 */
#include "card/CardValueRanges.h"

#include "platform/Types.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

constexpr CardValueInterval kCoordinate[] = {{-kMaxCardCoordinate, kMaxCardCoordinate}};
constexpr CardValueInterval kThreeWay[] = {{0, 2}};
constexpr CardValueInterval kFontSize[] = {{0, 2000}};
constexpr CardValueInterval kFontStyle[] = {{0, 15}};
// The last interval runs from clNone to clDefault, so it needs clNone to be the lower of the two;
// an interval with swapped ends matches nothing.
constexpr CardValueInterval kColour[] = {
    {0, 0xFFFFFF}, {clSystemColor, clSystemColor + 0xFF}, {clNone, clDefault}};
constexpr CardValueInterval kShape[] = {{0, 13}, {100, 110}};
constexpr CardValueInterval kStyle[] = {{0, 7}};
constexpr CardValueInterval kPenWidth[] = {{0, 1000}};
constexpr CardValueInterval kSwitch[] = {{0, 1}};
constexpr CardValueInterval kCardSide[] = {{kMinCardSideUnits, kMaxCardSideUnits}};
constexpr CardValueInterval kLineSpacing[] = {{kMinLineSpacing, kMaxLineSpacing}};
constexpr CardValueInterval kLetterSpacing[] = {{kMinLetterSpacing, kMaxLetterSpacing}};
// Stops one short of a whole turn: 3599 is accepted, 3600 is not, as it would be a second way to
// write 0.
constexpr CardValueInterval kRotation[] = {{0, kFullTurn - 1}};

struct KeyRange
{
    std::string_view key;
    // Points at one of the constant arrays above, which live as long as the program, so callers
    // may keep the span.
    std::span<const CardValueInterval> range;
};

constexpr KeyRange kRanges[] = {
    {"Left", kCoordinate},
    {"Top", kCoordinate},
    {"Width", kCoordinate},
    {"Height", kCoordinate},
    {"Alignment", kThreeWay},
    {"Layout", kThreeWay},
    {"FontSize", kFontSize},
    {"FontStyle", kFontStyle},
    {"FontColor", kColour},
    {"Shape", kShape},
    {"PenColor", kColour},
    {"PenStyle", kStyle},
    {"PenWidth", kPenWidth},
    {"BrushColor", kColour},
    {"BrushStyle", kStyle},
    {"Vertical", kSwitch},
    {"Justify", kSwitch},
    {"LineSpacing", kLineSpacing},
    {"LetterSpacing", kLetterSpacing},
    {"Rotation", kRotation},
    {"FlipH", kSwitch},
    {"FlipV", kSwitch},
    {"CardWidth", kCardSide},
    {"CardHeight", kCardSide},
};

bool SameKey(std::string_view a, std::string_view b)
{
    // Taking the characters as unsigned char matters: std::tolower is undefined for negative
    // values other than EOF, which bytes above 127 can become as plain char.
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

} // namespace

std::span<const CardValueInterval> CardValueRange(std::string_view key)
{
    const auto found =
        std::ranges::find_if(kRanges, [&](const KeyRange& r) { return SameKey(r.key, key); });
    return found == std::end(kRanges) ? std::span<const CardValueInterval>() : found->range;
}

bool IsValidCardValue(std::string_view key, int64_t value)
{
    const std::span<const CardValueInterval> range = CardValueRange(key);
    // Both ends count. Shape 13 and 100 pass, while 14 lies in neither of its two intervals and
    // fails.
    return range.empty() || std::ranges::any_of(range, [&](const CardValueInterval& interval) {
               return value >= interval.low && value <= interval.high;
           });
}

/*
 * Works out new places for rectangles, one direction at a time: an Axis picks the two edges to
 * work on, so the same code serves across and down. AlignRects copies its input and passes the
 * copy to one of three helpers, which line up, distribute or centre the group; each result keeps
 * the index of its input. The rest turns typed millimetres into card units and brings a rectangle
 * within the card. Everything depends on the arguments alone.
 */
#include "card/CardAlignment.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace {

// One direction of the card: the rectangle's two edges along it.
struct Axis
{
    // The members named as the two edges, not their order: in a flipped rectangle lo holds the
    // larger value. Code that needs the true extent goes through Low and High.
    int32_t TRect::*lo;
    int32_t TRect::*hi;
};

constexpr Axis kAcross{&TRect::Left, &TRect::Right};
constexpr Axis kDown{&TRect::Top, &TRect::Bottom};

int64_t Low(const TRect& r, Axis a)
{
    return std::min(r.*a.lo, r.*a.hi);
}

int64_t High(const TRect& r, Axis a)
{
    return std::max(r.*a.lo, r.*a.hi);
}

int64_t Size(const TRect& r, Axis a)
{
    return High(r, a) - Low(r, a);
}

// Rounds towards minus infinity, so centres round the same way on both sides of 0.
int64_t FloorDiv(int64_t n, int64_t d)
{
    // C++ division cuts towards zero, so one is taken off when there is a remainder and the signs
    // differ: -5 / 2 becomes -3, while 5 / 2 stays 2.
    const int64_t q = n / d;
    return (n % d != 0 && (n < 0) != (d < 0)) ? q - 1 : q;
}

// Moves r along the axis so that its low edge lies at low.
void MoveLowTo(TRect& r, Axis a, int64_t low)
{
    // Both edges move by the same amount, which keeps the size and a flipped orientation. The
    // distance has to fit in 32 bits.
    const auto d = static_cast<int32_t>(low - Low(r, a));
    r.*a.lo += d;
    r.*a.hi += d;
}

struct Extent
{
    int64_t low;
    int64_t high;
};

Extent Bounds(std::span<const TRect> rects, Axis a)
{
    // Starts from the first rectangle, so the list must not be empty; AlignRects returns early in
    // that case.
    Extent e{Low(rects.front(), a), High(rects.front(), a)};
    for (const TRect& r : rects) {
        e.low = std::min(e.low, Low(r, a));
        e.high = std::max(e.high, High(r, a));
    }
    return e;
}

enum class Edge
{
    Low,
    Centre,
    High
};

// The reference is measured before the first move and passed by value, so moving one rectangle
// does not shift the target for the next.
void LineUp(std::vector<TRect>& rects, Axis a, Edge edge, Extent reference)
{
    for (TRect& r : rects) {
        const int64_t size = Size(r, a);
        switch (edge) {
        case Edge::Low:
            MoveLowTo(r, a, reference.low);
            break;
        case Edge::Centre:
            // Half of the space left over goes in front: with a reference of 0 to 100 and a size
            // of 25, the low edge lands at 37.
            MoveLowTo(r, a, reference.low + FloorDiv(reference.high - reference.low - size, 2));
            break;
        case Edge::High:
            MoveLowTo(r, a, reference.high - size);
            break;
        }
    }
}

void Distribute(std::vector<TRect>& rects, Axis a, Axis other)
{
    const size_t n = rects.size();
    if (n < 3)
        return;
    // Indices are sorted instead of the rectangles, so that the result stays in the caller's
    // order.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        const TRect& rx = rects[x];
        const TRect& ry = rects[y];
        if (Low(rx, a) != Low(ry, a))
            return Low(rx, a) < Low(ry, a);
        return Low(rx, other) < Low(ry, other);
    });
    // The end is the high edge of the last rectangle in the order, even if an earlier, longer one
    // reaches past it. The room left can therefore be negative, and the gaps become equal
    // overlaps.
    const int64_t start = Low(rects[order.front()], a);
    const int64_t end = High(rects[order.back()], a);
    int64_t sizes = 0;
    for (const TRect& r : rects)
        sizes += Size(r, a);
    const int64_t room = end - start - sizes;
    const auto gaps = static_cast<int64_t>(n - 1);
    int64_t before = 0; // sizes of the rectangles before this one in the order
    for (size_t i = 0; i < n; ++i) {
        TRect& r = rects[order[i]];
        const int64_t size = Size(r, a);
        // Each offset is taken from the total room, not added up from rounded gaps, so no error
        // builds up and the last rectangle stays where it was. A room of 10 over 3 gaps gives
        // offsets 0, 3, 6 and 10, that is gaps of 3, 3 and 4.
        MoveLowTo(r, a, start + before + FloorDiv(static_cast<int64_t>(i) * room, gaps));
        before += size;
    }
}

// Moves every rectangle by the same amount so that their common bounds are
// centred on the card.
void CentreGroup(std::vector<TRect>& rects, Axis a, const TRect& card)
{
    const Extent group = Bounds(rects, a);
    const int64_t size = group.high - group.low;
    // A group larger than the card sticks out on both sides: 1000 on a card of 900 starts 50
    // before the card's edge.
    const int64_t low = Low(card, a) + FloorDiv(Size(card, a) - size, 2);
    const auto d = static_cast<int32_t>(low - group.low);
    for (TRect& r : rects) {
        r.*a.lo += d;
        r.*a.hi += d;
    }
}

} // namespace

std::vector<TRect> AlignRects(CardAlignment how, std::span<const TRect> rects, const TRect& card)
{
    std::vector<TRect> result(rects.begin(), rects.end());
    if (result.empty())
        return result;
    // Lined up with its own bounds a single rectangle would not move, so the card takes their
    // place. Distributing and centring the group do not use this reference.
    const std::span<const TRect> reference =
        result.size() == 1 ? std::span<const TRect>(&card, 1) : rects;
    switch (how) {
    case CardAlignment::Left:
        LineUp(result, kAcross, Edge::Low, Bounds(reference, kAcross));
        break;
    case CardAlignment::HorizontalCentre:
        LineUp(result, kAcross, Edge::Centre, Bounds(reference, kAcross));
        break;
    case CardAlignment::Right:
        LineUp(result, kAcross, Edge::High, Bounds(reference, kAcross));
        break;
    case CardAlignment::Top:
        LineUp(result, kDown, Edge::Low, Bounds(reference, kDown));
        break;
    case CardAlignment::VerticalCentre:
        LineUp(result, kDown, Edge::Centre, Bounds(reference, kDown));
        break;
    case CardAlignment::Bottom:
        LineUp(result, kDown, Edge::High, Bounds(reference, kDown));
        break;
    case CardAlignment::DistributeHorizontally:
        Distribute(result, kAcross, kDown);
        break;
    case CardAlignment::DistributeVertically:
        Distribute(result, kDown, kAcross);
        break;
    case CardAlignment::CardHorizontalCentre:
        CentreGroup(result, kAcross, card);
        break;
    case CardAlignment::CardVerticalCentre:
        CentreGroup(result, kDown, card);
        break;
    }
    return result;
}

namespace {

// Millimetres to card units on the 0.1 mm steps a user types.
std::optional<int32_t> TypedUnits(double mm)
{
    // Rounding to tenths comes first and the step to units after it: 12.34 mm gives 123 tenths and
    // 1230 units. The finite test is needed because NaN would slip through the comparison, and the
    // limit is checked before the cast, which is undefined for a double out of range.
    const double tenths = std::round(mm * 10);
    if (!std::isfinite(tenths) || std::fabs(tenths) * 10 > kMaxCardCoordinate)
        return std::nullopt;
    return static_cast<int32_t>(tenths) * 10;
}

} // namespace

std::optional<TRect> TypedRect(double leftMm, double topMm, double widthMm, double heightMm)
{
    const auto left = TypedUnits(leftMm);
    const auto top = TypedUnits(topMm);
    const auto width = TypedUnits(widthMm);
    const auto height = TypedUnits(heightMm);
    // Sizes are tested after rounding, so 0.04 mm counts as 0 and is refused. The left and top may
    // be negative.
    if (!left || !top || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return TRect{*left, *top, *left + *width, *top + *height};
}

// Moves the rectangle no further than needed to lie within the card, and shortens a side only when
// it is longer than the card's.
TRect MovedOntoCard(const TRect& r, const TRect& card)
{
    const auto onto = [](int32_t start, int32_t length, int32_t low, int32_t high) {
        // Must come before the clamp, which needs its upper bound not to lie below the lower one.
        // On a side from 0 to 9100, a start of 9000 with length 500 moves to 8600; a length of
        // 10000 becomes 9100 and starts at 0.
        length = std::min(length, high - low);
        return std::pair{std::clamp(start, low, high - length), length};
    };
    const auto [left, width] = onto(r.Left, r.Width(), card.Left, card.Right);
    const auto [top, height] = onto(r.Top, r.Height(), card.Top, card.Bottom);
    return TRect{left, top, left + width, top + height};
}

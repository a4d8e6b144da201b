#include "card/CardUnit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Integer division below truncates toward zero, as C++ does; Nearest rounds
// halves to the even neighbour.

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

int32_t Nearest(long double value)
{
    return static_cast<int32_t>(std::llrint(value)); // default mode: to nearest, ties to even
}

int32_t CenterX(const TRect& r)
{
    return (r.Left + r.Right) / 2;
}

int32_t CenterY(const TRect& r)
{
    return (r.Top + r.Bottom) / 2;
}

// A point q / (p + q) of the way from left to right.
int32_t X(const TRect& r, int32_t p, int32_t q)
{
    return (p * r.Left + q * r.Right) / (p + q);
}

// A point q / (p + q) of the way from top to bottom.
int32_t Y(const TRect& r, int32_t p, int32_t q)
{
    return (p * r.Top + q * r.Bottom) / (p + q);
}

// The largest square centred in the rectangle.
TRect CenteredSquare(TRect r)
{
    const int32_t w = r.Width(), h = r.Height();
    if (w < h) {
        r.Top = (r.Top + r.Bottom - w) / 2;
        r.Bottom = r.Top + w;
    } else {
        r.Left = (r.Left + r.Right - h) / 2;
        r.Right = r.Left + h;
    }
    return r;
}

void DrawStar(TCanvas& canvas, int32_t kind, int32_t w, int32_t h, int32_t penSteps, int32_t b)
{
    // R1: the largest outer radius whose star fits the height, R2: the width.
    const int32_t r1 = static_cast<int32_t>(
        std::trunc(static_cast<long double>(h - penSteps) / (1 + std::cos(kPi / 5))));
    const int32_t r2 = static_cast<int32_t>(
        std::trunc(static_cast<long double>(w - penSteps) / (2 * std::sin(2 * kPi / 5))));
    const bool inverted = kind == 13;
    int32_t radius, cy;
    if (r1 > r2) {
        radius = r2;
        cy = h / 2;
    } else {
        radius = r1;
        cy = inverted ? h - r1 - b : r1 + b;
    }
    const int32_t cx = w / 2;
    const int32_t inner = (57 * radius) / 150;

    std::vector<TPoint> points;
    for (int n = 0; n < 10; ++n) {
        const long double angle = StarAngle(n, inverted);
        const long double r = n % 2 == 0 ? radius : inner;
        points.push_back(
            TPoint{cx + Nearest(std::cos(angle) * r), cy - Nearest(std::sin(angle) * r)});
    }
    points.push_back(points.front());
    canvas.Polygon(points);
}

} // namespace

double StarAngle(int n, bool inverted)
{
    const double pi = std::numbers::pi;
    return n * pi / 5 + (inverted ? -pi / 2 : pi / 2);
}

void DrawBasicShape(const TMyCardShape& shape, TCanvas& canvas)
{
    const int32_t kind = shape.Shape();
    if (kind < 0 || kind > 13)
        return;
    const int32_t W = shape.Width(), H = shape.Height();
    const int32_t pw = canvas.Pen.Width;
    const int32_t a = pw / 2;
    const int32_t b = (pw - 1) / 2;

    // The outline stays inside the item with a pen centred on it.
    TRect r{a, a, W - b, H - b};
    if (r.Left == r.Right)
        ++r.Right;
    if (r.Top == r.Bottom)
        ++r.Bottom;
    const int32_t w = r.Width(), h = r.Height();
    const int32_t s = std::min(w, h);
    if (kind == 1 || kind == 3 || kind == 5 || kind == 6) {
        r.Left += (w - s) / 2;
        r.Top += (h - s) / 2;
        r.Right = r.Left + s;
        r.Bottom = r.Top + s;
    }
    const int32_t cx = CenterX(r), cy = CenterY(r);

    // The triangles use the item's size directly.
    const int32_t right = W - a - 1, bottom = H - a - 1;
    auto closed = [&canvas](std::vector<TPoint> points) {
        points.push_back(points.front());
        canvas.Polygon(points);
    };

    switch (kind) {
    case 0:
    case 1:
        canvas.Rectangle(r);
        break;
    case 2:
    case 3:
        canvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, s / 4, s / 4);
        break;
    case 4:
    case 5:
        canvas.Ellipse(r);
        break;
    case 6:
    case 7:
        canvas.Polygon({{r.Left, cy}, {cx, r.Top}, {r.Right - 1, cy}, {cx, r.Bottom - 1}});
        break;
    case 8:
        closed({{(W - 1) / 2, a}, {right, bottom}, {a, bottom}});
        break;
    case 9:
        closed({{a, H / 2}, {right, a}, {right, bottom}});
        break;
    case 10:
        closed({{right, H / 2}, {a, a}, {a, bottom}});
        break;
    case 11:
        closed({{(W - 1) / 2, bottom}, {right, a}, {a, a}});
        break;
    default: // 12, 13
        DrawStar(canvas, kind, W, H, shape.Pen.Width, b);
        break;
    }
}

void DrawFourPointStar(TCanvas& canvas, TRect rect, int variant)
{
    if (variant < 0 || variant > 3)
        return;
    const TRect r = CenteredSquare(rect);
    const int32_t L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
    const int32_t cx = CenterX(r), cy = CenterY(r);
    if (variant % 2 == 0) {
        // Points at the sides' middles; the inner points p : q into the square.
        const int32_t p = variant == 0 ? 5 : 1, q = variant == 0 ? 8 : 2;
        canvas.Polygon({{cx, T},
                        {X(r, p, q), Y(r, q, p)},
                        {R, cy},
                        {X(r, p, q), Y(r, p, q)},
                        {cx, B},
                        {X(r, q, p), Y(r, p, q)},
                        {L, cy},
                        {X(r, q, p), Y(r, q, p)}});
    } else {
        // Points at the corners; the inner points p : q from the sides.
        const int32_t p = variant == 1 ? 7 : 4, q = variant == 1 ? 3 : 1;
        canvas.Polygon({{L, T},
                        {cx, Y(r, p, q)},
                        {R, T},
                        {X(r, q, p), cy},
                        {R, B},
                        {cx, Y(r, q, p)},
                        {L, B},
                        {X(r, p, q), cy}});
    }
}

void DrawThreePointStar(TCanvas& canvas, TRect r, int direction)
{
    if (direction < 0 || direction > 3)
        return;
    // A box of an equilateral triangle's proportions (15 : 13 between the side
    // it stands on and its height), centred in the rectangle.
    const int32_t w = r.Width(), h = r.Height();
    const bool vertical = direction == 0 || direction == 2;
    const int32_t along = vertical ? 13 : 15; // factor of the width
    const int32_t across = vertical ? 15 : 13;
    if (along * w < across * h) {
        const int32_t f = (along * w) / across;
        r.Top = (r.Top + r.Bottom - f) / 2;
        r.Bottom = r.Top + f;
    } else {
        const int32_t f = (across * h) / along;
        r.Left = (r.Left + r.Right - f) / 2;
        r.Right = r.Left + f;
    }
    const int32_t cx = CenterX(r), cy = CenterY(r);
    TPoint p[3];
    switch (direction) {
    case 0:
        p[0] = {cx, r.Top};
        p[1] = {r.Right, r.Bottom};
        p[2] = {r.Left, r.Bottom};
        break;
    case 1:
        p[0] = {r.Right, cy};
        p[1] = {r.Left, r.Bottom};
        p[2] = {r.Left, r.Top};
        break;
    case 2:
        p[0] = {cx, r.Bottom};
        p[1] = {r.Right, r.Top};
        p[2] = {r.Left, r.Top};
        break;
    default:
        p[0] = {r.Left, cy};
        p[1] = {r.Right, r.Bottom};
        p[2] = {r.Right, r.Top};
        break;
    }
    // 2/11 of the way from the middle of side u-v toward the opposite point o.
    auto inner = [](TPoint u, TPoint v, TPoint o) {
        const TPoint m{(u.X + v.X) / 2, (u.Y + v.Y) / 2};
        return TPoint{(9 * m.X + 2 * o.X) / 11, (9 * m.Y + 2 * o.Y) / 11};
    };
    canvas.Polygon({p[0], inner(p[0], p[1], p[2]), p[1], inner(p[1], p[2], p[0]), p[2],
                    inner(p[2], p[0], p[1])});
}

TPoint HeartPoint(const TRect& square, long double u, long double v)
{
    const long double L = square.Left, T = square.Top, R = square.Right, B = square.Bottom;
    return TPoint{Nearest(((R - L) * u + (L + R)) * 0.5L), Nearest(((B - T) * v + (T + B)) * 0.5L)};
}

void DrawHeart(TCanvas& canvas, TRect rect)
{
    // Six cubic segments from the bottom tip round the left lobe, into the notch,
    // round the right lobe and back; symmetric about u = 0.
    static constexpr long double kControl[19][2] = {
        {0, 1},      {-0.1L, 0.7L}, {-1, 0.15L},      {-1, -0.25L}, {-1, -0.5L},     {-0.95L, -1},
        {-0.5L, -1}, {-0.25L, -1},  {-0.08L, -0.75L}, {0, -0.6L},   {0.08L, -0.75L}, {0.25L, -1},
        {0.5L, -1},  {0.95L, -1},   {1, -0.5L},       {1, -0.25L},  {1, 0.15L},      {0.1L, 0.7L},
        {0, 1}};
    const TRect square = CenteredSquare(rect);
    std::vector<TPoint> points;
    for (const auto& c : kControl)
        points.push_back(HeartPoint(square, c[0], c[1]));
    canvas.PolyBezier(points);
}

void TMyCardShape::Draw(TCanvas& canvas)
{
    TMyCardItem::Draw(canvas);
    canvas.Pen.Assign(Pen);
    // Pen.Width counts steps of 16 card units; saturate instead of overflowing
    // on a nonsensical width.
    canvas.Pen.Width =
        static_cast<int>(std::clamp<int64_t>(int64_t{Pen.Width} * 16, INT32_MIN, INT32_MAX));
    canvas.Brush.Assign(Brush);

    const int32_t W = Width(), H = Height();
    const TRect all{0, 0, W, H};
    switch (shape_) {
    case 100:
        canvas.MoveTo(0, H / 2);
        canvas.LineTo(W, H / 2);
        break;
    case 101:
        canvas.MoveTo(W / 2, 0);
        canvas.LineTo(W / 2, H);
        break;
    case 102:
    case 103:
    case 104:
    case 105:
        DrawFourPointStar(canvas, all, shape_ - 102);
        break;
    case 106:
    case 107:
    case 108:
    case 109:
        DrawThreePointStar(canvas, all, shape_ - 106);
        break;
    case 110:
        DrawHeart(canvas, all);
        break;
    default:
        DrawBasicShape(*this, canvas);
        break;
    }
}

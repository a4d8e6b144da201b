#include "card/LabelLayout.h"

#include "platform/Fonts.h"
#include "platform/TextLines.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Halves away from zero; far outside 32 bits saturates.
int Rounded(double value)
{
    return static_cast<int>(std::lround(std::clamp(value, double(INT32_MIN), double(INT32_MAX))));
}

// The characters of a line: where each starts and how many UTF-16 units it takes.
struct Character
{
    size_t start;
    size_t units;
};

std::vector<Character> CharactersOf(const std::u16string& line)
{
    std::vector<Character> characters;
    for (size_t i = 0; i < line.size(); ++i) {
        const bool pair = QChar::isHighSurrogate(line[i]) && i + 1 < line.size() &&
                          QChar::isLowSurrogate(line[i + 1]);
        characters.push_back({i, pair ? 2u : 1u});
        if (pair)
            ++i;
    }
    return characters;
}

char32_t CodeOf(const std::u16string& line, const Character& c)
{
    return c.units == 2 ? QChar::surrogateToUcs4(line[c.start], line[c.start + 1]) : line[c.start];
}

// Adds gap after every character but the last, rounded so that the k-th position
// moves by the rounded k * gap; dx holds the advances of the line's units.
void AddGaps(std::vector<int>& dx, const std::vector<Character>& characters, double gap)
{
    for (size_t k = 0; k + 1 < characters.size(); ++k) {
        const Character& c = characters[k];
        dx[c.start + c.units - 1] += Rounded(gap * double(k + 1)) - Rounded(gap * double(k));
    }
}

int64_t Sum(const std::vector<int>& values)
{
    return std::accumulate(values.begin(), values.end(), int64_t{0});
}

// What the layout knows of the font in the label's card units.
struct Measure
{
    LogFont font;
    double em = 0;      // y units
    double ascent = 0;  // y units
    double descent = 0; // y units
    double aspect = 1;  // x units per y unit of the same length on the device

    double lineHeight() const { return ascent + descent; }
    std::vector<int> advances(const std::u16string& text, double along = 1) const
    {
        return LogicalAdvances(font, em, along, text);
    }
};

// Where a block of extent length starts in a room of that size, for 0 start, 1 far
// end, 2 middle (the order of the alignment numbers).
double Place(int where, double room, double extent)
{
    switch (where) {
    case taRightJustify:
        return room - extent;
    case taCenter:
        return (room - extent) / 2.0;
    default:
        return 0;
    }
}

// Layout says where the block goes across the lines: top, centre, bottom, or for
// columns right, centre, left.
int PlaceOfLayout(TTextLayout layout)
{
    return layout == tlBottom ? taRightJustify : layout == tlCenter ? taCenter : taLeftJustify;
}

// The box of the lines so far and one more.
void AddToExtent(TRect& extent, bool first, const TRect& cells)
{
    extent =
        first ? cells
              : TRect{std::min(extent.Left, cells.Left), std::min(extent.Top, cells.Top),
                      std::max(extent.Right, cells.Right), std::max(extent.Bottom, cells.Bottom)};
}

// The label's box from its visual top-left corner: negative sizes place from
// there, as text in a rectangle does.
struct Box
{
    int left, top, width, height;
};

Box VisualBox(const TMyCardLabel& label)
{
    return {std::min(0, label.Width()), std::min(0, label.Height()), std::abs(label.Width()),
            std::abs(label.Height())};
}

// Lines from left to right, one above the other; the block by Layout, each line by
// Alignment or spread over the width.
TLabelLayout LayOutHorizontal(const TMyCardLabel& label, const TLabelTypesetting& t,
                              const Measure& m, const std::vector<std::u16string>& lines)
{
    const auto [left, top, width, height] = VisualBox(label);
    // At 100 % the pitch and the block are the line height and n line heights
    // exactly, as plain text in a rectangle has them.
    const double pitch = m.lineHeight() * (t.LineSpacing / 100.0);
    const double block = pitch * double(lines.size()) + (m.lineHeight() - pitch);
    const double blockTop =
        label.Layout() == tlTop ? 0 : top + Place(PlaceOfLayout(label.Layout()), height, block);
    TLabelLayout layout;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::u16string& line = lines[i];
        const std::vector<Character> characters = CharactersOf(line);
        std::vector<int> dx = m.advances(line, m.aspect);
        if (t.Justify && characters.size() > 1)
            AddGaps(dx, characters, double(width - Sum(dx)) / double(characters.size() - 1));
        else
            AddGaps(dx, characters, m.em * m.aspect * t.LetterSpacing / 1000.0);
        const int64_t lineWidth = Sum(dx);
        double x = 0; // left-aligned text starts at the label's origin
        if (t.Justify)
            x = left + (characters.size() == 1 ? Place(taCenter, width, double(lineWidth)) : 0);
        else if (label.Alignment() != taLeftJustify)
            x = left + Place(label.Alignment(), width, double(lineWidth));
        const double y = blockTop + pitch * double(i);
        const TRect cells{Rounded(x), Rounded(y), Rounded(x + double(lineWidth)),
                          Rounded(y + m.lineHeight())};
        if (line.empty())
            continue;
        AddToExtent(layout.Extent, layout.Runs.empty(), cells);
        if (!t.Justify && t.LetterSpacing == 0) {
            layout.Runs.push_back({cells.Left, cells.Top, line, std::move(dx), false});
            continue;
        }
        // Spread or spaced characters stand each at its own place: some readers set
        // a run with the font's own advances and would close the gaps.
        int position = cells.Left;
        for (const Character& c : characters) {
            const std::vector<int> advances(dx.begin() + c.start, dx.begin() + c.start + c.units);
            layout.Runs.push_back(
                {position, cells.Top, line.substr(c.start, c.units), advances, false});
            position += Sum(advances);
        }
    }
    return layout;
}

// One character or one turned run of a column, with its length down the column.
struct ColumnPiece
{
    std::u16string text;
    VerticalForm form;
    std::vector<int> dx; // turned pieces: advances down the column
    double length;       // y units
};

std::vector<ColumnPiece> PiecesOf(const std::u16string& line, const Measure& m)
{
    std::vector<ColumnPiece> pieces;
    for (const Character& c : CharactersOf(line)) {
        const VerticalForm form = VerticalFormOf(CodeOf(line, c));
        const std::u16string text = line.substr(c.start, c.units);
        if (form == VerticalForm::Turned && !pieces.empty() &&
            pieces.back().form == VerticalForm::Turned)
            pieces.back().text += text;
        else
            pieces.push_back({text, form, {}, m.em});
    }
    for (ColumnPiece& piece : pieces) {
        if (piece.form != VerticalForm::Turned)
            continue;
        piece.dx = m.advances(piece.text);
        piece.length = double(Sum(piece.dx));
    }
    return pieces;
}

// Lines from top to bottom, one left of the other; each column by Alignment (left
// is the top) or spread over the height, the block across by Layout (top is the
// right-hand side, where vertical text starts).
TLabelLayout LayOutVertical(const TMyCardLabel& label, const TLabelTypesetting& t, const Measure& m,
                            const std::vector<std::u16string>& lines)
{
    const auto [left, top, width, height] = VisualBox(label);
    const double columnWidth = m.em * m.aspect;
    const double pitch = m.lineHeight() * m.aspect * (t.LineSpacing / 100.0);
    const double block = pitch * double(lines.size() - 1) + columnWidth;
    const double blockRight = left + width - Place(PlaceOfLayout(label.Layout()), width, block);

    TLabelLayout layout;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<ColumnPiece> pieces = PiecesOf(lines[i], m);
        if (pieces.empty())
            continue;
        double natural = 0;
        for (const ColumnPiece& piece : pieces)
            natural += piece.length;
        double gap = m.em * t.LetterSpacing / 1000.0;
        double start = 0;
        if (t.Justify && pieces.size() > 1) {
            gap = (height - natural) / double(pieces.size() - 1);
        } else {
            const double length = natural + gap * double(pieces.size() - 1);
            start = Place(t.Justify ? taCenter : label.Alignment(), height, length);
        }
        const double columnLeft = blockRight - pitch * double(i) - columnWidth;
        const double centre = columnLeft + columnWidth / 2;
        // Upright glyphs keep their em box in the cell: the font's own cell may be
        // taller than an em.
        const double cellShift = (m.em - m.lineHeight()) / 2;
        double y = top + start;
        const bool first = layout.Runs.empty();
        for (ColumnPiece& piece : pieces) {
            TTextRun run;
            run.Text = piece.text;
            if (piece.form == VerticalForm::Turned) {
                run.X = Rounded(centre + m.lineHeight() * m.aspect / 2);
                run.Y = Rounded(y);
                run.Dx = std::move(piece.dx);
                run.Turned = true;
            } else {
                run.Dx = m.advances(piece.text, m.aspect);
                double x = centre - double(Sum(run.Dx)) / 2;
                double cellY = y + cellShift;
                if (piece.form == VerticalForm::Corner) {
                    x = columnLeft + 0.6 * columnWidth;
                    cellY -= 0.6 * m.em;
                } else if (piece.form == VerticalForm::Small) {
                    x += 0.1 * columnWidth;
                    cellY -= 0.1 * m.em;
                }
                run.X = Rounded(x);
                run.Y = Rounded(cellY);
            }
            layout.Runs.push_back(std::move(run));
            y += piece.length + gap;
        }
        AddToExtent(layout.Extent, first,
                    {Rounded(columnLeft), Rounded(top + start), Rounded(columnLeft + columnWidth),
                     Rounded(y - gap)});
    }
    return layout;
}

TLabelLayout LayOut(const TMyCardLabel& label, const TLabelTypesetting& t, double aspect)
{
    Measure m;
    m.font = ToLogFont(label.DrawingFont());
    const FontShape shape = MeasureFontShape(m.font);
    m.em = EmHeight(m.font, shape);
    m.ascent = shape.ascent * m.em;
    m.descent = shape.descent * m.em;
    m.aspect = aspect;
    const std::vector<std::u16string> lines =
        SplitTextLines(QString::fromStdString(label.Caption()).toStdU16String());
    return t.Vertical ? LayOutVertical(label, t, m, lines) : LayOutHorizontal(label, t, m, lines);
}

} // namespace

TLabelLayout LayOutLabel(const TMyCardLabel& label, double aspect)
{
    return LayOut(label, label.Typesetting(), aspect);
}

TRect NaturalTextExtent(const TMyCardLabel& label)
{
    TLabelTypesetting natural = label.Typesetting();
    natural.Justify = false;
    return LayOut(label, natural, 1.0).Extent;
}

VerticalForm VerticalFormOf(char32_t c)
{
    switch (c) {
    case U'、':
    case U'。':
    case U'，':
    case U'．':
        return VerticalForm::Corner;
    case U'ぁ':
    case U'ぃ':
    case U'ぅ':
    case U'ぇ':
    case U'ぉ':
    case U'っ':
    case U'ゃ':
    case U'ゅ':
    case U'ょ':
    case U'ゎ':
    case U'ゕ':
    case U'ゖ':
    case U'ァ':
    case U'ィ':
    case U'ゥ':
    case U'ェ':
    case U'ォ':
    case U'ッ':
    case U'ャ':
    case U'ュ':
    case U'ョ':
    case U'ヮ':
    case U'ヵ':
    case U'ヶ':
        return VerticalForm::Small;
    case U'ー':
    case U'〜':
    case U'～':
    case U'…':
    case U'‥':
    case U'－':
    case U'＝':
    case U'「':
    case U'」':
    case U'『':
    case U'』':
    case U'（':
    case U'）':
    case U'【':
    case U'】':
    case U'〔':
    case U'〕':
    case U'〈':
    case U'〉':
    case U'《':
    case U'》':
    case U'［':
    case U'］':
    case U'｛':
    case U'｝':
    case U'＜':
    case U'＞':
    case U'〖':
    case U'〗':
        return VerticalForm::Turned;
    default:
        break;
    }
    if (c >= U'\u31F0' && c <= U'\u31FF') // small katakana for Ainu
        return VerticalForm::Small;
    if (c >= U'\u2010' && c <= U'\u2015') // hyphens and dashes
        return VerticalForm::Turned;
    if (c >= 0x20 && c <= 0x7E) // Latin letters, digits and their punctuation
        return VerticalForm::Turned;
    return VerticalForm::Upright;
}

/*
 * Splits a text once into literal pieces and field pieces, so that filling it in for a row is
 * plain concatenation. A field piece holds an index into the distinct names, and Expand hands that
 * index to its callback to get the value. Line breaks inside a value are left to OneLine, which
 * the caller applies first.
 */
#include "card/MergeFields.h"

#include <algorithm>

MergeTemplate::MergeTemplate(std::string_view text)
{
    std::string literal;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '{') {
            literal += text[i++];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '{') {
            literal += '{';
            i += 2;
            continue;
        }
        // Stopping at a second "{" lets a later field still open: in "{a{b}" the text "{a" stays
        // literal and {b} becomes a field.
        const size_t close = text.find_first_of("}{\r\n", i + 1);
        if (close == std::string_view::npos || text[close] != '}' || close == i + 1) {
            literal += text[i++];
            continue;
        }
        const std::string name(text.substr(i + 1, close - i - 1));
        const auto known = std::find(names_.begin(), names_.end(), name);
        // Taken before push_back, which may invalidate the iterator; for a new name it equals the
        // old size, the index the name is about to get.
        const int field = static_cast<int>(known - names_.begin());
        if (known == names_.end())
            names_.push_back(name);
        pieces_.push_back({std::move(literal), -1});
        literal.clear();
        pieces_.push_back({{}, field});
        i = close + 1;
    }
    if (!literal.empty())
        pieces_.push_back({std::move(literal), -1});
}

std::string MergeTemplate::Expand(const std::function<std::string_view(size_t)>& value) const
{
    std::string out;
    for (const Piece& piece : pieces_) {
        if (piece.field < 0)
            out += piece.literal;
        else
            out += value(static_cast<size_t>(piece.field));
    }
    return out;
}

std::string OneLine(std::string_view cell)
{
    std::string out;
    out.reserve(cell.size());
    for (size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '\r' && i + 1 < cell.size() && cell[i + 1] == '\n')
            continue; // the LF that follows becomes the space
        out += cell[i] == '\r' || cell[i] == '\n' ? ' ' : cell[i];
    }
    return out;
}

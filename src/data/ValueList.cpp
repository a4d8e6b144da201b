/*
 * Keeps pairs as whole "Name=Value" lines and searches them from the front on each access, so the
 * first of several equal names wins. Text and SetText convert between the lines and one string
 * with line ends.
 */
#include "data/ValueList.h"

#include <algorithm>

namespace {

// Bytes outside A to Z, those of UTF-8 sequences included, pass unchanged.
char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool NameMatches(std::string_view line, std::string_view name)
{
    const auto separator = line.find('=');
    if (separator == std::string_view::npos) {
        return false;
    }
    return std::ranges::equal(line.substr(0, separator), name,
                              [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

// The first line with that name, for const and non-const lists alike.
template <class Lines> auto FindLine(Lines& lines, std::string_view name)
{
    return std::ranges::find_if(
        lines, [name](const std::string& line) { return NameMatches(line, name); });
}

} // namespace

std::string TValueList::GetValue(std::string_view name) const
{
    const auto line = FindLine(lines_, name);
    // A matching line is known to contain "=". Only the first one separates, so "a=b=c" gives
    // "b=c".
    return line == lines_.end() ? std::string() : line->substr(line->find('=') + 1);
}

void TValueList::SetValue(std::string_view name, std::string_view value)
{
    std::string line;
    line.reserve(name.size() + 1 + value.size());
    line.append(name).append("=").append(value);
    // The whole line is replaced, so the name takes on the caller's spelling.
    if (const auto found = FindLine(lines_, name); found != lines_.end()) {
        *found = std::move(line);
    } else {
        lines_.push_back(std::move(line));
    }
}

std::string TValueList::Text() const
{
    std::string text;
    for (const auto& line : lines_) {
        text.append(line).append("\r\n");
    }
    return text;
}

void TValueList::SetText(std::string_view text)
{
    lines_.clear();
    size_t start = 0;
    while (start < text.size()) {
        const auto end = std::min(text.find_first_of("\r\n", start), text.size());
        lines_.emplace_back(text.substr(start, end - start));
        // Text ending in a terminator leaves the loop by its condition instead, without adding an
        // empty last line; "a\r\n\r\nb" gives "a", "" and "b".
        if (end == text.size()) {
            break;
        }
        // CR LF is one terminator; a lone CR or a lone LF is one too.
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
}

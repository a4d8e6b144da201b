#pragma once

#include <string>
#include <string_view>
#include <vector>

// An ordered list of text lines read as Name=Value pairs. The name is the text
// before the first "=", matched ignoring ASCII letter case; lines without "="
// are kept but never match.
class TValueList
{
public:
    // Value of the first line with that name; empty when there is none.
    std::string GetValue(std::string_view name) const;
    // Replaces the first line with that name, or appends one. An empty value
    // keeps the pair as "Name=".
    void SetValue(std::string_view name, std::string_view value);

    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void Clear() { lines_.clear(); }
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::vector<std::string>& Lines() const { return lines_; }

    // Every line followed by CR LF; an empty list gives an empty text.
    std::string Text() const;
    // Replaces the list with the lines of text, split at CR LF, lone LF or lone CR.
    void SetText(std::string_view text);

    bool operator==(const TValueList&) const = default;

private:
    std::vector<std::string> lines_;
};

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A text with merge fields: "{name}" stands for the cell of column "name" of the
// row being printed, "{{" for a literal "{". A "{" that opens no field (no closing
// "}" on the same line, or nothing between the braces) is kept as written.
class MergeTemplate
{
public:
    explicit MergeTemplate(std::string_view text);

    bool HasFields() const { return !names_.empty(); }
    // The names of the fields, each once, in the order they first appear.
    const std::vector<std::string>& FieldNames() const { return names_; }

    // The text with each field replaced by the value of its index in FieldNames.
    std::string Expand(const std::function<std::string_view(size_t field)>& value) const;

private:
    struct Piece
    {
        std::string literal;
        int field = -1; // index in names_, or -1 for a literal
    };
    std::vector<Piece> pieces_;
    std::vector<std::string> names_;
};

// A cell as a one-line text: each line break (CR LF, LF or CR) becomes a space.
std::string OneLine(std::string_view cell);

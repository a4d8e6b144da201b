/*
 * Cuts a text into lines in one pass, growing the last line until a break opens the next.
 */
#include "platform/TextLines.h"

std::vector<std::u16string> SplitTextLines(const std::u16string& text)
{
    std::vector<std::u16string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            // Taking CR LF as one break keeps "a\r\nb" at two lines, not three.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            // A break at the very end leaves an empty last line.
            lines.emplace_back();
            continue;
        }
        lines.back().push_back(c);
    }
    return lines;
}

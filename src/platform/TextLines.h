#pragma once

#include <string>
#include <vector>

// The lines of a text: CR LF, CR and LF each end a line, so a text typed on any
// system breaks where its writer broke it. An empty text is one empty line.
std::vector<std::u16string> SplitTextLines(const std::u16string& text);

#pragma once

#include "card/SheetLayout.h"

#include <stdexcept>
#include <string>

// The card stock file: one sheet layout as UTF-8 text, written by the print
// settings dialog and read by it and by cardcal-export's --stock.
//
//   # comment lines start with # or ;, blank lines are skipped
//   [stock]
//   name = My 2 x 4 stock          (optional)
//   page = Letter                  A4, Letter, B5 (JIS, 182 x 257 mm) or custom
//   page-width = 215.9             mm; needed for custom, ignored otherwise
//   page-height = 279.4
//   columns = 2
//   rows = 4
//   left = 15.0                    mm from the page's left edge to the first column
//   top = 22.0                     mm from the page's top edge to the first row
//   pitch-x = 95.0                 mm from one column's left edge to the next
//   pitch-y = 60.0                 mm from one row's top edge to the next
//
// Lengths are millimetres with at most one decimal. Keys are case-sensitive; a key
// this program does not know is skipped, so later versions can add some.

class StockFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The text of a stock file for layout.
std::string WriteStockText(const TSheetLayout& layout);
// The layout a stock file's text describes. Raises StockFileError, worded in
// language, for text that is not a stock file and for a layout that cannot be
// printed (LayoutProblem).
TSheetLayout ReadStockText(const std::string& text, TLanguage language);

// Writes the file through a temporary file beside it; raises StockFileError when it
// cannot be written, the old file then stays as it was.
void WriteStockFile(const std::string& fileName, const TSheetLayout& layout, TLanguage language);
// Reads a stock file; a layout without a name is named after the file.
TSheetLayout ReadStockFile(const std::string& fileName, TLanguage language);

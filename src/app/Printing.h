#pragma once

#include "card/SheetLayout.h"
#include "platform/Metafile.h"

#include <functional>

class QPrinter;
class QWidget;

// Prints one page of card stock, the card sheet or its test page: the print dialog,
// then, on paper of the stock's page size only, the page at true size with its
// corner on the sheet's corner. False when the dialog was cancelled or the paper
// refused (the message then told why).
bool PrintStockPage(QPrinter& printer, const TEnhMetaFile& page, const TSheetLayout& stock,
                    QWidget* parent);
// The same for count pages, page k (from 0) made by page(k) when it is printed, all
// in one print job.
bool PrintStockPages(QPrinter& printer, int count, const std::function<TEnhMetaFile(int)>& page,
                     const TSheetLayout& stock, QWidget* parent);

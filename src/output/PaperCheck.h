#pragma once

#include "card/SheetLayout.h"
#include "platform/Types.h"

#include <string>

// The paper a printer reports, measured in millimetres, and the texts the print
// commands show when it is not A4.
struct TPaperSize
{
    long double Width = 0;  // mm
    long double Height = 0; // mm
};

// Size of the physical rectangle (printer pixels) at the printer's pixels per inch.
TPaperSize PaperSizeMm(const TRect& physical, int logPixelsX, int logPixelsY);

// A4 portrait: the width rounds to 210 and the height to 297 (halves to even).
bool IsA4(const TPaperSize& paper);
// The paper is the page: width and height round to the same whole millimetres
// (halves to even), portrait as given.
bool PaperIsPage(const TPaperSize& paper, long double pageWidth, long double pageHeight);

// "用紙サイズがA4ではありません（H mm x W mm）", height first, one decimal each,
// then a line break and secondLine.
std::string PaperNotA4Message(const TPaperSize& paper, const std::string& secondLine);
// The same for the page of a card stock: "A4", "Letter", "B5", and for a page of
// its own size "設定した大きさ（H mm x W mm）" in place of "A4".
std::string PaperNotPageMessage(const TPaperSize& paper, const TSheetLayout& page,
                                const std::string& secondLine);

extern const char* const kCardPrintCaption;     // "名刺の印刷"
extern const char* const kCardPrintRefusal;     // "印刷を中止します。"
extern const char* const kCalendarPrintCaption; // "カレンダーの印刷"
extern const char* const kCalendarPrintStretchAsk; // "用紙サイズに合わせて伸縮して印刷しますか？"

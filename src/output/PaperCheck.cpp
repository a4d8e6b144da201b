/*
 * Turns a printer's pixel rectangle into millimetres, compares it with a page in whole
 * millimetres, and words the Japanese message for paper that does not match. The measured size
 * stays unrounded between these steps: the check rounds it to whole millimetres, the message to
 * one decimal.
 */
#include "output/PaperCheck.h"

#include <charconv>
#include <cmath>

const char* const kCardPrintCaption = "名刺の印刷";
const char* const kCardPrintRefusal = "印刷を中止します。";
const char* const kCalendarPrintCaption = "カレンダーの印刷";
const char* const kCalendarPrintStretchAsk = "用紙サイズに合わせて伸縮して印刷しますか？";

TPaperSize PaperSizeMm(const TRect& physical, int logPixelsX, int logPixelsY)
{
    const long double width = physical.Right - physical.Left;
    const long double height = physical.Bottom - physical.Top;
    // 2480 x 3508 pixels at 300 per inch give 209.97 x 297.01 mm, which passes as A4.
    return TPaperSize{width / logPixelsX * 25.4L, height / logPixelsY * 25.4L};
}

bool IsA4(const TPaperSize& paper)
{
    // A width of 210.5 still rounds to 210 and passes; a height of 297.5 rounds to 298 and does
    // not.
    return PaperIsPage(paper, 210, 297);
}

bool PaperIsPage(const TPaperSize& paper, long double pageWidth, long double pageHeight)
{
    // nearbyint rounds halves to even in the default rounding mode, which the
    // program never changes.
    return std::nearbyint(paper.Width) == std::nearbyint(pageWidth) &&
           std::nearbyint(paper.Height) == std::nearbyint(pageHeight);
}

namespace {
// "%.1f" without the locale: the C library follows LC_NUMERIC, which Qt sets from
// the environment, and a decimal comma would be wrong here.
std::string OneDecimal(long double value)
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    // to_chars writes no terminating null, so the text is bounded by the end pointer it returns.
    return std::string(buffer, result.ptr);
}
} // namespace

namespace {
std::string PaperNotMessage(const TPaperSize& paper, const std::string& pageName,
                            const std::string& secondLine)
{
    return "用紙サイズが" + pageName + "ではありません（" + OneDecimal(paper.Height) + "mm x " +
           OneDecimal(paper.Width) + "mm）\r\n" + secondLine;
}
} // namespace

std::string PaperNotA4Message(const TPaperSize& paper, const std::string& secondLine)
{
    return PaperNotMessage(paper, "A4", secondLine);
}

std::string PaperNotPageMessage(const TPaperSize& paper, const TSheetLayout& page,
                                const std::string& secondLine)
{
    // Only a custom page is named by its measurements, height before width like the paper's own.
    const std::string name = page.Page == TPageKind::Custom
                                 ? "設定した大きさ（" + Mm01Text(page.PageHeight) + "mm x " +
                                       Mm01Text(page.PageWidth) + "mm）"
                                 : PageKindKey(page.Page);
    return PaperNotMessage(paper, name, secondLine);
}

#include "card/QrCode.h"

#include "platform/TextCodes.h"
#include "platform/Types.h"

#include <qrencode.h>

#include <map>
#include <memory>

namespace {

struct QrCodeDeleter
{
    void operator()(QRcode* code) const { QRcode_free(code); }
};
using QrCodePtr = std::unique_ptr<QRcode, QrCodeDeleter>;

QRecLevel ToQrencode(QrLevel level)
{
    switch (level) {
    case QrLevel::L:
        return QR_ECLEVEL_L;
    case QrLevel::M:
        return QR_ECLEVEL_M;
    case QrLevel::Q:
        return QR_ECLEVEL_Q;
    case QrLevel::H:
        break;
    }
    return QR_ECLEVEL_H;
}

// The text in code page 932, or nothing when a character has no code there.
std::optional<std::string> ToCp932(const std::string& utf8)
{
    try {
        return Utf8ToCp932(utf8);
    } catch (const PlatformError&) {
        return std::nullopt; // byte mode holds every text
    }
}

// True when every non-ASCII character is a two-byte code the Kanji mode holds
// (0x8140-0x9FFC, 0xE040-0xEBBF) and there is at least one. A backslash or a
// tilde rules it out: readers take the single bytes of such a code as JIS X 0201,
// where those bytes are the yen sign and the overline, and a vCard's escapes
// would be read as yen signs.
bool FitsKanjiMode(const std::string& sjis)
{
    bool anyKanji = false;
    for (size_t i = 0; i < sjis.size(); ++i) {
        const auto lead = static_cast<unsigned char>(sjis[i]);
        if (lead == '\\' || lead == '~')
            return false;
        if (lead < 0x80)
            continue;
        if (i + 1 == sjis.size())
            return false;
        const unsigned code = lead << 8 | static_cast<unsigned char>(sjis[++i]);
        if (!((code >= 0x8140 && code <= 0x9FFC) || (code >= 0xE040 && code <= 0xEBBF)))
            return false;
        anyKanji = true;
    }
    return anyKanji;
}

QrSymbol SymbolOf(const QRcode& code)
{
    QrSymbol symbol;
    symbol.Size = code.width;
    symbol.Modules.resize(static_cast<size_t>(code.width) * code.width);
    for (size_t i = 0; i < symbol.Modules.size(); ++i)
        symbol.Modules[i] = code.data[i] & 1;
    return symbol;
}

} // namespace

std::optional<QrSymbol> EncodeQr(const std::string& text, QrLevel level)
{
    if (text.empty() || text.find('\0') != std::string::npos)
        return std::nullopt;
    const QRecLevel ec = ToQrencode(level);
    QrCodePtr code;
    if (const std::optional<std::string> sjis = ToCp932(text); sjis && FitsKanjiMode(*sjis))
        code.reset(QRcode_encodeString(sjis->c_str(), 0, ec, QR_MODE_KANJI, 1));
    else
        code.reset(QRcode_encodeString(text.c_str(), 0, ec, QR_MODE_8, 1));
    if (!code)
        return std::nullopt;
    return SymbolOf(*code);
}

std::vector<QrRun> DarkRuns(const QrSymbol& symbol)
{
    std::vector<QrRun> runs;
    for (int y = 0; y < symbol.Size; ++y) {
        int x = 0;
        while (x < symbol.Size) {
            if (!symbol.Dark(x, y)) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < symbol.Size && symbol.Dark(x, y))
                ++x;
            runs.push_back({y, first, x});
        }
    }
    return runs;
}

std::vector<QrRectangle> DarkRectangles(const QrSymbol& symbol)
{
    std::vector<QrRectangle> rectangles;
    // The rectangles that reach the row before, by their columns.
    std::map<std::pair<int, int>, size_t> open;
    std::map<std::pair<int, int>, size_t> next;
    int row = -1;
    for (const QrRun& run : DarkRuns(symbol)) {
        if (run.Row != row) {
            open = std::move(next);
            next.clear();
            if (run.Row != row + 1)
                open.clear();
            row = run.Row;
        }
        const std::pair<int, int> columns{run.First, run.Last};
        if (const auto above = open.find(columns); above != open.end()) {
            rectangles[above->second].Bottom = run.Row + 1;
            next.emplace(columns, above->second);
        } else {
            next.emplace(columns, rectangles.size());
            rectangles.push_back({run.First, run.Row, run.Last, run.Row + 1});
        }
    }
    return rectangles;
}

const char* QrLevelName(QrLevel level)
{
    static const char* const kNames[] = {"L", "M", "Q", "H"};
    return kNames[static_cast<int>(level)];
}

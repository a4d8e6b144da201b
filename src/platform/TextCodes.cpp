/*
 * Converts text between UTF-8, UTF-16 and code page 932. UTF-8 is decoded by hand in DecodeUtf8,
 * while code page 932 goes through iconv, with one converter per direction kept alive in each
 * thread that needs it. DecodeCp932 chains the two by way of UTF-8, and TextFileAsUtf8 tries UTF-8
 * before code page 932. Undecodable input gives an empty optional, while a conversion the system
 * lacks throws.
 */
#include "platform/TextCodes.h"

#include "platform/Types.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace {

// Owns one iconv descriptor. The descriptor carries state between calls, so it is neither copied
// nor shared between threads.
class IconvConverter
{
public:
    IconvConverter(const char* to, const char* from) : handle_(iconv_open(to, from))
    {
        if (handle_ == invalid())
            throw PlatformError(std::string("The character conversion from ") + from + " to " + to +
                                " is not available on this system");
    }
    ~IconvConverter() { iconv_close(handle_); }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    std::optional<std::string> convert(std::string_view input, size_t* stoppedAt)
    {
        // A failed call may leave a shift state behind; start every text afresh.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        // Twice the input holds nearly every text (a double-byte character becomes
        // three bytes of UTF-8); half-width katakana, one byte to three, grow it.
        std::string output(input.size() * 2 + 16, '\0');
        char* in = const_cast<char*>(input.data()); // iconv's signature; it does not write
        size_t inLeft = input.size();
        size_t written = 0;
        for (;;) {
            // The last call, with no input, writes what a shift state still holds.
            const bool flushing = inLeft == 0;
            char* out = output.data() + written;
            size_t outLeft = output.size() - written;
            const size_t result = flushing ? iconv(handle_, nullptr, nullptr, &out, &outLeft)
                                           : iconv(handle_, &in, &inLeft, &out, &outLeft);
            // iconv moves its pointers even when it stops early, so the output so far is kept and
            // the next round goes on from there.
            written = output.size() - outLeft;
            if (result != static_cast<size_t>(-1)) {
                if (flushing)
                    break;
            } else if (errno == E2BIG) {
                // 100 bytes of half-width katakana start with a buffer of 216 bytes, which 72
                // characters fill; the next round has 432 and takes the other 28.
                output.resize(output.size() * 2);
            } else {
                // inLeft still counts from the start of the sequence that failed.
                if (stoppedAt)
                    *stoppedAt = input.size() - inLeft;
                return std::nullopt;
            }
        }
        output.resize(written);
        return output;
    }

private:
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }
    iconv_t handle_;
};

// One converter a direction and thread: a file of many lines would otherwise open
// one for each line.
IconvConverter& FromCp932()
{
    // If the constructor throws, the variable stays uninitialised and the next call tries again.
    thread_local IconvConverter converter("UTF-8", "CP932");
    return converter;
}

IconvConverter& ToCp932()
{
    thread_local IconvConverter converter("CP932", "UTF-8");
    return converter;
}

} // namespace

std::optional<std::u16string> DecodeUtf8(std::string_view bytes)
{
    std::u16string out;
    // UTF-16 never needs more units than UTF-8 has bytes, so this is enough.
    out.reserve(bytes.size());
    const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char lead = byteAt(i);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // Sequence length, payload bits of the lead byte, smallest code point allowed.
        int length = 4;
        char32_t cp = lead & 0x07;
        char32_t minimum = 0x10000;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) != 0xF0) {
            // Stray continuation bytes (0x80 to 0xBF) and leads from 0xF8 up end here.
            return std::nullopt;
        }
        if (i + length > bytes.size())
            return std::nullopt;
        // Each byte adds six bits: E3 81 82 gives 3, then 0xC1, then 0x3042.
        for (int k = 1; k < length; ++k) {
            const unsigned char next = byteAt(i + k);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        // U+1F600 leaves 0xF600, which becomes the pair D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += length;
    }
    return out;
}

bool IsUtf8(std::string_view bytes)
{
    return DecodeUtf8(bytes).has_value();
}

std::optional<std::string> Cp932ToUtf8(std::string_view bytes, size_t* stoppedAt)
{
    return FromCp932().convert(bytes, stoppedAt);
}

std::optional<std::u16string> DecodeCp932(std::string_view bytes)
{
    const std::optional<std::string> utf8 = Cp932ToUtf8(bytes);
    return utf8 ? DecodeUtf8(*utf8) : std::nullopt;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8)
{
    return ToCp932().convert(utf8, nullptr);
}

std::optional<std::string> TextFileAsUtf8(std::string_view bytes, size_t* badLine)
{
    // A text valid in both encodings, such as plain ASCII, counts as UTF-8 and is returned
    // unchanged, byte order mark included.
    if (IsUtf8(bytes))
        return std::string(bytes);
    if (std::optional<std::string> converted = Cp932ToUtf8(bytes))
        return converted;
    if (badLine) {
        *badLine = 1;
        for (size_t start = 0; start < bytes.size(); ++*badLine) {
            // Neither encoding uses the byte 0x0A inside a longer character, so cutting here
            // splits none. min turns npos into the end of a last line without a line feed.
            const size_t end = std::min(bytes.find('\n', start), bytes.size());
            const std::string_view line = bytes.substr(start, end - start);
            if (!IsUtf8(line) && !Cp932ToUtf8(line))
                break;
            start = end + 1;
        }
    }
    return std::nullopt;
}

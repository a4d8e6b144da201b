#include "calendar/HolidayText.h"

#include "platform/Types.h"

#include <QChar>
#include <QList>
#include <QString>

#include <iconv.h>

namespace {

class IconvConverter
{
public:
    IconvConverter(const char* to, const char* from) : handle_(iconv_open(to, from))
    {
        if (handle_ == invalid())
            throw PlatformError(std::string("The character conversion from ") + from +
                                " is not available on this system");
    }
    ~IconvConverter() { iconv_close(handle_); }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    // The converted bytes, or nothing when the input holds an invalid or cut sequence.
    std::optional<std::string> convert(const std::string& input)
    {
        // A failed call may leave a shift state behind; start every text afresh.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        std::string output(input.size() * 4 + 16, '\0');
        char* in = const_cast<char*>(input.data()); // iconv's signature; it does not write
        size_t inLeft = input.size();
        char* out = output.data();
        size_t outLeft = output.size();
        if (iconv(handle_, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1))
            return std::nullopt;
        if (iconv(handle_, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1))
            return std::nullopt;
        output.resize(output.size() - outLeft);
        return output;
    }

private:
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }
    iconv_t handle_;
};

} // namespace

std::optional<std::u16string> DecodeUtf8(const std::string& bytes)
{
    std::u16string out;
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
            return std::nullopt;
        }
        if (i + length > bytes.size())
            return std::nullopt;
        for (int k = 1; k < length; ++k) {
            const unsigned char next = byteAt(i + k);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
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

std::optional<std::u16string> DecodeCp932(const std::string& bytes)
{
    // One converter for the whole run: a file of many lines would otherwise open one
    // per line. Everything runs on the main thread.
    static IconvConverter converter("UTF-16LE", "CP932");
    const std::optional<std::string> utf16 = converter.convert(bytes);
    if (!utf16)
        return std::nullopt;
    std::u16string out;
    out.reserve(utf16->size() / 2);
    for (size_t i = 0; i + 1 < utf16->size(); i += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>((*utf16)[i]) |
                                            (static_cast<unsigned char>((*utf16)[i + 1]) << 8)));
    return out;
}

std::string HolidayNameKey(const std::string& name)
{
    const std::optional<std::u16string> text = DecodeUtf8(name);
    if (!text)
        return 'B' + name;
    // Folded code point by code point, as QString's case-insensitive comparison does,
    // so equal keys are exactly the names that comparison calls equal.
    std::u32string folded;
    for (const char32_t cp : QString::fromStdU16String(*text).toUcs4())
        folded.push_back(QChar::toCaseFolded(cp));
    return 'U' + QString::fromUcs4(folded.data(), qsizetype(folded.size())).toStdString();
}

std::string ReadableHolidayName(const std::string& name)
{
    if (const std::optional<std::u16string> text = DecodeUtf8(name))
        return name;
    if (const std::optional<std::u16string> text = DecodeCp932(name))
        return QString::fromStdU16String(*text).toStdString();
    return QString::fromUtf8(name).toStdString();
}

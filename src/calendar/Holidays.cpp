#include "calendar/Holidays.h"

#include "platform/Types.h"

#include <QDate>
#include <QFile>
#include <QString>

#include <iconv.h>

#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

THolidayTable HolidayList;

namespace {

uint64_t nextRevision()
{
    static uint64_t counter = 0;
    return ++counter;
}

// ---- Text decoding -------------------------------------------------------------

// Strict UTF-8: overlong forms, surrogates, code points above U+10FFFF and cut
// sequences make the whole text undecodable.
std::optional<std::u16string> decodeUtf8(const std::string& bytes)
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

// Windows code page 932, which differs from plain Shift-JIS on a few characters.
std::optional<std::u16string> decodeCp932(const std::string& bytes)
{
    IconvConverter converter("UTF-16LE", "CP932");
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

// ---- Value parsing -------------------------------------------------------------

// Plain ASCII decimal digits with an optional leading minus, in 32 bits.
template <typename CharT> std::optional<int32_t> readInteger(std::basic_string_view<CharT> text)
{
    std::string ascii;
    for (CharT c : text) {
        if (c != CharT('-') && (c < CharT('0') || c > CharT('9')))
            return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    if (ascii.empty() || (ascii[0] == '-' && ascii.size() == 1))
        return std::nullopt;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

// A number field of a rule: 0 when it is not a valid decimal integer.
int fieldValue(std::u16string_view text)
{
    return readInteger(text).value_or(0);
}

int weekdayOfLetter(char16_t letter)
{
    static constexpr std::u16string_view letters = u"日月火水木金土";
    const size_t index = letters.find(letter);
    return index == std::u16string_view::npos ? -1 : static_cast<int>(index);
}

// The rule of a decoded value: "M月第N<weekday>曜..." or "M月D日...", 0 when invalid.
int32_t parseRuleText(std::u16string_view text)
{
    constexpr size_t npos = std::u16string_view::npos;
    const size_t nth = text.find(u"月第");
    const size_t youbi = text.find(u"曜");
    if (nth != npos && nth >= 1 && youbi != npos && youbi == nth + 4) {
        const int month = fieldValue(text.substr(0, nth));
        const int occurrence = fieldValue(text.substr(nth + 2, 1));
        const int weekday = weekdayOfLetter(text[nth + 3]);
        if (month < 1 || month > 12 || occurrence < 1 || occurrence > 4 || weekday < 0)
            return 0;
        return month * 100 + 40 + occurrence * 10 + weekday;
    }
    const size_t gatsu = text.find(u"月");
    const size_t nichi = text.find(u"日");
    if (gatsu == npos || gatsu < 1 || nichi == npos || nichi <= gatsu + 1)
        return 0;
    const int month = fieldValue(text.substr(0, gatsu));
    const int day = fieldValue(text.substr(gatsu + 1, nichi - gatsu - 1));
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return 0;
    return month * 100 + day;
}

// ---- Names ---------------------------------------------------------------------

// Names are compared ignoring letter case when both decode as UTF-8; other bytes
// (a Shift-JIS file's names) must match exactly, since folding ASCII letters could
// merge the trail bytes of different double-byte characters.
bool sameName(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    const std::optional<std::u16string> textA = decodeUtf8(a);
    const std::optional<std::u16string> textB = decodeUtf8(b);
    if (!textA || !textB)
        return false;
    return QString::fromStdU16String(*textA).compare(QString::fromStdU16String(*textB),
                                                     Qt::CaseInsensitive) == 0;
}

// ---- File lines ----------------------------------------------------------------

std::vector<std::string> splitLines(const std::string& contents)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // A UTF-8 byte order mark (as some editors write) is not part of the first name.
    if (contents.starts_with("\xEF\xBB\xBF"))
        start = 3;
    while (start < contents.size()) {
        const size_t end = contents.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(contents.substr(start));
            break;
        }
        lines.push_back(contents.substr(start, end - start));
        start = end + 1;
        if (contents[end] == '\r' && start < contents.size() && contents[start] == '\n')
            ++start;
    }
    return lines;
}

std::string readWholeFile(const std::string& fileName)
{
    QFile file(QString::fromStdString(fileName));
    const auto fail = [&](const QString& reason) {
        return PlatformError("Cannot read the holiday file \"" + fileName +
                             "\": " + reason.toStdString());
    };
    if (!file.open(QIODevice::ReadOnly))
        throw fail(file.errorString());
    std::string contents;
    std::array<char, 65536> buffer;
    for (;;) {
        const qint64 count = file.read(buffer.data(), buffer.size());
        if (count < 0)
            throw fail(file.errorString());
        if (count == 0)
            break;
        contents.append(buffer.data(), static_cast<size_t>(count));
    }
    return contents;
}

// ---- Equinoxes -----------------------------------------------------------------

// Per remainder of the year mod 4: the day that holds up to and including a year.
struct EquinoxSpan
{
    uint16_t lastYear;
    uint16_t day;
};
using EquinoxRow = std::array<EquinoxSpan, 3>;

constexpr std::array<EquinoxRow, 4> kVernal{{
    {{{1956, 21}, {2088, 20}, {2099, 19}}},
    {{{1989, 21}, {2099, 20}, {2099, 20}}},
    {{{2022, 21}, {2099, 20}, {2099, 20}}},
    {{{1923, 22}, {2055, 21}, {2099, 20}}},
}};
constexpr std::array<EquinoxRow, 4> kAutumnal{{
    {{{2008, 23}, {2099, 22}, {2099, 22}}},
    {{{1917, 24}, {2041, 23}, {2099, 22}}},
    {{{1946, 24}, {2074, 23}, {2099, 22}}},
    {{{1979, 24}, {2099, 23}, {2099, 23}}},
}};

int equinoxDay(const EquinoxRow& row, uint16_t year)
{
    for (const EquinoxSpan& span : row)
        if (year <= span.lastYear)
            return span.day;
    return 0;
}

} // namespace

const THolidayEntries& BuiltInHolidays()
{
    static const THolidayEntries entries = {
        {"元旦", 101},          {"建国記念の日", 211}, {"昭和の日", 429},    {"憲法記念日", 503},
        {"みどりの日", 504},    {"こどもの日", 505},   {"山の日", 811},      {"文化の日", 1103},
        {"勤労感謝の日", 1123}, {"天皇誕生日", 1223},  {"成人の日", 161},    {"海の日", 771},
        {"敬老の日", 971},      {"体育の日", 1061},    {"海の日", 20200723}, {"体育の日", 20200724},
        {"山の日", 20200810},
    };
    return entries;
}

THolidayTable::THolidayTable()
{
    LoadBuiltIn();
}

void THolidayTable::Assign(THolidayEntries entries)
{
    items_ = std::move(entries);
    revision_ = nextRevision();
}

void THolidayTable::LoadBuiltIn()
{
    Assign(BuiltInHolidays());
}

int32_t ParseHolidayValue(const std::string& valueBytes)
{
    if (const std::optional<int32_t> number = readInteger(std::string_view(valueBytes));
        number && *number != 0)
        return *number;
    int32_t code = 0;
    if (const std::optional<std::u16string> text = decodeUtf8(valueBytes))
        code = parseRuleText(*text);
    if (code == 0)
        if (const std::optional<std::u16string> text = decodeCp932(valueBytes))
            code = parseRuleText(*text);
    return code;
}

void LoadHolidaysFromBytes(const std::string& contents)
{
    THolidayEntries entries;
    for (const std::string& line : splitLines(contents)) {
        const size_t equals = line.find('=');
        std::string name = equals == std::string::npos ? std::string() : line.substr(0, equals);
        const int32_t code =
            ParseHolidayValue(equals == std::string::npos ? line : line.substr(equals + 1));
        if (code > 0)
            entries.push_back({std::move(name), code});
    }
    HolidayList.Assign(std::move(entries));
}

void LoadHolidays(const std::string& fileName)
{
    LoadHolidaysFromBytes(readWholeFile(fileName));
}

THolidayEntries MakeYearHolidayList(int year)
{
    THolidayEntries result;
    for (const THoliday& entry : HolidayList) {
        if (entry.Code <= 10000) {
            result.push_back(entry);
            continue;
        }
        if (entry.Code / 10000 != year)
            continue;
        for (THoliday& earlier : result) {
            if (sameName(earlier.Name, entry.Name)) {
                earlier.Code = entry.Code % 10000;
                break;
            }
        }
    }
    return result;
}

std::shared_ptr<const THolidayEntries> CachedYearHolidayList(int year)
{
    static uint64_t cachedRevision = 0;
    static std::map<int, std::shared_ptr<const THolidayEntries>> cache;
    if (cachedRevision != HolidayList.Revision()) {
        cache.clear();
        cachedRevision = HolidayList.Revision();
    }
    auto& slot = cache[year];
    if (!slot)
        slot = std::make_shared<const THolidayEntries>(MakeYearHolidayList(year));
    return slot;
}

bool IsEquinoxDay(uint16_t year, uint16_t month, uint16_t day)
{
    if (year < 1900 || year > 2099)
        return false;
    if (month == 3)
        return day == equinoxDay(kVernal[year % 4], year);
    if (month == 9)
        return day == equinoxDay(kAutumnal[year % 4], year);
    return false;
}

int GetHolidayKind(uint16_t year, uint16_t month, uint16_t day, int weekday, uint16_t prevYear,
                   uint16_t prevMonth, uint16_t prevDay, const THolidayEntries& yearList)
{
    if (weekday == 0)
        return hkSunday;
    if (IsEquinoxDay(year, month, day))
        return hkEquinox;
    if (weekday == 1 && IsEquinoxDay(prevYear, prevMonth, prevDay))
        return hkEquinoxSubstitute;
    for (const THoliday& entry : yearList) {
        const int m = entry.Code / 100;
        const int o = entry.Code % 100;
        if (month == m) {
            if (day == o)
                return hkFixedDate;
            if (o > 40 && (day + 6) / 7 == (o - 40) / 10 && o % 10 == weekday)
                return hkNthWeekday;
        }
        if (weekday == 1 && prevMonth == m && prevDay == o)
            return hkSubstitute;
    }
    return hkNone;
}

int HolidayKindOf(const QDate& date)
{
    const int weekday = date.dayOfWeek() % 7; // Qt: 1 = Monday ... 7 = Sunday
    QDate previous;
    if (weekday == 1)
        previous = date.addDays(-1);
    const auto year = static_cast<uint16_t>(date.year());
    return GetHolidayKind(year, static_cast<uint16_t>(date.month()),
                          static_cast<uint16_t>(date.day()), weekday,
                          static_cast<uint16_t>(previous.isValid() ? previous.year() : 0),
                          static_cast<uint16_t>(previous.isValid() ? previous.month() : 0),
                          static_cast<uint16_t>(previous.isValid() ? previous.day() : 0),
                          *CachedYearHolidayList(date.year()));
}

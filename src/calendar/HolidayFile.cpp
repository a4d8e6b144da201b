/*
 * Turns the bytes of a holiday file into rule codes and replaces the program-wide HolidayList with
 * them. The bytes are cut into lines, each line is split at its first equals sign, and the value
 * becomes a code, either as a plain integer or as Japanese rule text. Names stay undecoded; only
 * values are decoded, and only when they are not a nonzero integer. The table is assigned once,
 * after the whole input has been read and parsed.
 */
#include "calendar/HolidayText.h"
#include "calendar/Holidays.h"

#include "platform/TextCodes.h"
#include "platform/Types.h"

#include <QFile>
#include <QString>

#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

namespace {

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
    // A number too large for 32 bits sets error; a minus further in, as in "1-2", stops the
    // conversion early, so end falls short.
    if (error != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

// A number field of a rule: 0 when it is not a valid decimal integer.
int fieldValue(std::u16string_view text)
{
    // 0 lies below the lowest month, occurrence and day, so the range checks in parseRuleText also
    // reject text that is no number.
    return readInteger(text).value_or(0);
}

// The position in the string is the W digit of a rule code, so the order of the letters matters.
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
    // Requiring 曜 exactly four places after 月 leaves one character each for occurrence and
    // weekday, and guarantees that text[nth + 3] exists.
    if (nth != npos && nth >= 1 && youbi != npos && youbi == nth + 4) {
        const int month = fieldValue(text.substr(0, nth));
        const int occurrence = fieldValue(text.substr(nth + 2, 1));
        const int weekday = weekdayOfLetter(text[nth + 3]);
        if (month < 1 || month > 12 || occurrence < 1 || occurrence > 4 || weekday < 0)
            return 0;
        // 10月第2月曜 gives 1000 + 40 + 20 + 1 = 1061. The last two digits run from 50 to 86, clear of
        // the days 1 to 31, which is how dayOfRule tells the forms apart.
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
    // 11月3日 gives 1103. The day is not checked against the month's length: 2月30日 gives 230, for
    // which dayOfRule finds no date.
    return month * 100 + day;
}

// Splitting before decoding works for both encodings, since no byte of a multibyte UTF-8 or
// Shift-JIS character equals CR, LF or '='.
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
        return PlatformError("祝日ファイルを読み込めません: " + fileName + " (" +
                             reason.toStdString() + ")");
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

} // namespace

int32_t ParseHolidayValue(const std::string& valueBytes)
{
    if (const std::optional<int32_t> number = readInteger(std::string_view(valueBytes));
        number && *number != 0)
        return *number;
    int32_t code = 0;
    if (const std::optional<std::u16string> text = DecodeUtf8(valueBytes))
        code = parseRuleText(*text);
    // Text that decodes as UTF-8 but holds no rule still gets a second reading as Shift-JIS.
    if (code == 0)
        if (const std::optional<std::u16string> text = DecodeCp932(valueBytes))
            code = parseRuleText(*text);
    return code;
}

void LoadHolidaysFromBytes(const std::string& contents)
{
    THolidayEntries entries;
    for (const std::string& line : splitLines(contents)) {
        const size_t equals = line.find('=');
        std::string name = equals == std::string::npos ? std::string() : line.substr(0, equals);
        // A line without '=' is all value, and its rule gets an empty name.
        const int32_t code =
            ParseHolidayValue(equals == std::string::npos ? line : line.substr(equals + 1));
        if (code > 0)
            entries.push_back({std::move(name), code});
    }
    // File order is kept, because a one-off moves only a rule listed before it. Assign also
    // changes the revision, which makes HolidaysOfYear drop its cached years. Input without a
    // valid line leaves the table empty.
    HolidayList.Assign(std::move(entries));
}

void LoadHolidays(const std::string& fileName)
{
    LoadHolidaysFromBytes(readWholeFile(fileName));
}

/*
 * Names the years of a span of days by Japanese era. EraYearsText walks a constant table of era
 * starts from oldest to newest, cuts the span to each era and joins the parts of the eras it
 * names, their numbers worded by yearNumber, which takes kanji from KanjiNumber for lang 2.
 */
#include "calendar/JapaneseEra.h"

#include <algorithm>
#include <array>

namespace {

struct Era
{
    QDate Start;
    const char* Name;
    const char* Romaji;
};

// Oldest first; each lasts until the day before the next.
const std::array<Era, 5>& eras()
{
    static const std::array<Era, 5> table = {{
        {QDate(1868, 1, 1), "明治", "Meiji"},
        {QDate(1912, 7, 30), "大正", "Taisho"},
        {QDate(1926, 12, 25), "昭和", "Showa"},
        {QDate(1989, 1, 8), "平成", "Heisei"},
        {QDate(2019, 5, 1), "令和", "Reiwa"},
    }};
    return table;
}

std::string yearNumber(int year, int lang)
{
    if (lang != 1 && lang != 2)
        return std::to_string(year);
    // Tested before the kanji branch, which would otherwise write the first year as 一.
    if (year == 1)
        return "元";
    return lang == 2 ? KanjiNumber(year) : std::to_string(year);
}

} // namespace

std::string KanjiNumber(int value)
{
    static constexpr std::array<const char*, 10> digits = {"",   "一", "二", "三", "四",
                                                           "五", "六", "七", "八", "九"};
    if (value < 1 || value > 99)
        return std::to_string(value);
    const int tens = value / 10;
    // A single ten is written without 一 before it: 15 gives 十五, 42 gives 四十二.
    std::string text = tens > 1 ? digits[static_cast<size_t>(tens)] : "";
    if (tens > 0)
        text += "十";
    return text + digits[static_cast<size_t>(value % 10)];
}

std::string EraYearsText(const QDate& first, const QDate& last, int lang, const char* suffix,
                         int fiscalYear)
{
    if (first.year() < kFirstEraYear || last < first)
        return {};
    const bool japanese = lang == 1 || lang == 2;
    std::string text;
    for (size_t index = 0; index < eras().size(); ++index) {
        const Era& era = eras()[index];
        // An era outside the span ends up with from after to and is skipped below; the newest era
        // has no end, so there the span's own last day stands.
        const QDate from = std::max(first, era.Start);
        const QDate to =
            index + 1 < eras().size() ? std::min(last, eras()[index + 1].Start.addDays(-1)) : last;
        // Era years count from 1 in the calendar year of the start: with base 2018, 2019 is year 1
        // and 2027 is year 9.
        const int base = era.Start.year() - 1;
        // A fiscal year that began before an era's first calendar year keeps its
        // older name: April 1988 to March 1989 is 昭和63年度 only.
        if (from > to || (fiscalYear && fiscalYear <= base))
            continue;
        const int firstYear = (fiscalYear ? fiscalYear : from.year()) - base;
        const int lastYear = (fiscalYear ? fiscalYear : to.year()) - base;
        std::string part = japanese ? era.Name : std::string(era.Romaji) + " ";
        part += yearNumber(firstYear, lang);
        if (lastYear != firstYear)
            part += (japanese ? "〜" : "-") + yearNumber(lastYear, lang);
        part += suffix;
        if (!text.empty())
            text += japanese ? "・" : " / ";
        text += part;
    }
    return text;
}

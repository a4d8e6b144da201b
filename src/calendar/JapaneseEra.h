#pragma once

#include <QDate>

#include <string>

// The year of the Japanese era (和暦) beside the western one. The eras change on
// the days the law gives them (大正 on 1912-07-30, 昭和 on 1926-12-25, 平成 on
// 1989-01-08, 令和 on 2019-05-01); 明治 counts from 1868, and its years before 6
// (1873, the first on the Gregorian calendar) are not named.

// The first year named.
inline constexpr int kFirstEraYear = 1873;

// The era years of the days first..last, each era with the years it holds there,
// in the language of the calendar (1 Japanese, 2 classical Japanese, anything
// else English) and with suffix after each year (年 or 年度):
//   2027-01-01..2027-12-31, 1, "年"    令和9年
//   2019-01-01..2019-12-31, 1, "年"    平成31年・令和元年
//   2026-07-01..2027-06-30, 1, "年"    令和8〜9年
//   2027-01-01..2027-12-31, 2, "年"    令和九年
//   2019-01-01..2019-12-31, 0, ""      Heisei 31 / Reiwa 1
// An era that begins after a fiscal year's first calendar year does not name it.
// A fiscal year is named as a whole: fiscalYear (else 0) gives the number and
// first..last the days that decide the eras. "" before kFirstEraYear.
std::string EraYearsText(const QDate& first, const QDate& last, int lang, const char* suffix,
                         int fiscalYear = 0);

// A number 1..99 in kanji as years are written: 9 九, 10 十, 31 三十一.
std::string KanjiNumber(int value);

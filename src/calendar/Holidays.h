#pragma once

#include <QDate>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Japanese national holidays: a table of named rules, the effective list of one
// year, equinox days, and the days off the law derives from them (substitute
// holidays and citizens' holidays).
//
// A rule's code takes one of three forms (M month, D day, N occurrence 1..4,
// W weekday 0 = Sunday ... 6 = Saturday):
//   M*100 + D                  every year on M/D
//   M*100 + 40 + N*10 + W      every year on the N-th weekday W of month M
//   year*10000 + M*100 + D     a one-off: in that year only, the earlier entry of
//                              the same name falls on M/D instead

inline constexpr int kFirstRuleYear = 0;
inline constexpr int kLastRuleYear = 9999;

struct THoliday
{
    std::string Name; // raw bytes: UTF-8 for the built-in rules, the file's bytes otherwise
    int32_t Code = 0;
    // The years the rule is in force, both included; a file's rules hold in every year.
    int FirstYear = kFirstRuleYear;
    int LastYear = kLastRuleYear;

    bool InForce(int year) const { return year >= FirstYear && year <= LastYear; }
    friend bool operator==(const THoliday&, const THoliday&) = default;
};

using THolidayEntries = std::vector<THoliday>;

// The program-wide rule table. Every change goes through Assign, so the cached
// year lists can tell that they are out of date.
class THolidayTable
{
public:
    THolidayTable(); // the built-in rules

    const THolidayEntries& Items() const { return items_; }
    size_t Count() const { return items_.size(); }
    const THoliday& operator[](size_t index) const { return items_[index]; }
    THolidayEntries::const_iterator begin() const { return items_.begin(); }
    THolidayEntries::const_iterator end() const { return items_.end(); }
    // The name of entry index as HolidayNameKey gives it, worked out once per Assign.
    const std::string& NameKey(size_t index) const { return keys_[index]; }

    void Assign(THolidayEntries entries);
    void LoadBuiltIn();
    // Changes with every Assign; never repeats within a run.
    uint64_t Revision() const { return revision_; }

private:
    THolidayEntries items_;
    std::vector<std::string> keys_;
    uint64_t revision_ = 0;
};

extern THolidayTable HolidayList;

// The built-in rules, as the law gave them in each year (HolidayRules.cpp).
const THolidayEntries& BuiltInHolidays();

// Replaces HolidayList by the valid lines of a "name=value" file in UTF-8 or
// Shift-JIS; lines end at CR, LF or CR LF, and lines whose value is not a rule are
// dropped. A file that cannot be read raises PlatformError naming the file and
// leaves HolidayList as it was.
void LoadHolidays(const std::string& fileName);

// The same for file contents already in memory.
void LoadHolidaysFromBytes(const std::string& contents);

// The code of one value text (raw bytes), or 0 when it is not a rule; a plain
// decimal integer is returned as it stands, also when it is negative.
int32_t ParseHolidayValue(const std::string& valueBytes);

// The rules of HolidayList in force in one calendar year, one-offs applied and
// removed: a one-off moves the first earlier rule of the same name (letter case
// ignored). A fresh list each call; its cost grows linearly with the table.
THolidayEntries MakeYearHolidayList(int year);

// True for the equinox days of the table for 1900 to 2099, false outside it.
bool IsEquinoxDay(uint16_t year, uint16_t month, uint16_t day);

// Holiday kinds; 0 is the only one that is not a day off.
enum : int
{
    hkNone = 0,
    hkSunday = 1,
    hkFixedDate = 2,
    hkSubstitute = 3, // substitute holiday for a named holiday on a Sunday
    hkEquinox = 4,
    hkEquinoxSubstitute = 5, // substitute holiday for an equinox day on a Sunday
    hkNthWeekday = 6,
    hkCitizensHoliday = 7, // a day between two holidays
};

struct THolidayDate
{
    QDate Date;
    int Kind = hkNone; // never hkSunday: a named holiday on a Sunday keeps its own kind
    std::string Name;  // UTF-8
    friend bool operator==(const THolidayDate&, const THolidayDate&) = default;
};

// Every holiday of a calendar year in date order: the days of the rules in force and
// the equinox days, also those on a Sunday, and the substitute and citizens'
// holidays the law derives from them. Built once per year and kept until
// HolidayList changes.
std::shared_ptr<const std::vector<THolidayDate>> HolidaysOfYear(int year);

// The kind of a date: hkSunday for every Sunday, otherwise its kind in
// HolidaysOfYear, or hkNone.
int HolidayKindOf(const QDate& date);

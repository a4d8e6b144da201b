#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QDate;

// Japanese national holidays: a table of named rules, the effective list of one
// year, equinox days and substitute holidays.
//
// A rule's code takes one of three forms (M month, D day, N occurrence 1..4,
// W weekday 0 = Sunday ... 6 = Saturday):
//   M*100 + D                  every year on M/D
//   M*100 + 40 + N*10 + W      every year on the N-th weekday W of month M
//   year*10000 + M*100 + D     a one-off: in that year only, the earlier entry of
//                              the same name falls on M/D instead

struct THoliday
{
    std::string Name; // raw bytes: UTF-8 for the built-in rules, the file's bytes otherwise
    int32_t Code = 0;
    friend bool operator==(const THoliday&, const THoliday&) = default;
};

using THolidayEntries = std::vector<THoliday>;

// The program-wide rule table. Every change goes through Assign, so the cached
// effective lists can tell that they are out of date.
class THolidayTable
{
public:
    THolidayTable(); // the built-in rules

    const THolidayEntries& Items() const { return items_; }
    size_t Count() const { return items_.size(); }
    const THoliday& operator[](size_t index) const { return items_[index]; }
    THolidayEntries::const_iterator begin() const { return items_.begin(); }
    THolidayEntries::const_iterator end() const { return items_.end(); }

    void Assign(THolidayEntries entries);
    void LoadBuiltIn();
    // Changes with every Assign; never repeats within a run.
    uint64_t Revision() const { return revision_; }

private:
    THolidayEntries items_;
    uint64_t revision_ = 0;
};

extern THolidayTable HolidayList;

// The 17 built-in rules, in table order.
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
// removed. A fresh list each call.
THolidayEntries MakeYearHolidayList(int year);

// MakeYearHolidayList, built once per year and kept until HolidayList changes.
std::shared_ptr<const THolidayEntries> CachedYearHolidayList(int year);

bool IsEquinoxDay(uint16_t year, uint16_t month, uint16_t day);

// Holiday kinds.
enum : int
{
    hkNone = 0,
    hkSunday = 1,
    hkFixedDate = 2,
    hkSubstitute = 3, // Monday after a fixed-date holiday on a Sunday
    hkEquinox = 4,
    hkEquinoxSubstitute = 5, // Monday after an equinox day on a Sunday
    hkNthWeekday = 6,
};

// weekday: 0 = Sunday ... 6 = Saturday. For a Monday the Prev values are the date of
// the Sunday before, zeros otherwise. yearList is the effective list of year.
int GetHolidayKind(uint16_t year, uint16_t month, uint16_t day, int weekday, uint16_t prevYear,
                   uint16_t prevMonth, uint16_t prevDay, const THolidayEntries& yearList);

// GetHolidayKind of a date against the cached effective list of its year.
int HolidayKindOf(const QDate& date);

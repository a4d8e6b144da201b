#pragma once

#include <array>

// The parts of the National Holidays Act (国民の祝日に関する法律) that the rule table
// of Holidays.h cannot hold: the equinox days, and the dates from which the law
// derives further days off from the named holidays. Dates are yyyymmdd.
namespace HolidayLaw {

// The equinox holidays, on the days of the equinox table, from the first year they
// were observed (the Act came into force on 20 July 1948).
struct EquinoxHoliday
{
    const char* name;
    int month;
    int firstYear;
};
inline constexpr std::array<EquinoxHoliday, 2> kEquinoxHolidays{{
    {"春分の日", 3, 1949},
    {"秋分の日", 9, 1948},
}};

// 振替休日, from the amendment of 12 April 1973: a holiday on a Sunday gives the
// Monday after off, unless that Monday is itself a holiday ...
inline constexpr int kSubstituteFrom = 19730412;
// ... and from 1 January 2007 the first following day that is not a holiday.
inline constexpr int kSubstituteToNextFreeDayFrom = 20070101;
// 国民の休日, from the amendment of 27 December 1985: a day that is neither a Sunday
// nor a holiday and lies between two holidays is a day off.
inline constexpr int kCitizensHolidayFrom = 19851227;

// The name both kinds of derived days carry in the published calendar.
inline constexpr const char* kDerivedDayName = "休日";

} // namespace HolidayLaw

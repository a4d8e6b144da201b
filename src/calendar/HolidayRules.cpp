#include "calendar/Holidays.h"

// The built-in rules: the named holidays of the National Holidays Act (国民の祝日に
// 関する法律, Act No. 178 of 1948) with the years each form was in force, and the
// holidays set by laws of their own. The Act came into force on 20 July 1948, so
// the holidays of the first half of that year begin in 1949. Codes as in
// Holidays.h: 1061 is the second (N = 2) Monday (W = 1) of October. The equinox
// days and the days the law derives are in HolidayRules.h.
const THolidayEntries& BuiltInHolidays()
{
    static const THolidayEntries entries = {
        {"元日", 101, 1949, kLastRuleYear},
        {"成人の日", 115, 1949, 1999},
        {"成人の日", 161, 2000, kLastRuleYear}, // second Monday (1998 amendment)
        {"建国記念の日", 211, 1967, kLastRuleYear},
        {"天皇誕生日", 429, 1949, 1988},
        {"天皇誕生日", 1223, 1989, 2018},
        {"天皇誕生日", 223, 2020, kLastRuleYear}, // none in 2019
        {"みどりの日", 429, 1989, 2006},
        {"昭和の日", 429, 2007, kLastRuleYear},
        {"憲法記念日", 503, 1949, kLastRuleYear},
        {"みどりの日", 504, 2007, kLastRuleYear},
        {"こどもの日", 505, 1949, kLastRuleYear},
        {"海の日", 720, 1996, 2002},
        {"海の日", 771, 2003, kLastRuleYear}, // third Monday (2001 amendment)
        {"山の日", 811, 2016, kLastRuleYear},
        {"敬老の日", 915, 1966, 2002},
        {"敬老の日", 971, 2003, kLastRuleYear}, // third Monday (2001 amendment)
        {"体育の日", 1010, 1966, 1999},
        {"体育の日", 1061, 2000, 2019}, // second Monday (1998 amendment)
        {"スポーツの日", 1061, 2020, kLastRuleYear},
        {"文化の日", 1103, 1948, kLastRuleYear},
        {"勤労感謝の日", 1123, 1948, kLastRuleYear},

        // Holidays of one year, each set by a law of its own.
        {"結婚の儀", 410, 1959, 1959}, // the Crown Prince Akihito's wedding
        {"大喪の礼", 224, 1989, 1989}, // the Showa Emperor's funeral
        {"即位礼正殿の儀", 1112, 1990, 1990},
        {"結婚の儀", 609, 1993, 1993}, // the Crown Prince Naruhito's wedding
        {"天皇の即位の日", 501, 2019, 2019},
        {"即位礼正殿の儀", 1022, 2019, 2019},

        // The Olympic Games in Tokyo (special measures act, amended 2020).
        {"海の日", 20200723},
        {"スポーツの日", 20200724},
        {"山の日", 20200810},
        {"海の日", 20210722},
        {"スポーツの日", 20210723},
        {"山の日", 20210808},
    };
    return entries;
}

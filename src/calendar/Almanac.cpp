/*
 * Computes the Japanese lunisolar calendar for a range of dates: lunar dates, rokuyo, solar terms
 * and moon phases. The TAlmanac constructor does the astronomical work once, turning instants in
 * universal time into JST dates and filling months_ and events_ in ascending order. LunarDateOf
 * and EventsOn then only search these lists by bisection, so they depend on that order.
 * SharedAlmanac keeps a few finished almanacs for reuse, as building one is the costly part.
 */
#include "calendar/Almanac.h"

#include "calendar/Astronomy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <stdexcept>

namespace {

// The index is the sun's longitude divided by 15 degrees: 0 is 春分 at 0 degrees, 18 is 冬至 at 270.
// Even indices are the principal terms that decide the leap months.
constexpr std::array<const char*, 24> kSolarTermNames = {
    "春分", "清明", "穀雨", "立夏", "小満", "芒種", "夏至", "小暑", "大暑", "立秋", "処暑", "白露",
    "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至", "小寒", "大寒", "立春", "雨水", "啓蟄",
};
constexpr std::array<const char*, 4> kPhaseNames = {"新月", "上弦", "満月", "下弦"};
// RokuyoName indexes this with the value of TRokuyo, so the order must follow that enumeration.
constexpr std::array<const char*, 6> kRokuyoNames = {"先勝", "友引", "先負",
                                                     "仏滅", "大安", "赤口"};

constexpr int kWinterSolsticeTerm = 18; // 270 degrees
constexpr double kTropicalYear = 365.242189;
constexpr double kJstOffsetDays = 9.0 / 24;

// The instant (jdUT) at which a day begins in JST.
double jstMidnight(const QDate& date)
{
    // A date's Julian day number stands for noon UT, hence the half day; JST is nine hours ahead.
    // For 1 January 2000, 2451545 becomes 2451544.125, which is 15:00 UT on 31 December.
    return static_cast<double>(date.toJulianDay()) - 0.5 - kJstOffsetDays;
}

struct JstTime
{
    QDate Date;
    int Minute = 0;
};

// The reverse of jstMidnight: the whole part is the date, the fraction the minute of the day.
JstTime jstTimeOf(double jdUT)
{
    const double jst = jdUT + kJstOffsetDays + 0.5;
    const double day = std::floor(jst);
    const int minute = static_cast<int>(std::lround((jst - day) * 1440));
    // Rounding in the last half minute of a day gives 1440; it is held at 1439, so the event shows
    // 23:59 on its own date instead of 24:00.
    return {QDate::fromJulianDay(static_cast<qint64>(day)), std::min(minute, 1439)};
}

// The solar terms term, term + step, ... from the one near nearJdUT until the
// instant passes endJdUT.
std::vector<std::pair<int, double>> solarTerms(int term, int step, double nearJdUT, double endJdUT)
{
    std::vector<std::pair<int, double>> terms;
    double near = nearJdUT;
    for (;;) {
        const double instant = SolarLongitudeInstant(term * 15.0, near);
        terms.emplace_back(term, instant);
        // Tested after the term is added, so the list ends with the first term beyond endJdUT and
        // is never empty.
        if (instant > endJdUT)
            return terms;
        term = (term + step) % 24;
        // The mean spacing, about 15.2 days for step 1 and 30.4 for step 2, is only the starting
        // guess for the next search.
        near = instant + kTropicalYear * step / 24;
    }
}

} // namespace

std::string LunarDateText(const TLunarDate& date)
{
    return (date.Leap ? "閏" : "") + std::to_string(date.Month) + "/" + std::to_string(date.Day);
}

TRokuyo RokuyoOf(const TLunarDate& date)
{
    // (month + day) mod 6 counts from 大安; 1/1 gives 2, 先勝.
    static constexpr std::array<TRokuyo, 6> byRemainder = {TRokuyo::Taian,  TRokuyo::Shakko,
                                                           TRokuyo::Sensho, TRokuyo::Tomobiki,
                                                           TRokuyo::Senbu,  TRokuyo::Butsumetsu};
    // A leap month counts with its plain number: 閏4/1 gives 5, 仏滅, just as 4/1 does.
    return byRemainder[static_cast<size_t>((date.Month + date.Day) % 6)];
}

const char* RokuyoName(TRokuyo rokuyo)
{
    return kRokuyoNames[static_cast<size_t>(rokuyo)];
}

const char* AlmanacEventName(const TAlmanacEvent& event)
{
    return event.Kind == TAlmanacEventKind::SolarTerm
               ? kSolarTermNames[static_cast<size_t>(event.Index)]
               : kPhaseNames[static_cast<size_t>(event.Index)];
}

std::string AlmanacEventText(const TAlmanacEvent& event)
{
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d", event.Minute / 60, event.Minute % 60);
    return std::string(AlmanacEventName(event)) + " " + time;
}

bool TAlmanac::CoversYear(int year)
{
    return year >= kFirstAstronomyYear && year <= kLastAstronomyYear;
}

bool TAlmanac::Covers(const QDate& first, const QDate& last)
{
    return first.isValid() && last.isValid() && first <= last && CoversYear(first.year()) &&
           CoversYear(last.year());
}

// Throws std::out_of_range before any computation if Covers refuses the range. The calculation
// itself reaches from the December before first's year to the December after last's year.
TAlmanac::TAlmanac(const QDate& first, const QDate& last) : first_(first), last_(last)
{
    if (!Covers(first, last))
        throw std::out_of_range("the almanac covers the years " +
                                std::to_string(kFirstAstronomyYear) + " to " +
                                std::to_string(kLastAstronomyYear));
    const double begin = jstMidnight(first);
    // Midnight after last, so that the whole of last lies before end.
    const double end = jstMidnight(last.addDays(1));

    // The months are counted between the months of two winter solstices: the one
    // before first and the one after last.
    const double solsticeBefore =
        SolarLongitudeInstant(270, jstMidnight(QDate(first.year() - 1, 12, 21)));
    const double solsticeAfter =
        SolarLongitudeInstant(270, jstMidnight(QDate(last.year() + 1, 12, 21)));
    // One month of margin before the solstice and two after it, so that the search for a term's
    // month below finds a start on or before its day.
    const int firstLunation = LunationNear(solsticeBefore) - 1;
    std::vector<double> newMoons;
    for (int lunation = firstLunation; lunation <= LunationNear(solsticeAfter) + 2; ++lunation)
        newMoons.push_back(MoonPhaseInstant(lunation, 0));
    std::vector<QDate> starts;
    // A lunar month begins on the JST date of its new moon, whatever the hour.
    for (double newMoon : newMoons)
        starts.push_back(jstTimeOf(newMoon).Date);

    // The principal terms each month holds.
    std::vector<int> principalTerms(starts.size(), 0);
    std::vector<size_t> solsticeMonths;
    // Step 2 visits only the principal terms. The end lies one day before the closing solstice, so
    // the list stops with that solstice even if its instant comes out slightly different this
    // time.
    for (const auto& [term, instant] :
         solarTerms(kWinterSolsticeTerm, 2, solsticeBefore, solsticeAfter - 1)) {
        const QDate day = jstTimeOf(instant).Date;
        // Finds the last month starting on or before the day. Dates are compared, not instants, so
        // a term on the day of a new moon belongs to the new month even if it comes earlier that
        // day.
        const auto month = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), day) -
                                               starts.begin() - 1);
        ++principalTerms[month];
        if (term == kWinterSolsticeTerm)
            solsticeMonths.push_back(month);
    }
    for (size_t span = 0; span + 1 < solsticeMonths.size(); ++span) {
        const size_t from = solsticeMonths[span];
        const size_t to = solsticeMonths[span + 1];
        // From one solstice month to the next there are 12 or 13 months; only 13 call for a leap
        // month.
        bool leapLeft = to - from == 13;
        int number = 11;
        for (size_t month = from; month < to; ++month) {
            // Only the first month without a principal term becomes the leap month, and it repeats
            // the number before it: 11, 12, 1, 2, 閏2, 3 and so on to 10.
            const bool leap = leapLeft && month != from && principalTerms[month] == 0;
            if (leap)
                leapLeft = false;
            else if (month != from)
                number = number % 12 + 1;
            months_.push_back({starts[month], number, leap});
        }
    }

    // The solar terms and moon phases of first..last.
    std::vector<std::pair<double, TAlmanacEvent>> events;
    const auto add = [&](double instant, TAlmanacEventKind kind, int index) {
        const JstTime time = jstTimeOf(instant);
        if (time.Date >= first && time.Date <= last)
            events.emplace_back(instant, TAlmanacEvent{kind, index, time.Date, time.Minute});
    };
    // Terrestrial time taken for universal time: near enough to pick the term before.
    const int termBefore = static_cast<int>(SunApparentLongitude(begin) / 15);
    // The list starts around first and runs one term past end; add drops what falls outside the
    // range.
    for (const auto& [term, instant] : solarTerms(termBefore, 1, begin, end))
        add(instant, TAlmanacEventKind::SolarTerm, term);
    // New moons are taken from the list used for the month starts, so 新月 falls on the first day of
    // its lunar month.
    for (int lunation = LunationNear(begin) - 1; lunation <= LunationNear(end) + 1; ++lunation)
        for (int phase = 0; phase < 4; ++phase)
            add(phase == 0 ? newMoons[static_cast<size_t>(lunation - firstLunation)]
                           : MoonPhaseInstant(lunation, phase),
                TAlmanacEventKind::MoonPhase, phase);
    // Terms and phases were added in separate runs; EventsOn needs them in one order of time.
    std::sort(events.begin(), events.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [instant, event] : events)
        events_.push_back(event);
}

std::optional<TLunarDate> TAlmanac::LunarDateOf(const QDate& date) const
{
    // Needed at the far end too: after the last month the search would still find that month and
    // count its days on without limit.
    if (date < first_ || date > last_)
        return std::nullopt;
    const auto next =
        std::upper_bound(months_.begin(), months_.end(), date,
                         [](const QDate& day, const Month& month) { return day < month.Start; });
    if (next == months_.begin())
        return std::nullopt;
    // next is the first month starting after date, so the one before it holds date. Its start
    // counts as day 1: a month from 11 January gives 5 for 15 January.
    const Month& month = *std::prev(next);
    return TLunarDate{month.Number, static_cast<int>(month.Start.daysTo(date)) + 1, month.Leap};
}

std::vector<TAlmanacEvent> TAlmanac::EventsOn(const QDate& date) const
{
    // Not std::ranges: clang's fuzz build cannot compile its subrange of these iterators.
    struct ByDate
    {
        bool operator()(const TAlmanacEvent& e, const QDate& d) const { return e.Date < d; }
        bool operator()(const QDate& d, const TAlmanacEvent& e) const { return d < e.Date; }
    };
    // equal_range compares in both directions, which is why ByDate has two overloads. A date
    // without events gives an empty vector.
    const auto [first, last] = std::equal_range(events_.begin(), events_.end(), date, ByDate{});
    return {first, last};
}

std::shared_ptr<const TAlmanac> SharedAlmanac(const QDate& first, const QDate& last)
{
    // A few ranges: the page's year and those stepped to and back.
    constexpr size_t kKept = 4;
    static std::mutex mutex;
    static std::vector<std::shared_ptr<const TAlmanac>> kept;
    {
        const std::lock_guard lock(mutex);
        for (auto entry = kept.begin(); entry != kept.end(); ++entry)
            if ((*entry)->First() == first && (*entry)->Last() == last) {
                // Moves the hit to the front and shifts those before it back by one: A, B, C
                // becomes C, A, B. The last entry is thus the one unused the longest.
                std::rotate(kept.begin(), entry, std::next(entry));
                return kept.front();
            }
    }
    // Built without holding the lock, so other threads can fetch kept almanacs meanwhile. Two
    // threads asking for the same new range may each build one. If the constructor throws, the
    // list is unchanged.
    auto almanac = std::make_shared<const TAlmanac>(first, last);
    const std::lock_guard lock(mutex);
    kept.insert(kept.begin(), almanac);
    // Dropping an entry only gives up this list's share; callers still holding the almanac keep it
    // alive.
    if (kept.size() > kKept)
        kept.pop_back();
    return almanac;
}

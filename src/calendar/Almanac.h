#pragma once

#include <QDate>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a Japanese calendar prints beside the days, worked out from the Sun and
// the Moon in Japan Standard Time: the twenty-four solar terms (二十四節気), the
// four phases of the moon, the traditional lunisolar date (旧暦) and the six-day
// cycle (六曜) that follows from it.
//
// The lunisolar months follow the rules of the National Astronomical
// Observatory: a month begins on the JST day of a new moon; the principal terms
// (中気, the Sun at multiples of 30 degrees) name the months, the month of the
// winter solstice being the eleventh; between two such months the months are
// counted on from 11, and only where thirteen months lie between them is the
// first month without a principal term a leap month, named after the month
// before it. That gives 閏11月 in 2033, as Japan's calendar publishers print it,
// and keeps the numbering where one month holds two principal terms.

struct TLunarDate
{
    int Month = 0; // 1..12
    int Day = 0;   // 1..30
    bool Leap = false;
    friend bool operator==(const TLunarDate&, const TLunarDate&) = default;
};

// "閏11/4", "1/1".
std::string LunarDateText(const TLunarDate& date);

// In their cycle's order; the first day of the first month is 先勝.
enum class TRokuyo
{
    Sensho,
    Tomobiki,
    Senbu,
    Butsumetsu,
    Taian,
    Shakko,
};
TRokuyo RokuyoOf(const TLunarDate& date);
const char* RokuyoName(TRokuyo rokuyo);

enum class TAlmanacEventKind
{
    SolarTerm, // Index 0..23: the Sun at Index * 15 degrees, 0 the vernal equinox (春分)
    MoonPhase, // Index 0 new moon, 1 first quarter, 2 full moon, 3 last quarter
};

struct TAlmanacEvent
{
    TAlmanacEventKind Kind = TAlmanacEventKind::SolarTerm;
    int Index = 0;
    // The JST day of the instant, and its time of day in minutes rounded to the
    // nearest (one that would round up to midnight stays 23:59 of its day).
    QDate Date;
    int Minute = 0;
};

// "立春", "新月", ...
const char* AlmanacEventName(const TAlmanacEvent& event);
// "立春 05:27": the name and the JST time.
std::string AlmanacEventText(const TAlmanacEvent& event);

class TAlmanac
{
public:
    // Whether every day from first to last lies in the years the astronomy covers.
    static bool Covers(const QDate& first, const QDate& last);
    static bool CoversYear(int year);

    // Works out the days first..last; throws std::out_of_range unless Covers.
    TAlmanac(const QDate& first, const QDate& last);

    QDate First() const { return first_; }
    QDate Last() const { return last_; }
    // Nothing for a day outside First..Last.
    std::optional<TLunarDate> LunarDateOf(const QDate& date) const;
    // The solar terms and moon phases of the days, in time order.
    const std::vector<TAlmanacEvent>& Events() const { return events_; }
    std::vector<TAlmanacEvent> EventsOn(const QDate& date) const;

private:
    struct Month
    {
        QDate Start;
        int Number = 0;
        bool Leap = false;
    };
    QDate first_;
    QDate last_;
    std::vector<Month> months_; // by start; the first begins on or before first_
    std::vector<TAlmanacEvent> events_;
};

// The almanac of first..last, worked out once and kept while it is asked for
// again: the page draws itself anew for every change and every repaint.
// Thread-safe; throws as TAlmanac does.
std::shared_ptr<const TAlmanac> SharedAlmanac(const QDate& first, const QDate& last);

#pragma once

#include "calendar/OwnDates.h"

#include <QDate>

#include <string>
#include <vector>

// One line of the legend below the months: a date, a span, or a repetition in words
// ("毎週月曜 週次定例"), with the name of what falls on it.
struct TLegendEntry
{
    QDate First; // where the entry stands in date order
    TDateKind Kind = TDateKind::Event;
    std::string Text;
    friend bool operator==(const TLegendEntry&, const TLegendEntry&) = default;
};

// The entries for the dates shown from first to last (both included), in date order.
// Single days of the same kind and name that follow one rule (every week, every
// other week, the nth or last weekday or the same day of every month) become one
// entry with the rule in words, its first and last day when it does not run through
// the whole range, and the few days it leaves out; days in a row become a span.
// Linear in the dates after sorting.
std::vector<TLegendEntry> LegendEntries(const TOwnDates& shown, const QDate& first,
                                        const QDate& last);

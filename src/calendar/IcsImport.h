#pragma once

#include "calendar/OwnDates.h"

#include <QDate>

#include <stdexcept>
#include <string>

// Own dates from an iCalendar (.ics) file as calendar programs export it, read by
// libical: every VEVENT that falls within the calendar's months, its repetitions
// (RRULE, RDATE less EXDATE, moved occurrences) expanded, all-day events over
// their days up to the exclusive DTEND, and timed events dated in Japan time.

enum class TIcsProblem
{
    Unreadable, // cannot be opened or read; Detail holds the system's reason
    TooLarge,
    NotICalendar,
    Truncated, // ends before its components do
    BadLine,   // a line libical could not read; Detail holds libical's words
    TooMany,   // a repetition or a date count beyond reason
    BadDate,   // a date or time that is none; Detail names the event and the value
};

// The file as a whole is refused: nothing of it is imported. The text (for the
// window) names the line; the export tool words Problem, Line and Detail itself.
class IcsError : public std::runtime_error
{
public:
    IcsError(TIcsProblem problem, size_t line, std::string detail);
    TIcsProblem Problem;
    size_t Line; // 1 for the first line of the file; 0 for the file as a whole
    std::string Detail;
};

// The dates of the events that touch first..last (both included), in date order,
// each of the kind given; an event over several days is one date with its span.
TOwnDates ImportIcs(const std::string& contents, const QDate& first, const QDate& last,
                    TDateKind kind);
TOwnDates LoadIcs(const std::string& fileName, const QDate& first, const QDate& last,
                  TDateKind kind);

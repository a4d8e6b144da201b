#include "calendar/IcsImport.h"

#include "calendar/IcsRules.h"
#include "platform/TextCodes.h"

#include <libical/ical.h>

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTimeZone>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Calendar exports of many years stay far below these; beyond them the file is
// refused rather than left to run the window out of time or memory.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
constexpr int kMaxNesting = 16;
constexpr size_t kMaxDates = 20000;
// Extra and excluded dates (RDATE, EXDATE values) of the whole file: each costs
// libical a property of its own.
constexpr size_t kMaxListedDates = 200000;

// Owns the root of a parsed tree. Freeing the root frees its children too, so the component and
// property pointers used elsewhere are borrowed and must not outlive it.
struct ComponentDeleter
{
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

struct ParserDeleter
{
    void operator()(icalparser* parser) const { icalparser_free(parser); }
};
using ParserPtr = std::unique_ptr<icalparser, ParserDeleter>;

// The file's content lines, unfolded (a line starting with a space or tab goes on
// the line before), each with the number of the file line it starts on. libical
// is handed these lines one by one: its own line reader takes time growing with
// the square of a line's length.
struct ContentLine
{
    std::string text;
    size_t number;
};

std::vector<ContentLine> contentLines(std::string_view contents)
{
    std::vector<ContentLine> lines;
    lines.reserve(static_cast<size_t>(std::count(contents.begin(), contents.end(), '\n')) + 1);
    size_t number = 0;
    for (size_t start = 0; start < contents.size();) {
        size_t end = contents.find('\n', start);
        if (end == std::string_view::npos)
            end = contents.size();
        std::string_view line = contents.substr(start, end - start);
        start = end + 1;
        ++number;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!lines.empty() && (line.starts_with(' ') || line.starts_with('\t')))
            lines.back().text += line.substr(1);
        else
            lines.push_back({std::string(line), number});
    }
    return lines;
}

// iCalendar is UTF-8; an older Japanese program may write Shift-JIS. Judged line by
// unfolded line, as a fold may cut a character in two.
void convertToUtf8(std::vector<ContentLine>& lines)
{
    const auto isUtf8 = [](const ContentLine& line) { return IsUtf8(line.text); };
    const auto notUtf8 = std::find_if_not(lines.begin(), lines.end(), isUtf8);
    if (notUtf8 == lines.end())
        return;
    std::vector<std::string> converted;
    converted.reserve(lines.size());
    for (const ContentLine& line : lines) {
        std::optional<std::string> text = Cp932ToUtf8(line.text);
        if (!text) {
            const auto neither = std::find_if(lines.begin(), lines.end(), [](const ContentLine& l) {
                return !IsUtf8(l.text) && !Cp932ToUtf8(l.text);
            });
            throw IcsError(TIcsProblem::BadLine,
                           (neither != lines.end() ? *neither : *notUtf8).number,
                           "neither UTF-8 nor Shift-JIS");
        }
        converted.push_back(std::move(*text));
    }
    for (size_t index = 0; index < lines.size(); ++index)
        lines[index].text = std::move(converted[index]);
}

// Only the text is raised to upper case, so the prefix must be given in upper case already; a
// prefix with small letters would not match.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == b;
           });
}

// Raises one name to upper case to meet the rule of startsWithNoCase; with equal sizes its prefix
// test becomes a test for equality.
bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           startsWithNoCase(b, QByteArray(a.data(), a.size()).toUpper().toStdString());
}

// Checks that BEGIN and END lines pair up, which libical does not report but
// answers with no calendar at all.
void checkStructure(const std::vector<ContentLine>& lines)
{
    const auto firstLine = std::find_if(lines.begin(), lines.end(),
                                        [](const ContentLine& line) { return !line.text.empty(); });
    if (firstLine == lines.end() || !startsWithNoCase(firstLine->text, "BEGIN:VCALENDAR"))
        throw IcsError(TIcsProblem::NotICalendar, firstLine == lines.end() ? 0 : firstLine->number,
                       "the file does not begin with BEGIN:VCALENDAR");
    // The components begun and not yet closed, innermost last. The pointers hold because the lines
    // are not changed during the check.
    std::vector<const ContentLine*> open;
    for (const ContentLine& line : lines) {
        if (startsWithNoCase(line.text, "BEGIN:")) {
            // An outermost BEGIN may come again after the previous calendar has closed, so a file
            // with several calendars in a row passes.
            if (open.empty() && !startsWithNoCase(line.text, "BEGIN:VCALENDAR"))
                throw IcsError(TIcsProblem::BadLine, line.number,
                               "a component outside the calendar");
            if (open.size() >= kMaxNesting)
                throw IcsError(TIcsProblem::TooMany, line.number, "components nest too deeply");
            open.push_back(&line);
        } else if (startsWithNoCase(line.text, "END:")) {
            // The 6 and 4 skip "BEGIN:" and "END:", leaving the component names to compare.
            if (open.empty() || !sameName(open.back()->text.substr(6), line.text.substr(4)))
                throw IcsError(TIcsProblem::BadLine, line.number,
                               open.empty() ? "END without BEGIN"
                                            : "END does not close " + open.back()->text);
            open.pop_back();
        } else if (open.empty() && !line.text.empty()) {
            throw IcsError(TIcsProblem::BadLine, line.number, "a line outside the calendar");
        }
    }
    if (!open.empty())
        throw IcsError(TIcsProblem::Truncated, lines.back().number,
                       "the file ends before the " + open.back()->text.substr(6) +
                           " begun on line " + std::to_string(open.back()->number) + " is closed");
}

// What of a calendar reaches libical: its time zones whole, and of its events the
// properties that date and name them, and every line that is not a property (for
// libical to report). Alarms, descriptions, attendees, other components and
// extensions never do, so that a file full of them costs no more than reading it.
class LineFilter
{
public:
    bool Wanted(std::string_view line)
    {
        const bool begins = startsWithNoCase(line, "BEGIN:");
        if (begins || startsWithNoCase(line, "END:")) {
            const std::string_view rest = line.substr(begins ? 6 : 4);
            if (begins) {
                if (!skipping() && !componentWanted(rest))
                    skippedAt_ = open_.size();
                open_.push_back(QByteArray(rest.data(), static_cast<qsizetype>(rest.size()))
                                    .toUpper()
                                    .toStdString());
                return !skipping();
            }
            const bool wanted = !skipping();
            if (!open_.empty())
                open_.pop_back();
            if (skippedAt_ == open_.size())
                skippedAt_ = kNotSkipping; // the skipped component ends here
            return wanted;
        }
        if (skipping())
            return false;
        if (open_.empty() || open_.back() != "VEVENT")
            return true;
        const size_t end = line.find_first_of(";:");
        if (end == std::string_view::npos)
            return true;
        const std::string_view name = line.substr(0, end);
        for (std::string_view used : {"DTSTART", "DTEND", "DURATION", "RRULE", "RDATE", "EXDATE",
                                      "RECURRENCE-ID", "UID", "SUMMARY", "STATUS"})
            if (sameName(name, used))
                return true;
        return !std::all_of(name.begin(), name.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
        });
    }

    // Within an event, its BEGIN and END lines included once Wanted has seen them.
    bool InEvent() const { return open_.size() >= 2 && open_[1] == "VEVENT"; }

private:
    static constexpr size_t kNotSkipping = SIZE_MAX;
    bool skipping() const { return skippedAt_ != kNotSkipping; }
    bool componentWanted(std::string_view name) const
    {
        if (open_.empty())
            return sameName(name, "VCALENDAR");
        if (sameName(name, "VTIMEZONE") || sameName(name, "VEVENT"))
            return open_.back() == "VCALENDAR";
        return open_.back() == "VTIMEZONE"; // its STANDARD and DAYLIGHT parts
    }

    std::vector<std::string> open_;   // upper case
    size_t skippedAt_ = kNotSkipping; // the depth of the component skipped
};

// The first X-LIC-ERROR libical left in the tree, with the line it came from.
void checkParseErrors(icalcomponent* root, const std::vector<ContentLine>& lines)
{
    std::optional<std::string> message;
    // The lambda gets itself as an argument because it cannot name itself. Once a message is
    // found, the loops at each level stop, which makes it the first one met: a component's own
    // properties come before those of its children.
    const auto visit = [&](auto&& self, icalcomponent* component) -> void {
        for (icalproperty* error =
                 icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY);
             error && !message;
             error = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY))
            message = icalproperty_get_xlicerror(error);
        for (icalcomponent* child =
                 icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
             child && !message;
             child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
            self(self, child);
    };
    visit(visit, root);
    if (!message)
        return;
    // libical ends its message with the text it could not read.
    const size_t colon = message->rfind(": ");
    // The 2 skips the colon and the space. Without a colon the culprit stays empty and the error
    // names no line.
    const std::string culprit =
        colon == std::string::npos ? std::string() : message->substr(colon + 2);
    size_t number = 0;
    // Takes the first line that contains the text. The test for an empty culprit is needed since
    // an empty string is found in any line, which would blame the first one.
    for (const ContentLine& line : lines)
        if (!culprit.empty() && line.text.find(culprit) != std::string::npos) {
            number = line.number;
            break;
        }
    throw IcsError(TIcsProblem::BadLine, number, *message);
}

// Falls back to a fixed offset of 32400 seconds where the system's time zone data lacks
// Asia/Tokyo. The zone is built on the first call and kept.
const QTimeZone& japanTime()
{
    // Japan has kept UTC+9 without summer time since 1951.
    static const QTimeZone zone = QTimeZone(QByteArrayLiteral("Asia/Tokyo")).isValid()
                                      ? QTimeZone(QByteArrayLiteral("Asia/Tokyo"))
                                      : QTimeZone(9 * 3600);
    return zone;
}

// Takes the year, month and day as written, without converting between zones.
QDate dateOf(const icaltimetype& time)
{
    return QDate(time.year, time.month, time.day);
}

// The Japanese date of a moment; a time without zone (floating) is taken as
// Japan time already.
QDate japanDate(const icaltimetype& time)
{
    if (icaltime_is_date(time) || (!time.zone && !icaltime_is_utc(time)))
        return dateOf(time);
    // A start at 16:00 UTC on 31 March is 01:00 on 1 April in Japan and is dated 1 April.
    const time_t moment = icaltime_as_timet_with_zone(time, icaltime_get_timezone(time));
    return QDateTime::fromSecsSinceEpoch(moment, japanTime()).date();
}

// The days one occurrence covers: an all-day event up to the day before its end,
// a timed one from the Japanese date of its start to that of its last moment.
std::pair<QDate, QDate> occurrenceDays(const icaltimetype& start, const icaldurationtype& length)
{
    const int seconds = icaldurationtype_as_int(length);
    if (icaltime_is_date(start)) {
        const QDate first = dateOf(start);
        // An event from 3 May to an exclusive end of 6 May lasts 259200 seconds, so 3 days: 3 to 5
        // May. A length under one day, zero or negative still gives the start day.
        const int days = std::max(1, seconds / 86400);
        return {first, first.addDays(days - 1)};
    }
    const QDate first = japanDate(start);
    if (seconds <= 0)
        return {first, first};
    icaltimetype lastMoment = start;
    // The second is taken off so that an event from 22:00 to midnight stays on one day: 7200 - 1
    // seconds after the start is 23:59:59.
    icaltime_adjust(&lastMoment, 0, 0, 0, seconds - 1);
    return {first, std::max(first, japanDate(lastMoment))};
}

// The length is worked out once, from the event's own start, and applied to each of its
// occurrences.
icaldurationtype eventLength(icalcomponent* event, const icaltimetype& start)
{
    const icaltimetype end = icalcomponent_get_dtend(event);
    if (!icaltime_is_null_time(end))
        return icaltime_subtract(end, start);
    if (icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY))
        return icalcomponent_get_duration(event);
    // No end: a day-long event on its date, a moment otherwise.
    return icaldurationtype_from_int(icaltime_is_date(start) ? 86400 : 0);
}

size_t lineOf(const std::vector<ContentLine>& lines, std::string_view prefix, std::string_view uid)
{
    bool inEvent = false;
    for (const ContentLine& line : lines) {
        if (startsWithNoCase(line.text, "UID:") && line.text.substr(4) == uid)
            inEvent = true;
        if (inEvent && startsWithNoCase(line.text, prefix))
            return line.number;
    }
    return 0;
}

// Whether a time read from the file is a real one: libical takes "20274310" for
// month 43 as it stands.
bool isRealTime(const icaltimetype& time)
{
    if (time.year < 1 || time.year > 9999 || time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > icaltime_days_in_month(time.month, time.year))
        return false;
    return time.is_date || (time.hour >= 0 && time.hour < 24 && time.minute >= 0 &&
                            time.minute < 60 && time.second >= 0 && time.second <= 60);
}

// The start of a name for a message: a whole summary may be megabytes long.
std::string shortName(const std::string& name)
{
    constexpr int kMaxShown = 40;
    const QString text = QString::fromStdString(name);
    return text.size() <= kMaxShown ? name : text.left(kMaxShown).toStdString() + "…";
}

std::string nameOf(const char* summary)
{
    return OwnDateName(summary ? summary : "");
}

// Moments an event's occurrences are compared with (EXDATE, RECURRENCE-ID), looked
// up in logarithmic time. A date on either side matches the whole day, as the
// iCalendar rules have it; two times match when they are the same moment.
class MomentSet
{
public:
    void Add(const icaltimetype& time)
    {
        if (icaltime_is_date(time)) {
            dates_.push_back(dateOf(time));
        } else {
            days_.push_back(dateOf(time));
            moments_.push_back(icaltime_as_timet_with_zone(time, icaltime_get_timezone(time)));
        }
        sorted_ = false;
    }

    bool Holds(const icaltimetype& time)
    {
        if (!sorted_) {
            for (auto* list : {&dates_, &days_})
                std::sort(list->begin(), list->end());
            std::sort(moments_.begin(), moments_.end());
            sorted_ = true;
        }
        const QDate day = dateOf(time);
        if (std::binary_search(dates_.begin(), dates_.end(), day))
            return true;
        if (icaltime_is_date(time))
            return std::binary_search(days_.begin(), days_.end(), day);
        return std::binary_search(moments_.begin(), moments_.end(),
                                  icaltime_as_timet_with_zone(time, icaltime_get_timezone(time)));
    }

private:
    std::vector<QDate> dates_; // of the dates
    std::vector<QDate> days_;  // of the times
    std::vector<time_t> moments_;
    bool sorted_ = true;
};

class Importer
{
public:
    Importer(const std::vector<ContentLine>& lines, const QDate& first, const QDate& last,
             TDateKind kind)
        : lines_(lines), first_(first), last_(last), kind_(kind)
    {
    }

    // Occurrences moved or cancelled one by one (RECURRENCE-ID) leave their
    // series; the moved ones are events of their own. Told before the events.
    void AddMoved(icalcomponent* event)
    {
        if (icalproperty* moved =
                icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY))
            moved_[uidOf(event)].Add(checkedTime(event, moved));
    }

    // Sorts the collected dates and drops equal ones, such as an RDATE that repeats an occurrence
    // of the rule.
    TOwnDates Dates() const { return OwnDatesWithin(dates_, first_, last_); }

    void AddEvent(icalcomponent* event)
    {
        if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED)
            return;
        addOccurrences(event);
    }

private:
    static std::string uidOf(icalcomponent* event)
    {
        const char* uid = icalcomponent_get_uid(event);
        return uid ? uid : "";
    }

    // The time of a date or time property, refused with the event's name and the
    // value as written when it is no date.
    icaltimetype checkedTime(icalcomponent* event, icalproperty* property) const
    {
        icaltimetype time = icaltime_null_time();
        const icalproperty_kind kind = icalproperty_isa(property);
        if (kind == ICAL_RDATE_PROPERTY) {
            const icaldatetimeperiodtype value = icalproperty_get_rdate(property);
            time = icaltime_is_null_time(value.time) ? value.period.start : value.time;
        } else {
            time = icalproperty_get_datetime_with_component(property, event);
        }
        if (isRealTime(time))
            return time;
        const char* name = icalproperty_kind_to_string(kind);
        const char* written = icalproperty_get_value_as_string(property);
        throw IcsError(TIcsProblem::BadDate, lineOf(lines_, name ? name : "", uidOf(event)),
                       "Invalid date in event \"" +
                           shortName(nameOf(icalcomponent_get_summary(event))) + "\" (" +
                           (name ? name : "") + " " + (written ? written : "") + ")");
    }

    void addOccurrences(icalcomponent* event)
    {
        icalproperty* startProperty =
            icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
        if (!startProperty)
            return; // nothing to date
        const icaltimetype start = checkedTime(event, startProperty);
        if (icalproperty* end = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY))
            checkedTime(event, end);
        const icaldurationtype length = eventLength(event, start);
        const std::string name = nameOf(icalcomponent_get_summary(event));

        std::vector<icaltimetype> starts;
        const bool isOverride = !icaltime_is_null_time(icalcomponent_get_recurrenceid(event));
        icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
        if (rule && !isOverride)
            starts = Expand(event, icalproperty_get_rrule(rule), start);
        else
            starts.push_back(start);
        MomentSet excluded;
        for (icalproperty* property = icalcomponent_get_first_property(event, ICAL_ANY_PROPERTY);
             property; property = icalcomponent_get_next_property(event, ICAL_ANY_PROPERTY)) {
            const icalproperty_kind kind = icalproperty_isa(property);
            if (kind == ICAL_RDATE_PROPERTY)
                starts.push_back(checkedTime(event, property));
            else if (kind == ICAL_EXDATE_PROPERTY)
                excluded.Add(checkedTime(event, property));
        }

        const auto moved = isOverride ? moved_.end() : moved_.find(uidOf(event));
        for (const icaltimetype& occurrence : starts) {
            if (excluded.Holds(occurrence) ||
                (moved != moved_.end() && moved->second.Holds(occurrence)))
                continue;
            auto [firstDay, lastDay] = occurrenceDays(occurrence, length);
            if (lastDay < first_ || firstDay > last_)
                continue;
            // The dates file holds spans of a year at most: a longer one is kept
            // as the part of it shown.
            if (firstDay.daysTo(lastDay) >= kMaxOwnDateSpanDays) {
                firstDay = std::max(firstDay, first_);
                lastDay = std::min(lastDay, last_);
            }
            if (dates_.size() >= kMaxDates)
                throw IcsError(TIcsProblem::TooMany, 0,
                               "more than " + std::to_string(kMaxDates) + " dates");
            dates_.push_back({firstDay, lastDay, kind_, name});
        }
    }

    // The starts of the rule's occurrences from a span before the first day shown,
    // so that an event ending on it is kept, up to the last day shown.
    std::vector<icaltimetype> Expand(icalcomponent* event, const icalrecurrencetype& rule,
                                     const icaltimetype& start) const
    {
        if (!icaltime_is_null_time(rule.until) && !isRealTime(rule.until))
            throw IcsError(TIcsProblem::BadDate, lineOf(lines_, "RRULE", uidOf(event)),
                           "Invalid date in event \"" +
                               shortName(nameOf(icalcomponent_get_summary(event))) +
                               "\" (RRULE UNTIL)");
        try {
            return RuleStarts(rule, start, first_.addDays(-kMaxOwnDateSpanDays), last_.addDays(1));
        } catch (const RuleRefused& refused) {
            throw IcsError(refused.Problem, lineOf(lines_, "RRULE", uidOf(event)), refused.Detail);
        }
    }

    const std::vector<ContentLine>& lines_;
    QDate first_;
    QDate last_;
    TDateKind kind_;
    std::unordered_map<std::string, MomentSet> moved_;
    TOwnDates dates_;
};

std::string japaneseText(TIcsProblem problem, size_t line, const std::string& detail)
{
    const std::string where = line > 0 ? std::to_string(line) + " 行目: " : std::string();
    switch (problem) {
    case TIcsProblem::Unreadable:
        return "iCalendar ファイルを読み込めません (" + detail + ")";
    case TIcsProblem::TooLarge:
        return "iCalendar ファイルが大きすぎます。";
    case TIcsProblem::NotICalendar:
        return "iCalendar ファイルではありません。";
    case TIcsProblem::Truncated:
        return "iCalendar ファイルが途中で終わっています (" + where + detail + ")";
    case TIcsProblem::BadLine:
        return "iCalendar ファイルの " + where + "読めない行があります (" + detail + ")";
    case TIcsProblem::TooMany:
        return "iCalendar ファイルの " + where + "繰り返しや日付が多すぎます (" + detail + ")";
    case TIcsProblem::BadDate:
        return "iCalendar ファイルの " + where + "日付ではない値があります (" + detail + ")";
    }
    return detail;
}

} // namespace

// The base class is built first, so the text is made from detail before detail is moved into the
// member.
IcsError::IcsError(TIcsProblem problem, size_t line, std::string detail)
    : std::runtime_error(japaneseText(problem, line, detail)), Problem(problem), Line(line),
      Detail(std::move(detail))
{
}

namespace {

// A calendar's lines as libical is handed them: the calendar's own with its time
// zones, then each event on its own beneath it, so that libical holds one event
// at a time.
struct CalendarLines
{
    std::vector<size_t> own; // indexes of the content lines
    std::vector<std::vector<size_t>> events;
};

ComponentPtr parsed(const std::vector<ContentLine>& lines, const std::vector<size_t>& indexes)
{
    ParserPtr parser(icalparser_new());
    ComponentPtr component;
    std::string buffer;
    for (size_t index : indexes) {
        buffer = lines[index].text;
        if (icalcomponent* done = icalparser_add_line(parser.get(), buffer.data()))
            component.reset(done);
    }
    if (!component)
        throw IcsError(TIcsProblem::NotICalendar, indexes.empty() ? 0 : lines[indexes[0]].number,
                       "libical found no calendar in the file");
    checkParseErrors(component.get(), lines);
    return component;
}

// An event placed in its calendar while it is read, for its time zones.
class EventInCalendar
{
public:
    EventInCalendar(icalcomponent* calendar, ComponentPtr event)
        : calendar_(calendar), event_(event.release())
    {
        icalcomponent_add_component(calendar_, event_);
    }
    ~EventInCalendar()
    {
        icalcomponent_remove_component(calendar_, event_);
        icalcomponent_free(event_);
    }
    EventInCalendar(const EventInCalendar&) = delete;
    EventInCalendar& operator=(const EventInCalendar&) = delete;
    icalcomponent* Event() const { return event_; }

private:
    icalcomponent* calendar_;
    icalcomponent* event_;
};

void importEvents(const CalendarLines& calendar, const std::vector<ContentLine>& lines,
                  Importer& importer)
{
    const ComponentPtr root = parsed(lines, calendar.own);
    if (icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT)
        return;
    const auto moves = [&](const std::vector<size_t>& event) {
        return std::any_of(event.begin(), event.end(), [&](size_t index) {
            return startsWithNoCase(lines[index].text, "RECURRENCE-ID");
        });
    };
    for (const std::vector<size_t>& event : calendar.events)
        if (moves(event))
            importer.AddMoved(EventInCalendar(root.get(), parsed(lines, event)).Event());
    for (const std::vector<size_t>& event : calendar.events)
        importer.AddEvent(EventInCalendar(root.get(), parsed(lines, event)).Event());
}

} // namespace

TOwnDates ImportIcs(const std::string& contents, const QDate& first, const QDate& last,
                    TDateKind kind)
{
    if (contents.find('\0') != std::string::npos)
        throw IcsError(TIcsProblem::NotICalendar, 0, "the file holds binary data");
    std::vector<ContentLine> lines = contentLines(contents);
    convertToUtf8(lines);
    checkStructure(lines);
    Importer importer(lines, first, last, kind);
    std::vector<CalendarLines> calendars;
    LineFilter filter;
    size_t listedDates = 0;
    for (size_t index = 0; index < lines.size(); ++index) {
        const ContentLine& line = lines[index];
        if (line.text.empty())
            continue;
        const bool inEvent = filter.InEvent();
        if (!filter.Wanted(line.text))
            continue;
        if (startsWithNoCase(line.text, "RDATE") || startsWithNoCase(line.text, "EXDATE")) {
            listedDates +=
                1 + static_cast<size_t>(std::count(line.text.begin(), line.text.end(), ','));
            if (listedDates > kMaxListedDates)
                throw IcsError(TIcsProblem::TooMany, line.number,
                               "more than " + std::to_string(kMaxListedDates) +
                                   " extra or excluded dates");
        }
        if (startsWithNoCase(line.text, "BEGIN:VCALENDAR"))
            calendars.emplace_back();
        CalendarLines& calendar = calendars.back();
        if (!inEvent && filter.InEvent())
            calendar.events.emplace_back();
        (inEvent || filter.InEvent() ? calendar.events.back() : calendar.own).push_back(index);
    }
    if (calendars.empty())
        throw IcsError(TIcsProblem::NotICalendar, 0, "libical found no calendar in the file");
    for (const CalendarLines& calendar : calendars)
        importEvents(calendar, lines, importer);
    return importer.Dates();
}

TOwnDates LoadIcs(const std::string& fileName, const QDate& first, const QDate& last,
                  TDateKind kind)
{
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw IcsError(TIcsProblem::Unreadable, 0, file.errorString().toStdString());
    // One byte more than allowed is asked for, so a file that is too large shows itself without
    // being read whole.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw IcsError(TIcsProblem::Unreadable, 0, file.errorString().toStdString());
    if (bytes.size() > kMaxFileBytes)
        throw IcsError(TIcsProblem::TooLarge, 0, "larger than 16 MB");
    return ImportIcs(bytes.toStdString(), first, last, kind);
}

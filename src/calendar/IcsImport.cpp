/*
 * Turns the text of an iCalendar file into a list of own dates, or throws IcsError and yields
 * nothing. LoadIcs reads the bytes and hands them to ImportIcs, which splits them into numbered
 * lines, checks the BEGIN/END pairing on those, lets libical parse the same text, and looks for
 * errors left in the parsed tree. An Importer then walks the events of each calendar, expands
 * repetitions, removes excluded and moved occurrences and turns the rest into Japanese dates. The
 * numbered lines stay alive throughout, because errors found late still look up a line number in
 * them.
 */
#include "calendar/IcsImport.h"

#include <libical/ical.h>

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTimeZone>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// Calendar exports of many years stay far below these; beyond them the file is
// refused rather than left to run the window out of time or memory.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
// Counts components open at once: sixteen may be open, and a seventeenth BEGIN is refused.
constexpr int kMaxNesting = 16;
constexpr int kMaxStepsPerRule = 100000;
// Counts the dates of all calendars in the file together, after those outside the wanted range are
// dropped.
constexpr size_t kMaxDates = 20000;

// Owns the root of a parsed tree. Freeing the root frees its children too, so the component and
// property pointers used elsewhere are borrowed and must not outlive it.
struct ComponentDeleter
{
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

struct IteratorDeleter
{
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};
using IteratorPtr = std::unique_ptr<icalrecur_iterator, IteratorDeleter>;

// The file's content lines, unfolded (a line starting with a space or tab goes on
// the line before), each with the number of the file line it starts on. Only
// for naming lines in messages; libical reads the file itself.
struct ContentLine
{
    std::string text;
    size_t number;
};

std::vector<ContentLine> contentLines(std::string_view contents)
{
    std::vector<ContentLine> lines;
    size_t number = 0;
    for (size_t start = 0; start < contents.size();) {
        size_t end = contents.find('\n', start);
        if (end == std::string_view::npos)
            end = contents.size();
        std::string_view line = contents.substr(start, end - start);
        start = end + 1;
        ++number;
        // The CR goes before the folding test, so that joined text has no CR in its middle.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // A first line that starts with a space has nothing to continue and is kept as a line of
        // its own.
        if (!lines.empty() && (line.starts_with(' ') || line.starts_with('\t')))
            lines.back().text += line.substr(1);
        else
            lines.push_back({std::string(line), number});
    }
    return lines;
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

// Collects the dates of one file. AddEvents may be called for several calendars in turn; moved_
// and dates_ grow across the calls, and Dates is read at the end.
class Importer
{
public:
    Importer(const std::vector<ContentLine>& lines, const QDate& first, const QDate& last,
             TDateKind kind)
        : lines_(lines), first_(first), last_(last), kind_(kind)
    {
    }

    void AddEvents(icalcomponent* calendar)
    {
        // Occurrences moved or cancelled one by one (RECURRENCE-ID) leave their
        // series; the moved ones are events of their own.
        for (icalcomponent* event =
                 icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
             event; event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            // This pass must finish before any event is added, since an override may stand before
            // or after its series. A cancelled override is noted here too: it adds no date itself,
            // but its occurrence still leaves the series.
            const icaltimetype moved = icalcomponent_get_recurrenceid(event);
            if (!icaltime_is_null_time(moved))
                moved_.push_back({uidOf(event), moved});
        }
        for (icalcomponent* event =
                 icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
             event; event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
            AddEvent(event);
    }

    // Sorts the collected dates and drops equal ones, such as an RDATE that repeats an occurrence
    // of the rule.
    TOwnDates Dates() const { return OwnDatesWithin(dates_, first_, last_); }

private:
    static std::string uidOf(icalcomponent* event)
    {
        const char* uid = icalcomponent_get_uid(event);
        return uid ? uid : "";
    }

    void AddEvent(icalcomponent* event)
    {
        if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED)
            return;
        const icaltimetype start = icalcomponent_get_dtstart(event);
        if (icaltime_is_null_time(start))
            return; // nothing to date
        const icaldurationtype length = eventLength(event, start);
        const char* summary = icalcomponent_get_summary(event);
        std::string name = summary ? summary : "";
        // A name must fit into one tab-separated line of the dates file, so tabs and line breaks
        // become spaces.
        std::replace_if(
            name.begin(), name.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; },
            ' ');

        std::vector<icaltimetype> starts;
        const bool isOverride = !icaltime_is_null_time(icalcomponent_get_recurrenceid(event));
        icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
        // An override stands for a single occurrence, so a rule in it is not expanded.
        if (rule && !isOverride)
            Expand(event, icalproperty_get_rrule(rule), start, starts);
        else
            starts.push_back(start);
        for (icalproperty* extra = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
             extra; extra = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype value = icalproperty_get_rdate(extra);
            starts.push_back(icaltime_is_null_time(value.time) ? value.period.start : value.time);
        }

        const std::string uid = uidOf(event);
        for (const icaltimetype& occurrence : starts) {
            // An override is not checked against moved_, where it is listed itself: one that
            // changes only the name keeps its start and would otherwise remove itself along with
            // the occurrence it replaces.
            if (Excluded(event, occurrence) || (!isOverride && Moved(uid, occurrence)))
                continue;
            const auto [firstDay, lastDay] = occurrenceDays(occurrence, length);
            // Drops what ends before the first day or starts after the last. One that merely
            // overlaps an edge stays, with its whole span.
            if (lastDay < first_ || firstDay > last_)
                continue;
            if (dates_.size() >= kMaxDates)
                throw IcsError(TIcsProblem::TooMany, 0,
                               "more than " + std::to_string(kMaxDates) + " dates");
            dates_.push_back({firstDay, lastDay, kind_, name});
        }
    }

    // The starts of the rule's occurrences up to the last day shown; a rule that
    // would take too many steps to get there is refused.
    void Expand(icalcomponent* event, const icalrecurrencetype& rule, const icaltimetype& start,
                std::vector<icaltimetype>& starts)
    {
        IteratorPtr iterator(icalrecur_iterator_new(rule, start));
        if (!iterator)
            throw IcsError(TIcsProblem::BadLine, lineOf(lines_, "RRULE", uidOf(event)),
                           "a repetition rule libical cannot follow");
        // A day before the first shown, so that an event ending on it is kept.
        const QDate from = first_.addDays(-kMaxOwnDateSpanDays);
        // Skips the years before the range, so that an old daily event does not use up its steps
        // there. With a first day of 2025-04-01, stepping begins at 2024-03-31, 366 days earlier,
        // at the same time of day. A rule with COUNT has to run from its real start, because its
        // occurrences are counted from there.
        if (rule.count == 0 && dateOf(start) < from) {
            icaltimetype jump = start;
            jump.year = from.year();
            jump.month = from.month();
            jump.day = from.day();
            icalrecur_iterator_set_start(iterator.get(), jump);
        }
        for (int step = 0;; ++step) {
            if (step >= kMaxStepsPerRule)
                throw IcsError(TIcsProblem::TooMany, lineOf(lines_, "RRULE", uidOf(event)),
                               "the event repeats too often");
            const icaltimetype next = icalrecur_iterator_next(iterator.get());
            // The dates here are as written in the event's zone. In a zone ahead of Japan the
            // Japanese date can be one day earlier, hence the extra day; AddEvent later drops what
            // is still outside. A null time marks the end of the rule.
            if (icaltime_is_null_time(next) || dateOf(next) > last_.addDays(1))
                break;
            starts.push_back(next);
        }
    }

    // If either side is a date without a time, only the days are compared; otherwise the moments
    // have to be equal.
    static bool Excluded(icalcomponent* event, const icaltimetype& occurrence)
    {
        for (icalproperty* excluded = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY);
             excluded; excluded = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
            const icaltimetype time = icalproperty_get_datetime_with_component(excluded, event);
            if (icaltime_is_date(time) || icaltime_is_date(occurrence)
                    ? icaltime_compare_date_only(time, occurrence) == 0
                    : icaltime_compare(time, occurrence) == 0)
                return true;
        }
        return false;
    }

    // Matches on the UID as well as the time, since separate series may have occurrences at the
    // same moment.
    bool Moved(const std::string& uid, const icaltimetype& occurrence) const
    {
        return std::any_of(moved_.begin(), moved_.end(), [&](const auto& entry) {
            return entry.first == uid &&
                   (icaltime_is_date(entry.second) || icaltime_is_date(occurrence)
                        ? icaltime_compare_date_only(entry.second, occurrence) == 0
                        : icaltime_compare(entry.second, occurrence) == 0);
        });
    }

    // A reference, not a copy: the lines must outlive the importer.
    const std::vector<ContentLine>& lines_;
    QDate first_;
    QDate last_;
    TDateKind kind_;
    std::vector<std::pair<std::string, icaltimetype>> moved_;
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

TOwnDates ImportIcs(const std::string& contents, const QDate& first, const QDate& last,
                    TDateKind kind)
{
    // libical gets a C string and would stop at the first zero byte, leaving the rest of the file
    // out without a word.
    if (contents.find('\0') != std::string::npos)
        throw IcsError(TIcsProblem::NotICalendar, 0, "the file holds binary data");
    const std::vector<ContentLine> lines = contentLines(contents);
    checkStructure(lines);
    ComponentPtr root(icalparser_parse_string(contents.c_str()));
    if (!root)
        throw IcsError(TIcsProblem::NotICalendar, 0, "libical found no calendar in the file");
    // Must come before any event is read: libical keeps going after a bad line, and the import
    // would otherwise be incomplete without notice.
    checkParseErrors(root.get(), lines);
    Importer importer(lines, first, last, kind);
    // For a file with several calendars libical returns a root that holds them as children; a
    // single calendar is the root itself.
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT)
        importer.AddEvents(root.get());
    else
        for (icalcomponent* calendar =
                 icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
             calendar;
             calendar = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            importer.AddEvents(calendar);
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

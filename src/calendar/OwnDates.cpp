/*
 * Turns a dates file into TOwnDate values and back, and picks out the dates that touch a range.
 * Loading reads a bounded number of bytes and passes them to the parser, which converts the whole
 * contents to UTF-8, splits them at line feeds and checks each line that is not empty or a remark.
 * Saving builds the same line format and replaces the file in one step. A problem with a line is
 * thrown as OwnDatesError with that line's number, one with the file as a whole with 0. No state
 * is kept between calls.
 */
#include "calendar/OwnDates.h"

#include "platform/TextCodes.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace {

// parseLine compares with these two words and DateKindText writes them, so changing one makes
// files already saved with it unreadable.
constexpr std::string_view kDayOffText = "休業日";
constexpr std::string_view kEventText = "予定";
// A user's list is a few hundred lines; anything far larger is not a dates file.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// Checks the shape by hand, ten characters with digits and hyphens in their places, so that Qt
// only has to decide whether the day exists: 2023-02-29 passes the shape and still gives nothing.
std::optional<QDate> readIsoDate(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    for (size_t index : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[index] < '0' || text[index] > '9')
            return std::nullopt;
    const QDate date = QDate::fromString(QString::fromLatin1(text.data(), 10), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool isControl(char c)
{
    // Where char is signed, the bytes of a Japanese name are negative; without the cast they would
    // count as below 0x20 and the name would be refused.
    return static_cast<unsigned char>(c) < 0x20 || c == '\x7f';
}

OwnDatesError lineError(TDatesProblem problem, size_t number, const std::string& reason)
{
    return OwnDatesError(problem, number,
                         "日付ファイルの " + std::to_string(number) + " 行目: " + reason);
}

TOwnDate parseLine(std::string_view line, size_t number)
{
    const size_t tab1 = line.find('\t');
    // A missing first tab is passed on as npos, because npos + 1 wraps to 0 and would start the
    // search afresh. One test below then covers both tabs.
    const size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos)
        throw lineError(TDatesProblem::Shape, number,
                        "「日付<TAB>種類<TAB>名前」の形ではありません");
    const std::string_view when = line.substr(0, tab1);
    const std::string_view kind = line.substr(tab1 + 1, tab2 - tab1 - 1);
    const std::string_view name = line.substr(tab2 + 1);

    TOwnDate date;
    const size_t dots = when.find("..");
    // Without ".." dots is npos, so substr takes the whole field and the last day is a copy of the
    // first.
    const std::optional<QDate> first = readIsoDate(when.substr(0, dots));
    const std::optional<QDate> last =
        dots == std::string_view::npos ? first : readIsoDate(when.substr(dots + 2));
    if (!first || !last)
        throw lineError(TDatesProblem::Date, number,
                        "日付は YYYY-MM-DD か YYYY-MM-DD..YYYY-MM-DD です");
    // daysTo is one less than the number of days covered, hence >=. 2024-01-01..2024-12-31 gives
    // 365 and passes as 366 days; one day more gives 366 and is refused.
    if (*last < *first || first->daysTo(*last) >= kMaxOwnDateSpanDays)
        throw lineError(TDatesProblem::Span, number,
                        "期間の終わりが始まりより前か、1 年を超えています");
    date.First = *first;
    date.Last = *last;
    if (kind == kDayOffText)
        date.Kind = TDateKind::DayOff;
    else if (kind == kEventText)
        date.Kind = TDateKind::Event;
    else
        throw lineError(TDatesProblem::Kind, number, "種類は「休業日」か「予定」です");
    // The name runs to the end of the line, so a fourth field shows up here as a tab. This comes
    // before the control character test, which would also catch the tab but report it as Name
    // instead of Shape.
    if (name.find('\t') != std::string_view::npos)
        throw lineError(TDatesProblem::Shape, number, "名前にタブは使えません");
    // A name read back must be the name written: a stray carriage return or NUL
    // would not survive the next save.
    if (std::any_of(name.begin(), name.end(), isControl))
        throw lineError(TDatesProblem::Name, number, "名前に制御文字は使えません");
    date.Name = std::string(name);
    return date;
}

} // namespace

const char* DateKindText(TDateKind kind)
{
    // Returning data() as a C string works only because each view covers a whole literal, with its
    // NUL right behind it.
    return kind == TDateKind::DayOff ? kDayOffText.data() : kEventText.data();
}

std::string OwnDateName(std::string name)
{
    // Works byte by byte without harming UTF-8, as every byte of a multibyte character is 0x80 or
    // above. The length stays the same: a CR LF pair becomes two spaces.
    std::replace_if(name.begin(), name.end(), isControl, ' ');
    return name;
}

TOwnDates ParseOwnDates(const std::string& contents)
{
    std::string_view bytes = contents;
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    size_t badLine = 0;
    // The line views in the loop point into this converted text, so it has to outlive them;
    // parseLine copies the name out.
    const std::optional<std::string> text = TextFileAsUtf8(bytes, &badLine);
    if (!text)
        throw lineError(TDatesProblem::Encoding, badLine,
                        "UTF-8 でも Shift-JIS でもない文字があります");
    const std::string& utf8 = *text;

    TOwnDates dates;
    size_t number = 0;
    // With <= a final line feed leads to one more round with an empty line, which is skipped.
    // start then becomes size + 1 and ends the loop. Empty contents go the same way and give no
    // dates.
    for (size_t start = 0; start <= utf8.size();) {
        size_t end = utf8.find('\n', start);
        if (end == std::string::npos)
            end = utf8.size();
        std::string_view line(utf8.data() + start, end - start);
        start = end + 1;
        // Counted before lines are skipped, so the number in an error matches what a text editor
        // shows.
        ++number;
        // A file with CR LF line ends would otherwise fail on every date, the carriage return
        // being a control character in the name.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || line.starts_with('#'))
            continue;
        dates.push_back(parseLine(line, number));
    }
    return dates;
}

TOwnDates LoadOwnDates(const std::string& fileName)
{
    QFile file(QString::fromStdString(fileName));
    const auto fail = [&](TDatesProblem problem, const QString& reason) {
        return OwnDatesError(problem, 0,
                             "日付ファイルを読み込めません: " + fileName + " (" +
                                 reason.toStdString() + ")");
    };
    if (!file.open(QIODevice::ReadOnly))
        throw fail(TDatesProblem::Unreadable, file.errorString());
    // One byte more than the limit is asked for: getting it proves the file too large without
    // reading the rest.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw fail(TDatesProblem::Unreadable, file.errorString());
    if (bytes.size() > kMaxFileBytes)
        throw fail(TDatesProblem::TooLarge, QStringLiteral("大きすぎます"));
    return ParseOwnDates(bytes.toStdString());
}

// The name is written as it stands, so it must already be free of control characters. A line feed
// in it would split the entry in two, and a tab would make parseLine refuse it.
std::string OwnDateLine(const TOwnDate& date)
{
    std::string line = date.First.toString(Qt::ISODate).toStdString();
    if (date.Last != date.First)
        line += ".." + date.Last.toString(Qt::ISODate).toStdString();
    line += '\t';
    line += DateKindText(date.Kind);
    line += '\t';
    line += date.Name;
    return line;
}

std::string OwnDatesText(const TOwnDates& dates)
{
    std::string text;
    for (const TOwnDate& date : dates)
        text += OwnDateLine(date) + '\n';
    return text;
}

void SaveOwnDates(const std::string& fileName, const TOwnDates& dates)
{
    QSaveFile file(QString::fromStdString(fileName));
    const std::string text = OwnDatesText(dates);
    // The steps stop at the first failure. QSaveFile writes to a temporary file until commit, so
    // throwing before that leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit())
        throw OwnDatesError(TDatesProblem::NotWritten, 0,
                            "日付ファイルを保存できません: " + fileName + " (" +
                                file.errorString().toStdString() + ")");
}

TOwnDates OwnDatesWithin(const TOwnDates& dates, const QDate& first, const QDate& last)
{
    TOwnDates within;
    // A date is kept when it overlaps the range at all: for April, a span from 28 March to 2 April
    // stays, with its March start.
    for (const TOwnDate& date : dates)
        if (date.Last >= first && date.First <= last)
            within.push_back(date);
    // Brings equal spans next to each other, which the runs below rely on. Being stable, it keeps
    // the given order among them, so the earlier source wins.
    std::stable_sort(within.begin(), within.end(), [](const TOwnDate& a, const TOwnDate& b) {
        return a.First < b.First || (a.First == b.First && a.Last < b.Last);
    });
    // The same date from two sources (the dates file and an imported calendar) is
    // listed once, the first of them kept: within each run of one span, by a hash
    // of kind and name.
    TOwnDates once;
    once.reserve(within.size());
    std::unordered_set<std::string> seen;
    for (size_t start = 0; start < within.size();) {
        size_t end = start;
        seen.clear();
        for (; end < within.size() && within[end].First == within[start].First &&
               within[end].Last == within[start].Last;
             ++end)
            if (seen.insert(DateKindText(within[end].Kind) + ("\t" + within[end].Name)).second)
                once.push_back(std::move(within[end]));
        start = end;
    }
    return once;
}

/*
 * Wraps the reading or writing of one file so that a failure known here reaches the user as a
 * single English sentence. The reading wrappers first probe the file by opening it, then run the
 * caller's callback and turn the exceptions they catch into a ToolFailure; the writing wrapper has
 * no probe and also checks the callback's answer. Exceptions without a handler here pass through
 * unchanged. No state is kept between calls, and results travel only through what the callback
 * captures.
 */
#include "ToolErrors.h"

#include "calendar/IcsImport.h"
#include "calendar/OwnDates.h"
#include "data/DataStreamError.h"
#include "platform/Types.h"

#include <QFile>
#include <QFileInfo>

// Builds the failure without throwing it, so each call site has to write throw itself.
ToolFailure CannotRead(const std::string& fileName, const std::string& reason)
{
    return ToolFailure("cannot read \"" + fileName + "\": " + reason);
}

namespace {

// Opens the file once for the system's reason, which the layers below word in
// Japanese.
void CheckReadable(const std::string& fileName, const std::string& kind)
{
    if (QFileInfo(QString::fromStdString(fileName)).isDir())
        throw CannotRead(fileName, "it is a folder, not a " + kind);
    QFile file(QString::fromStdString(fileName));
    // The probe's handle closes when this function returns, before read runs, so the callback has
    // to open the file itself.
    if (!file.open(QIODevice::ReadOnly))
        throw CannotRead(fileName, file.errorString().toStdString());
}

} // namespace

void ReadingCardFile(const std::string& fileName, const std::function<void()>& read)
{
    CheckReadable(fileName, "card file");
    try {
        read();
    } catch (const DataStreamError&) {
        throw CannotRead(fileName, "it ends early or cannot be read to its end; the file is "
                                   "damaged or incomplete");
    } catch (const PlatformError&) {
        throw CannotRead(fileName, "a picture in it is damaged or of a kind that cannot be read");
    }
}

void ReadingHolidayFile(const std::string& fileName, const std::function<void()>& read)
{
    CheckReadable(fileName, "holiday file");
    try {
        read();
    } catch (const PlatformError&) {
        throw CannotRead(fileName, "it cannot be read to its end");
    }
}

namespace {

std::string atLine(size_t line)
{
    return line > 0 ? "line " + std::to_string(line) + ": " : std::string();
}

} // namespace

void ReadingDatesFile(const std::string& fileName, const std::function<void()>& read)
{
    CheckReadable(fileName, "dates file");
    try {
        read();
    } catch (const OwnDatesError& error) {
        const auto reason = [&]() -> std::string {
            switch (error.Problem) {
            case TDatesProblem::TooLarge:
                return "it is too large for a dates file";
            case TDatesProblem::Encoding:
                return "it is neither UTF-8 nor Shift-JIS";
            case TDatesProblem::Shape:
                return "not \"DATE<TAB>KIND<TAB>NAME\"";
            case TDatesProblem::Date:
                return "the date is not YYYY-MM-DD or YYYY-MM-DD..YYYY-MM-DD";
            case TDatesProblem::Span:
                return "the span ends before it starts or is longer than a year";
            case TDatesProblem::Kind:
                return "the kind is neither 休業日 nor 予定";
            case TDatesProblem::Name:
                return "the name holds a control character";
            // These two leave the switch for the general sentence below it. With no default label,
            // a compiler can warn when a new problem is not listed.
            case TDatesProblem::Unreadable:
            case TDatesProblem::NotWritten:
                break;
            }
            return "it cannot be read to its end";
        };
        throw CannotRead(fileName, atLine(error.Line) + reason());
    }
}

void ReadingIcsFile(const std::string& fileName, const std::function<void()>& read)
{
    CheckReadable(fileName, "iCalendar file");
    try {
        read();
    } catch (const IcsError& error) {
        // The return type is spelled out because the branches mix literals and std::string, which
        // a lambda could not deduce.
        const auto reason = [&]() -> std::string {
            switch (error.Problem) {
            case TIcsProblem::TooLarge:
                return "it is too large for an iCalendar file";
            case TIcsProblem::NotICalendar:
                return "it is not an iCalendar file (" + error.Detail + ")";
            case TIcsProblem::Truncated:
                return "it is cut short: " + error.Detail;
            // For these three the error's own Detail is the whole reason, so it has to read well
            // after the line prefix.
            case TIcsProblem::BadLine:
            case TIcsProblem::TooMany:
            case TIcsProblem::BadDate:
                return error.Detail;
            case TIcsProblem::Unreadable:
                break;
            }
            return "it cannot be read to its end";
        };
        throw CannotRead(fileName, atLine(error.Line) + reason() + "; nothing was imported");
    }
}

void WritingCardFile(const std::string& fileName, const std::function<bool()>& write)
{
    // Only builds the failure; both places below throw it.
    const auto fail = [&](const std::string& reason) {
        return ToolFailure("cannot write \"" + fileName + "\": " + reason);
    };
    bool written = false;
    try {
        written = write();
    } catch (const DataStreamError&) {
        throw fail("the file or a temporary file beside it cannot be created or written");
    }
    // Reached only when write returned normally, so false here means a save that reported failure
    // without an exception.
    if (!written)
        throw fail("the card could not be written completely; the previous file is unchanged");
}

#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// One option of a command as its help lists it.
struct CommandOption
{
    const char* name; // with its value, as "--dpi N"
    const char* text; // what it does, one line
};

// What a command needs of the framework before it runs: files and dates only, or
// also the GUI library with its platform and font database to draw a page.
enum class CommandNeeds
{
    Core,
    Pages
};

// The subcommands of cardcal-export. Each lives in a file of its own and is one entry
// of the table in CommandTable.cpp; the help, the manual page and the usage lines are
// all made from that table.
struct ExportCommand
{
    const char* name;
    // The forms of its arguments after the name, one per line of the usage.
    std::vector<const char*> forms;
    const char* summary; // what it writes, one line
    std::vector<CommandOption> options;
    CommandNeeds needs = CommandNeeds::Pages;
};

class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Arguments the command understands that ask for what it cannot give, such as an
// almanac of a year the astronomy does not cover: one line and the exit status of
// a usage error, without the usage.
class RangeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The option of every command that writes a page (output/PageFiles.h).
inline const CommandOption kDpiOption = {
    "--dpi N", "resolution of a .png page in pixels per inch, 1 to 1200 (default 150)"};

// The options that bring in own dates (CommandOptions.h).
inline const CommandOption kDatesOption = {
    "--dates FILE", "a dates file of days off (休業日) and events (予定), one "
                    "\"YYYY-MM-DD[..YYYY-MM-DD]<TAB>kind<TAB>name\" line each, UTF-8 or Shift-JIS"};
inline const CommandOption kIcsOption = {
    "--ics FILE", "the events of an iCalendar file, repetitions expanded, timed events dated in "
                  "Japan time; a broken file is refused whole"};
inline const CommandOption kIcsKindOption = {
    "--ics-kind event|dayoff", "the events of --ics become events (予定, default) or days off "
                               "(休業日)"};

// The commands themselves, run by cardcal-export-pages (PagesMain.cpp) with the
// arguments after the name; 0 on success. Each raises UsageError for arguments it
// does not understand and ToolFailure (ToolErrors.h) or PlatformError with an
// English text when a file cannot be read or written.

// card --sample OUT, card FILE.kcrd OUT: the A4 sheet of ten cards of the sample
// card or of a card file, opened as the program opens it (ExportCard.cpp). An OUT
// ending in .kcrd is the card itself, saved as the program saves it. Options
// choose the sheet: --stock FILE a stock file's layout, --start N the first place
// filled (1 = top left, row by row), --count K how many (default: to the end),
// --offset X,Y millimetres and --scale SX,SY per cent move and stretch the page as
// printing corrects a printer, --cut-marks and --outlines add those lines.
int RunCardExport(const std::vector<std::string>& args);
// calendar [options] OUT: the calendar page for the given settings
// (ExportCalendar.cpp).
// Both write OUT in the format its extension names, .emf, .pdf or .png, the last at
// the resolution of --dpi N (output/PageFiles.h).
int RunCalendarExport(const std::vector<std::string>& args);
// holidays --year Y [--to Y2] [--holidays FILE]: one "YYYY-MM-DD<TAB>name" line
// per holiday of the years, in date order, on the standard output
// (ExportHolidays.cpp).
int RunHolidaysExport(const std::vector<std::string>& args);
// dates (--ics FILE | --dates FILE)... --year Y [--first-month M] [--ics-kind K]:
// the own dates of the twelve months from M/Y as dates-file lines, in date order,
// on the standard output (ExportDates.cpp).
int RunDatesExport(const std::vector<std::string>& args);
// almanac --year Y [--to Y2]: one line a day of the years, "YYYY-MM-DD<TAB>lunar
// M/D<TAB>六曜", then a "NAME HH:MM" field for each solar term and moon phase of
// the day in JST (ExportAlmanac.cpp).
int RunAlmanacExport(const std::vector<std::string>& args);

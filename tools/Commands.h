#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// The subcommands of cardcal-export. Each lives in a file of its own and is listed
// in the table of main.cpp.
struct ExportCommand
{
    const char* name;
    const char* usage; // the arguments after the name
    // Runs with the arguments after the name; 0 on success. Raises UsageError for
    // arguments it does not understand and PlatformError when the output fails.
    int (*run)(const std::vector<std::string>& args);
};

class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// card --sample OUT.emf, card FILE.kcrd OUT.emf: the A4 sheet of ten cards of the
// sample card or of a card file, opened as the program opens it (ExportCard.cpp).
int RunCardExport(const std::vector<std::string>& args);
// calendar [options] OUT.emf: the calendar page for the given settings
// (ExportCalendar.cpp).
int RunCalendarExport(const std::vector<std::string>& args);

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

// card --sample OUT, card FILE.kcrd OUT: the A4 sheet of ten cards of the sample
// card or of a card file, opened as the program opens it (ExportCard.cpp). Options
// choose the sheet: --stock FILE a stock file's layout, --start N the first place
// filled (1 = top left, row by row), --count K how many (default: to the end),
// --offset X,Y millimetres and --scale SX,SY per cent move and stretch the page as
// printing corrects a printer, --cut-marks and --outlines add those lines.
int RunCardExport(const std::vector<std::string>& args);
// calendar [options] OUT: the calendar page for the given settings
// (ExportCalendar.cpp).
// Both write OUT in the format its extension names, .emf, .pdf or .png, the last at
// the resolution of --dpi N (WriteOutput.h).
int RunCalendarExport(const std::vector<std::string>& args);

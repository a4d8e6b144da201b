/*
 * Holds the description of every command as data: its name, the argument forms it accepts, a
 * summary, and its options with their explanations. ExportCommands hands out the whole table in
 * the order written, and FindCommand picks one entry by name. Both read the same constant array,
 * so a new entry shows up in each without further change. Nothing here parses arguments; the texts
 * only state ranges and defaults, which the parsing code has to keep to on its own.
 */
#include "CommandTable.h"

namespace {

// Each entry gives the name, the forms, the summary, the options and, for holidays and almanac,
// CommandNeeds::Core; the others leave that last member at its default. The forms leave out the
// command's name. Adjacent string literals join into one, so a comma decides where a text ends and
// each piece must carry its own space at the break. Limits and choices are written out by hand: a
// change to kFirstYear, kLastYear or the keys of the event marks has to be repeated here. Options
// shared word for word, such as kDpiOption in card and calendar, are named constants instead.
const ExportCommand kCommands[] = {
    {"card",
     {"--sample OUT", "FILE.kcrd OUT", "--merge TABLE.csv FILE.kcrd OUT",
      "[--back BACK.kcrd] [--duplex long|short] [--side front|back|both] FILE.kcrd OUT"},
     "writes the sheet of cards of the sample card or of a card file; an OUT ending in "
     ".kcrd gets the card itself, saved as the program saves it, with the back of --back",
     {{"--sample", "the program's sample card instead of a card file"},
      {"--back BACK.kcrd", "the front of another card file as the back of the card (default: "
                           "the card's own back); with a back a .pdf gets the fronts page then "
                           "the backs page of every sheet, .emf and .png one file a page"},
      {"--duplex long|short", "the sheet is turned over its long edge, left and right swap "
                              "(default), or its short edge, top and bottom swap instead and each "
                              "back is turned half round"},
      {"--side front|back|both", "which pages to write of a card with a back (default both)"},
      {"--merge TABLE.csv", "one card for each row of the table (UTF-8 or Shift-JIS, comma or "
                            "tab), its columns filling the design's {fields}; a .pdf gets one "
                            "page a sheet, .emf and .png one file a sheet (OUT-1, OUT-2, ...)"},
      {"--stock FILE", "the sheet layout of a stock file written by the program (default: A4 "
                       "with ten places, margins 14/11 mm)"},
      {"--start N", "the first place to fill, 1 = top left, row by row (default 1)"},
      {"--count K", "how many places to fill (default: to the end of the sheet)"},
      {"--offset X,Y",
       "move the page by X,Y millimetres, -10 to 10, as printing corrects a printer"},
      {"--scale SX,SY", "stretch the page by SX,SY per cent, 95 to 105"},
      {"--cut-marks", "draw cut marks outside the cards"},
      {"--outlines", "draw the outline of every filled card"},
      {"--turn left|right", "a card standing where the places lie (or lying where they stand) "
                            "is turned a quarter into each: to the left, its top edge toward "
                            "the sheet's left edge (default), or to the right"},
      kDpiOption}},
    {"calendar",
     {"[--year Y] [--lang en|ja|classic] [--weeknum|--no-weeknum] [--fiscal|--no-fiscal] "
      "[--first-month M] [--week-start sun|mon] [--holidays FILE] [--dates FILE] [--ics FILE] "
      "[--ics-kind event|dayoff] [--dayoff-color RRGGBB] [--event-color RRGGBB] "
      "[--event-mark dot|circle|underline|triangle] [--era|--no-era] [--rokuyo] [--sekki] "
      "[--moon] OUT"},
     "writes the calendar page of a year",
     {{"--year Y", "the year, 1900 to 2099 (default: this fiscal year)"},
      {"--lang en|ja|classic", "the names of months and weekdays (default ja)"},
      {"--weeknum, --no-weeknum", "with or without week numbers (default with)"},
      {"--fiscal, --no-fiscal", "April to March, or January to December (default April)"},
      {"--first-month M", "the twelve months start with month M of the year, 1 to 12 (default: "
                          "as --fiscal says)"},
      {"--week-start sun|mon", "weeks start on Sunday or on Monday (default sun); weeks from "
                               "Monday are numbered as ISO weeks"},
      {"--holidays FILE", "the holiday file to read (default: Holidays.txt in ~/.config/cardcal/, "
                          "else beside the program)"},
      kDatesOption,
      kIcsOption,
      kIcsKindOption,
      {"--dayoff-color RRGGBB", "the colour of the days off, six hexadecimal digits (default "
                                "FF0000, the holidays' red)"},
      {"--event-color RRGGBB", "the colour of the events' marks (default 008000, green)"},
      {"--event-mark MARK", "how a day with an event is marked: dot (a dot below the number, "
                            "default), circle (around it), underline or triangle (a small one "
                            "at its top right)"},
      {"--era, --no-era", "with or without the year of the Japanese era in the title, as "
                          "2027年（令和9年） (default with)"},
      {"--rokuyo", "the 六曜 (大安, 友引, ...) in small type under every day"},
      {"--sekki", "the names of the twenty-four solar terms (立春, 夏至, ...) on their days"},
      {"--moon", "the moon's new, first quarter, full and last quarter phases as marks beside "
                 "the day number"},
      kDpiOption}},
    {"holidays",
     {"--year Y [--to Y2] [--holidays FILE]"},
     "lists the holidays of the years, one \"YYYY-MM-DD<TAB>name\" line each, in date order",
     {{"--year Y", "the first year, 1900 to 2099"},
      {"--to Y2", "the last year (default: the first)"},
      {"--holidays FILE", "the holiday file to read (default: Holidays.txt in ~/.config/cardcal/, "
                          "else beside the program)"}},
     CommandNeeds::Core},
    {"almanac",
     {"--year Y [--to Y2]"},
     "lists the days of the years, one \"YYYY-MM-DD<TAB>M/D<TAB>六曜\" line each with the "
     "traditional month and day (閏 before a leap month), then a \"NAME HH:MM\" field for each "
     "solar term and moon phase of the day, in Japan Standard Time",
     {{"--year Y", "the first year, 1900 to 2199"},
      {"--to Y2", "the last year (default: the first)"}},
     CommandNeeds::Core},
    {"dates",
     {"--ics FILE --year Y [--first-month M] [--ics-kind event|dayoff] [--dates FILE]"},
     "lists the own dates of twelve months as lines of a dates file, "
     "\"YYYY-MM-DD[..YYYY-MM-DD]<TAB>休業日|予定<TAB>name\", in date order; an event "
     "longer than the year a line may span is listed as the part of it in the twelve "
     "months, and control characters in a name are spaces, so --dates reads the list back",
     {{"--year Y", "the year the months start in, 1900 to 2099"},
      {"--first-month M", "the first month, 1 to 12 (default 1)"},
      kIcsOption,
      kIcsKindOption,
      kDatesOption}},
};

} // namespace

// The span refers to the table itself and copies nothing, so it stays usable for as long as the
// program runs. Entries come in the order of the table, card first and dates last.
std::span<const ExportCommand> ExportCommands()
{
    // The span takes its length from the array, whose bound comes from the initializer, so no
    // count has to be kept in step.
    return kCommands;
}

// The match is exact and respects case: "card" finds the first entry, while "Card" or "card "
// finds none. The caller does not own the result and must not delete it.
const ExportCommand* FindCommand(const std::string& name)
{
    // The loop variable has to be a reference, since its address is returned; a copy would be gone
    // after the return. The first match wins, so a second entry with the same name would never be
    // found.
    for (const ExportCommand& command : kCommands)
        if (name == command.name)
            return &command;
    // An unknown or empty name ends here, so callers must test the pointer before using it.
    return nullptr;
}

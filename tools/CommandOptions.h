#pragma once

#include <optional>
#include <string>
#include <vector>

// Option handling the commands share.

// The value of the option at args[index], moving index onto it; UsageError when
// there is none.
const std::string& OptionValue(const std::vector<std::string>& args, size_t& index);

// The value of option (such as "--year") as a year the calendar can draw, 1900 to
// 2099; UsageError otherwise. A script asking for 2150 must not get this year.
int ParseYearOption(const std::string& option, const std::string& text);

// Loads the holiday file named by --holidays, which must be readable, or else the
// one the program would read at start, if any.
void LoadHolidaysOption(const std::optional<std::string>& fileName);

#include "CommandOptions.h"
#include "Commands.h"
#include "ToolErrors.h"

#include "calendar/CalendarSettings.h"
#include "calendar/Holidays.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2099;

} // namespace

const std::string& OptionValue(const std::vector<std::string>& args, size_t& index)
{
    if (index + 1 >= args.size())
        throw UsageError(args[index] + " needs a value");
    return args[++index];
}

int ParseYearOption(const std::string& option, const std::string& text)
{
    const int year = YearOfText(QString::fromStdString(text), 0);
    if (year < kFirstYear || year > kLastYear)
        throw UsageError(option + " needs a year from " + std::to_string(kFirstYear) + " to " +
                         std::to_string(kLastYear) + ", not \"" + text + "\"");
    return year;
}

void LoadHolidaysOption(const std::optional<std::string>& fileName)
{
    const std::string chosen =
        fileName.value_or(FindHolidaysFile(QCoreApplication::applicationDirPath()).toStdString());
    if (fileName || QFileInfo::exists(QString::fromStdString(chosen)))
        ReadingHolidayFile(chosen, [&] { LoadHolidays(chosen); });
}

#include "calendar/HolidayText.h"

#include "platform/TextCodes.h"

#include <QChar>
#include <QList>
#include <QString>

std::string HolidayNameKey(const std::string& name)
{
    const std::optional<std::u16string> text = DecodeUtf8(name);
    if (!text)
        return 'B' + name;
    // Folded code point by code point, as QString's case-insensitive comparison does,
    // so equal keys are exactly the names that comparison calls equal.
    std::u32string folded;
    for (const char32_t cp : QString::fromStdU16String(*text).toUcs4())
        folded.push_back(QChar::toCaseFolded(cp));
    return 'U' + QString::fromUcs4(folded.data(), qsizetype(folded.size())).toStdString();
}

std::string ReadableHolidayName(const std::string& name)
{
    if (IsUtf8(name))
        return name;
    if (const std::optional<std::string> text = Cp932ToUtf8(name))
        return *text;
    return QString::fromUtf8(name).toStdString();
}

#include "ToolErrors.h"

#include "data/DataStreamError.h"
#include "platform/Types.h"

#include <QFile>
#include <QFileInfo>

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

void WritingCardFile(const std::string& fileName, const std::function<bool()>& write)
{
    const auto fail = [&](const std::string& reason) {
        return ToolFailure("cannot write \"" + fileName + "\": " + reason);
    };
    bool written = false;
    try {
        written = write();
    } catch (const DataStreamError&) {
        throw fail("the file or a temporary file beside it cannot be created or written");
    }
    if (!written)
        throw fail("the card could not be written completely; the previous file is unchanged");
}

#include "Commands.h"
#include "WriteOutput.h"

#include "app/CardFile.h"
#include "app/SampleCard.h"
#include "platform/Types.h"

#include <QFileInfo>

#include <stdexcept>

namespace {

// Opens a card file as the program's Open command does. A file that cannot be
// read names itself in its error; a picture that cannot be read does not.
void OpenCardFile(TMyCard& card, const std::string& fileName)
{
    const std::string cannotOpen = "cannot open \"" + fileName + "\": ";
    if (QFileInfo(QString::fromStdString(fileName)).isDir())
        throw std::runtime_error(cannotOpen + "it is a folder, not a card file");
    bool loaded = false;
    try {
        loaded = LoadCardFromFile(card, fileName, PlainItemFactory(card));
    } catch (const PlatformError& error) {
        throw std::runtime_error(cannotOpen + error.what());
    }
    if (!loaded)
        throw std::runtime_error(cannotOpen + "it is not a card file, or it is damaged");
}

// Writes the card as the program's Save command does.
void SaveCard(const TMyCard& card, const std::string& fileName)
{
    if (!SaveCardToFile(card, fileName))
        throw std::runtime_error("cannot write \"" + fileName + "\"");
}

bool IsCardFileName(const std::string& fileName)
{
    return QFileInfo(QString::fromStdString(fileName)).suffix().toLower() == QLatin1String("kcrd");
}

} // namespace

int RunCardExport(const std::vector<std::string>& arguments)
{
    std::vector<std::string> args = arguments;
    const int dpi = TakeDpiOption(args);
    if (args.size() != 2 || (args[0].starts_with("--") && args[0] != "--sample"))
        throw UsageError("card needs --sample or a card file, and the output file name");
    TMyCard card;
    if (args[0] == "--sample")
        BuildSampleCard(PlainItemFactory(card));
    else
        OpenCardFile(card, args[0]);
    if (IsCardFileName(args[1]))
        SaveCard(card, args[1]);
    else
        WriteOutput(card.MakeMetafile({}), args[1], dpi);
    return 0;
}

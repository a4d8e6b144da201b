#include "calendar/Calendar.h"

#include "platform/EmfRecorder.h"

#include <QSaveFile>
#include <QString>

TEnhMetaFile TMyCalendar::MakeMetafile(const std::string& fileName) const
{
    // nullptr: the fixed A4 reference device, so the recording does not depend on
    // the screen. Destroying the recorder releases the context, also after an error.
    const std::unique_ptr<EmfRecorder> dc =
        CreateEnhMetaFile(nullptr, fileName, Rect(0, 0, PageWidth, PageHeight));
    Draw(dc.get());
    return CloseEnhMetaFile(*dc);
}

void TMyCalendar::SaveToMetafile(const std::string& fileName) const
{
    // QSaveFile writes beside the target and renames over it on commit, so a failed
    // export leaves an earlier file untouched.
    QSaveFile file(QString::fromStdString(fileName));
    const auto fail = [&](const std::string& what) {
        return PlatformError("Cannot " + what + " the file \"" + fileName +
                             "\": " + file.errorString().toStdString());
    };
    if (!file.open(QIODevice::WriteOnly))
        throw fail("create");
    const TEnhMetaFile metafile = MakeMetafile(std::string());
    const auto& bytes = metafile.bytes();
    if (file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) !=
            qint64(bytes.size()) ||
        !file.commit())
        throw fail("write");
}

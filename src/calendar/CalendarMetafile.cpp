#include "calendar/Calendar.h"

#include "platform/EmfRecorder.h"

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
    // Recorded whole in memory first, then written as every export is: beside the
    // target and renamed over it, or in place where the folder takes no new file.
    // A failed export leaves an earlier file untouched.
    MakeMetafile(std::string()).SaveToFile(fileName);
}

#include "FuzzSupport.h"

#include "platform/Fonts.h"
#include "platform/PainterDevice.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

void StartFuzzApplication()
{
    if (QGuiApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Lives as long as the process: destroyed among the other statics at exit, it
    // would outlive the font caches it needs.
    static QGuiApplication* const app = new QGuiApplication(argc, argv);
    (void)app;
    InstallFontSubstitutions();
}

void PlayOntoSmallPage(const TEnhMetaFile& metafile)
{
    // 2 pixels per millimetre: every record is played, few pixels are filled.
    QImage page(420, 594, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    PainterDevice dc(painter, DeviceCapsOf(page));
    PlayEnhMetaFile(&dc, metafile, Rect(0, 0, page.width(), page.height()));
}

const std::string& ScratchFileName()
{
    static const std::string name =
        (std::filesystem::temp_directory_path() / ("cardcal-fuzz-" + std::to_string(getpid())))
            .string();
    static const bool removeAtExit = std::atexit([] { std::filesystem::remove(name); }) == 0;
    (void)removeAtExit;
    return name;
}

const std::string& WriteScratchFile(const uint8_t* data, size_t size)
{
    const std::string& name = ScratchFileName();
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return name;
}

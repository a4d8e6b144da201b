/*
 * Runs emf2svg-conv and rsvg-convert as child processes to get a second view of a metafile.
 * ReadInOtherReader first looks for the programs, then converts the EMF to an SVG beside it and,
 * if a page size is given, has RenderSvgPage draw that SVG to a PNG and load it. The steps are
 * linked by file names: each output is the input's name with .svg or .png added. A missing program
 * is returned in the reading so the test can skip, while a program that fails is reported as a
 * test failure.
 */
#include "support/OtherReader.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

constexpr char kConverter[] = "emf2svg-conv";
constexpr char kRenderer[] = "rsvg-convert";

// The SVG emf2svg-conv makes of an EMF file; empty, with the calling test failed, when
// it cannot.
QString ConvertToSvg(const QString& converter, const QString& emf)
{
    const QString svgFile = emf + ".svg";
    QProcess process;
    process.start(converter, {"-i", emf, "-o", svgFile});
    // Waits at most two minutes; a program that could not be started also ends up here. The exit
    // code means something only after a normal exit, so the status is checked first.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        // ADD_FAILURE does not stop the test, so callers must cope with the empty string.
        ADD_FAILURE() << "emf2svg-conv failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    QFile file(svgFile);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "emf2svg-conv wrote no " << svgFile.toStdString();
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString OtherReaderMissing(bool page)
{
    for (const char* program : {kConverter, kRenderer})
        if ((program == kConverter || page) && QStandardPaths::findExecutable(program).isEmpty())
            return program;
    return {};
}

OtherReading ReadInOtherReader(const QString& emfFile, QSize pageSize)
{
    OtherReading reading;
    // The default QSize is -1 by -1 and so not valid, which means SVG only; any size without a
    // negative side asks for a page.
    const bool render = pageSize.isValid();
    reading.missing = OtherReaderMissing(render);
    if (!reading.missing.isEmpty())
        return reading;
    reading.svg = ConvertToSvg(QStandardPaths::findExecutable(kConverter), emfFile);
    if (reading.svg.isEmpty() || !render)
        return reading;
    // Relies on ConvertToSvg having written its output under this very name.
    reading.page = RenderSvgPage(emfFile + ".svg", pageSize);
    if (reading.page.isNull())
        ADD_FAILURE() << "rsvg-convert failed on " << emfFile.toStdString() << ".svg";
    return reading;
}

OtherReading ReadInOtherReader(const TEnhMetaFile& metafile, QSize pageSize)
{
    // The folder and the files in it vanish on return. That is fine for the result, since the SVG
    // text and the image are in memory by then.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        ADD_FAILURE() << "no temporary folder for the recording";
        return {};
    }
    const QString emf = dir.filePath("recording.emf");
    metafile.SaveToFile(emf.toStdString());
    return ReadInOtherReader(emf, pageSize);
}

QImage RenderSvgPage(const QString& svgFile, QSize size)
{
    const QString converter = QStandardPaths::findExecutable(kRenderer);
    if (converter.isEmpty())
        return {};
    const QString png = svgFile + ".png";
    QProcess process;
    // The reader falls back to whatever font the machine prefers for the Windows
    // faces the pages name; pin that choice to the DejaVu faces the install script
    // brings, so what the tests compare does not depend on which other fonts a
    // machine happens to have.
    QTemporaryDir fontConfigDir;
    const QString fontConfig = fontConfigDir.filePath("fonts.conf");
    {
        // The inner block closes the file, and so flushes it, before the renderer starts and reads
        // it.
        QFile file(fontConfig);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <match target="pattern">
    <test qual="any" name="family"><string>ＭＳ Ｐゴシック</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Sans</string></edit>
  </match>
  <match target="pattern">
    <test qual="any" name="family"><string>ＭＳ ゴシック</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Sans</string></edit>
  </match>
  <match target="pattern">
    <test qual="any" name="family"><string>ＭＳ Ｐ明朝</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Serif</string></edit>
  </match>
  <match target="pattern">
    <test qual="any" name="family"><string>ＭＳ 明朝</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Serif</string></edit>
  </match>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
</fontconfig>
)");
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // FONTCONFIG_FILE takes the place of the default configuration, which is why the file above
    // includes the system's own fonts.conf: without it the font folders would not be known.
    environment.insert("FONTCONFIG_FILE", fontConfig);
    process.setProcessEnvironment(environment);
    process.start(converter, {"-w", QString::number(size.width()), "-h",
                              QString::number(size.height()), "-b", "white", "-o", png, svgFile});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

testing::AssertionResult HasA4Frame(const TEnhMetaFile& metafile)
{
    const TRect frame = metafile.frame();
    // The corner must be exactly 0, 0; Right may be 20999 to 21001 and Bottom 29699 to 29701.
    if (frame.Left == 0 && frame.Top == 0 && std::abs(frame.Right - 21000) <= 1 &&
        std::abs(frame.Bottom - 29700) <= 1)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the frame is (" << frame.Left << ", " << frame.Top
                                       << ", " << frame.Right << ", " << frame.Bottom << ")";
}

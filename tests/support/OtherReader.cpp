#include "support/OtherReader.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>

QString SvgConverter()
{
    return QStandardPaths::findExecutable("emf2svg-conv");
}

QString ConvertToSvg(const QString& converter, const QString& emf)
{
    const QString svgFile = emf + ".svg";
    QProcess process;
    process.start(converter, {"-i", emf, "-o", svgFile});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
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

QImage RenderSvgPage(const QString& svgFile, QSize size)
{
    const QString converter = QStandardPaths::findExecutable("rsvg-convert");
    if (converter.isEmpty())
        return {};
    const QString png = svgFile + ".png";
    QProcess process;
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
    if (frame.Left == 0 && frame.Top == 0 && std::abs(frame.Right - 21000) <= 1 &&
        std::abs(frame.Bottom - 29700) <= 1)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the frame is (" << frame.Left << ", " << frame.Top
                                       << ", " << frame.Right << ", " << frame.Bottom << ")";
}

#pragma once

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// How a run of cardcal-export ended.
struct ToolRun
{
    int exitCode = -1; // -1: it crashed or did not finish
    QString errors;    // what it wrote to stderr
    QString output;    // what it wrote to stdout
};

// Runs cardcal-export (or a copy of it) without a display and without a session's
// runtime folder, as a script on a server would.
inline ToolRun RunTool(const QStringList& args, const QString& program = CARDCAL_EXPORT_TOOL,
                       const QString& workingDir = {})
{
    QProcess process;
    process.setWorkingDirectory(workingDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.remove("XDG_RUNTIME_DIR");
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError()),
            QString::fromUtf8(process.readAllStandardOutput())};
}

// Copies the tool into directory as cardcal-export, with the page runner it starts
// beside it, as a build folder holds them; false when a copy fails.
inline bool CopyToolInto(const QString& directory)
{
    const QString tool = QStringLiteral(CARDCAL_EXPORT_TOOL);
    const QString pages = tool.left(tool.lastIndexOf('/') + 1) + "cardcal-export-pages";
    return QFile::copy(tool, directory + "/cardcal-export") &&
           QFile::copy(pages, directory + "/cardcal-export-pages");
}

#include "platform/ConfigFolder.h"

#include <QDir>
#include <QStandardPaths>

QString CardcalConfigFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("cardcal"));
}

QString CardcalStateFolder()
{
    // Qt of this machine has no state location of its own.
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base =
        QDir::isAbsolutePath(state) ? state : QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(base).filePath(QStringLiteral("cardcal"));
}

/*
 * Joins the cardcal folder name to Qt's generic configuration location, creating nothing.
 */
#include "platform/ConfigFolder.h"

#include <QDir>
#include <QStandardPaths>

QString CardcalConfigFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("cardcal"));
}

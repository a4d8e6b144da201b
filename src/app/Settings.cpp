#include "app/Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

QSettings Store()
{
    return QSettings(Settings::ConfigFolder() + QStringLiteral("/cardcal.conf"),
                     QSettings::IniFormat);
}

} // namespace

namespace Settings {

QString ConfigFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("cardcal"));
}

QVariant Value(const QString& key, const QVariant& defaultValue)
{
    return Store().value(key, defaultValue);
}

void SetValue(const QString& key, const QVariant& value)
{
    Store().setValue(key, value);
}

void Remove(const QString& key)
{
    Store().remove(key);
}

} // namespace Settings

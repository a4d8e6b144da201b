/*
 * Reads and writes single values in the INI file through a QSettings made anew for each call, so
 * no copy is held here between calls.
 */
#include "app/Settings.h"

#include "platform/ConfigFolder.h"

#include <QSettings>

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
    return CardcalConfigFolder();
}

QVariant Value(const QString& key, const QVariant& defaultValue)
{
    return Store().value(key, defaultValue);
}

void SetValue(const QString& key, const QVariant& value)
{
    // The temporary QSettings writes the change out when it is destroyed at the end of this
    // statement.
    Store().setValue(key, value);
}

void Remove(const QString& key)
{
    Store().remove(key);
}

} // namespace Settings

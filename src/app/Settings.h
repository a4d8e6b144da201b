#pragma once

#include <QString>
#include <QVariant>

// The program's remembered choices (folders, recent files, print settings), kept
// between runs in one INI file in the user's configuration folder
// ($XDG_CONFIG_HOME/cardcal/cardcal.conf, by default ~/.config/cardcal/). Every
// part of the program reads and writes them through this unit, so their keys
// live in one file and tests can point the whole program at a folder of their own.
namespace Settings {

// The folder the program keeps its configuration in (also where a user's
// Holidays.txt is looked for first); it need not exist yet.
QString ConfigFolder();

QVariant Value(const QString& key, const QVariant& defaultValue = {});
void SetValue(const QString& key, const QVariant& value);
void Remove(const QString& key);

} // namespace Settings

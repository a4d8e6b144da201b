#pragma once

#include <QString>

// The folder the program keeps its configuration in ($XDG_CONFIG_HOME/cardcal, by
// default ~/.config/cardcal): the settings file and a user's own Holidays.txt. It
// need not exist yet. The window and the export tool both look here.
QString CardcalConfigFolder();

// The folder the program keeps its state in ($XDG_STATE_HOME/cardcal, by default
// ~/.local/state/cardcal): the recovery files of unsaved work. A relative
// XDG_STATE_HOME is ignored, as the XDG rules ask. It need not exist yet.
QString CardcalStateFolder();

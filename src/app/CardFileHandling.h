#pragma once

#include "app/Prompts.h"

#include <QString>

// The window's side of card files: the open and save dialogs.

// The settings of the window's two card file dialogs.
void SetUpCardFileDialogs(TFileDialog& openDialog, TFileDialog& saveDialog);

// Splits a chosen file name into its folder, with the final delimiter, and its
// bare name, and makes them the dialog's initial folder and proposed name.
void RememberFileDialogFolder(TFileDialog& dialog, const QString& fileName);

#pragma once

#include "app/Prompts.h"

// The export dialog as designed: a save dialog for one enhanced metafile that asks
// before it overwrites a file.
void SetUpExportDialog(TFileDialog& dialog);

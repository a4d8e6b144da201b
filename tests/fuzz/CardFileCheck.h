#pragma once

// Shared by the card-file fuzz targets: loads a file as the program's Open command
// does, and draws the card that loaded the way the sheet, the preview and the
// export draw it.

#include "FuzzSupport.h"

#include "card/CardFile.h"
#include "card/DuplexLayout.h"
#include "card/SampleCard.h"
#include "data/DataStreamError.h"
#include "platform/Types.h"

inline void LoadAndDrawCardFile(const std::string& fileName)
{
    TMyCard card;
    bool loaded = false;
    try {
        loaded = LoadCardFromFile(card, fileName);
    } catch (const PlatformError&) {
        return; // a picture no reader understands: the user is told
    } catch (const DataStreamError&) {
        return;
    }
    if (loaded) {
        // One place of the sheet: the other nine draw the same items again and
        // would only slow the search down.
        TSheetPrint one;
        one.Count = 1;
        PlayOntoSmallPage(card.MakeMetafile({}, one));
        if (card.Back().Count() > 0)
            PlayOntoSmallPage(MakeBackMetafile(card.Back(), one, TDuplex::ShortEdge));
    }
}

/*
 * Works out where card backs go on the reverse page and records that page as a metafile.
 * MakeBackMetafile walks the places the print fills, mirrors each front's rectangle with
 * BackPlaceRect and paints the back there, turned as BackTurn derives from the front's turn. The
 * backs' own shift takes effect only when the print passed in has already been through
 * BackSheetPrint.
 */
#include "card/DuplexLayout.h"

#include "card/CardPlacement.h"
#include "card/SheetPainting.h"
#include "platform/EmfRecorder.h"

TSheetPrint BackSheetPrint(const TSheetPrint& print, const TBackPrint& back)
{
    TSheetPrint backs = print;
    backs.Adjust.OffsetX += back.OffsetX;
    backs.Adjust.OffsetY += back.OffsetY;
    return backs;
}

int BackPlaceIndex(const TSheetLayout& layout, int index, TDuplex duplex)
{
    const int column = index % layout.Columns;
    const int row = index / layout.Columns;
    // With 2 columns and 5 rows, place 3 is column 1 of row 1. Over the short edge it becomes (5 -
    // 1 - 1) * 2 + 1 = 7, over the long edge 1 * 2 + (2 - 1 - 1) = 2.
    if (duplex == TDuplex::ShortEdge)
        return (layout.Rows - 1 - row) * layout.Columns + column;
    return row * layout.Columns + (layout.Columns - 1 - column);
}

TRect BackPlaceRect(const TSheetLayout& layout, int index, TDuplex duplex)
{
    const TRect front = layout.PlaceRect(index);
    const TRect page = layout.PageFrame();
    // Mirroring swaps the edges, so the front's bottom gives the new top and the rectangle stays
    // the right way round. This relies on the page frame starting at 0: on a page 21000 wide, a
    // front from 1000 to 10000 gets its back from 11000 to 20000.
    if (duplex == TDuplex::ShortEdge)
        return TRect{front.Left, page.Bottom - front.Bottom, front.Right, page.Bottom - front.Top};
    return TRect{page.Right - front.Right, front.Top, page.Right - front.Left, front.Bottom};
}

TCardTurn BackTurn(TCardTurn front, TDuplex duplex)
{
    switch (front) {
    case TCardTurn::None:
        return duplex == TDuplex::ShortEdge ? TCardTurn::Half : TCardTurn::None;
    case TCardTurn::Left:
        return duplex == TDuplex::ShortEdge ? TCardTurn::Left : TCardTurn::Right;
    case TCardTurn::Right:
        return duplex == TDuplex::ShortEdge ? TCardTurn::Right : TCardTurn::Left;
    case TCardTurn::Half:
        break;
    }
    // Only Half arrives here; the short edge adds another half turn, which brings the back
    // upright.
    return duplex == TDuplex::ShortEdge ? TCardTurn::None : TCardTurn::Half;
}

TEnhMetaFile MakeBackMetafile(const TMyCard& back, const TSheetPrint& print, TDuplex duplex)
{
    std::unique_ptr<EmfRecorder> recorder =
        CreateEnhMetaFile(nullptr, {}, print.Layout.PageFrame());
    HDC dc = recorder.get();
    const TSheetDeviceMap map(dc, print.Adjust);
    // The front's turn is worked out from the back's width and height, so it relies on both sides
    // having the same size.
    const std::optional<TCardTurn> front =
        TurnIntoPlace(back.Width(), back.Height(), kPlaceWidth, kPlaceHeight, print.Turn);
    // The recording is closed either way, so without a valid map or a turn the result is a page
    // with no backs painted.
    if (map.Valid() && front) {
        const TCardTurn turn = BackTurn(*front, duplex);
        TCardInPlaces card(back);
        for (int index = print.FirstPlace(); index < print.EndPlace(); ++index) {
            const TRect place = BackPlaceRect(print.Layout, index, duplex);
            card.Paint(dc, map.CardRect(CardRectInPlace(back.Width(), back.Height(), place, turn)),
                       turn);
        }
    }
    return CloseEnhMetaFile(*recorder);
}

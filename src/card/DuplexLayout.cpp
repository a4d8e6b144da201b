#include "card/DuplexLayout.h"

#include "card/SheetPainting.h"
#include "platform/EmfRecorder.h"
#include "platform/PainterDevice.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

namespace {

// A turned back is drawn as a picture of the card at this resolution: the
// recording keeps its text upright only, so the card is turned as pixels.
constexpr int kTurnedDpi = 600;

} // namespace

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
    if (duplex == TDuplex::ShortEdge)
        return (layout.Rows - 1 - row) * layout.Columns + column;
    return row * layout.Columns + (layout.Columns - 1 - column);
}

TRect BackPlaceRect(const TSheetLayout& layout, int index, TDuplex duplex)
{
    const TRect front = layout.PlaceRect(index);
    const TRect page = layout.PageFrame();
    if (duplex == TDuplex::ShortEdge)
        return TRect{front.Left, page.Bottom - front.Bottom, front.Right, page.Bottom - front.Top};
    return TRect{page.Right - front.Right, front.Top, page.Right - front.Left, front.Bottom};
}

void PaintTurnedInPlace(const TMyCard& card, HDC dc, const TRect& place)
{
    if (card.Count() == 0 || place.Width() <= 0 || place.Height() <= 0)
        return;
    const int width = static_cast<int>(int64_t{card.Width()} * kTurnedDpi / 2540);
    const int height = static_cast<int>(int64_t{card.Height()} * kTurnedDpi / 2540);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(kTurnedDpi * 10000 / 254);
    image.setDotsPerMeterY(kTurnedDpi * 10000 / 254);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        PainterDevice device(painter, DeviceCapsOf(image));
        card.PaintView(&device, width, height);
    }
    dc->stretchImage(place, image.transformed(QTransform().rotate(180)));
}

TEnhMetaFile MakeBackMetafile(const TMyCard& back, const TSheetPrint& print, TDuplex duplex)
{
    std::unique_ptr<EmfRecorder> recorder =
        CreateEnhMetaFile(nullptr, {}, print.Layout.PageFrame());
    HDC dc = recorder.get();
    const TSheetDeviceMap map(dc, print.Adjust);
    if (map.Valid())
        for (int index = print.FirstPlace(); index < print.EndPlace(); ++index) {
            const TRect place = map.CardRect(BackPlaceRect(print.Layout, index, duplex));
            if (BackTurned(duplex))
                PaintTurnedInPlace(back, dc, place);
            else
                back.PaintInPlace(dc, place);
        }
    return CloseEnhMetaFile(*recorder);
}

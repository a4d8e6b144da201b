// libFuzzer target: picture decoding. The first byte picks the file extension the
// picture comes with (none, or one of the card file's), the rest is the picture.
// It decodes, or it is refused with an error. A drawing (SVG) that is taken is
// also recorded as paths over a card's area and the recording played back.

#include "FuzzSupport.h"

#include "platform/Canvas.h"
#include "platform/EmfRecorder.h"
#include "platform/Picture.h"
#include "platform/Types.h"

#include <iterator>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const kExtensions[] = {"", ".png", ".jpg", ".bmp", ".gif", ".ico", ".pnm"};
    if (size == 0)
        return 0;
    TPicture picture;
    try {
        picture.LoadFromBytes(
            QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)),
            kExtensions[data[0] % std::size(kExtensions)]);
    } catch (const PlatformError&) {
        return 0;
    }
    if (picture.IsVector()) {
        const std::unique_ptr<EmfRecorder> recorder =
            CreateEnhMetaFile(nullptr, {}, TRect{0, 0, 21000, 29700});
        TCanvas canvas(recorder.get());
        canvas.StretchDraw(TRect{0, 0, 9100, 5500}, picture);
        PlayOntoSmallPage(CloseEnhMetaFile(*recorder));
    }
    return 0;
}

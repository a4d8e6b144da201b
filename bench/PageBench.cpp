// The two A4 pages recorded and played back against the same page drawn straight
// onto the image, and the card view at the largest zoom against a white fill.

#include "BenchSupport.h"

#include "app/Unit1.h"
#include "calendar/Calendar.h"
#include "card/CardFile.h"
#include "card/CardUnit.h"
#include "card/SampleCard.h"
#include "platform/PainterDevice.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <functional>

namespace {

// The page the window shows at start: this fiscal year in Japanese, with week numbers.
TMyCalendar BenchCalendar()
{
    const QDate today(2025, 6, 1);
    TMyCalendar calendar(today.year(), today);
    calendar.Lang = 1;
    calendar.WeekNum = true;
    calendar.SetJpnFiscalYear(true);
    return calendar;
}

// Draws on a painter device over the A4 page image, once per iteration.
void DrawOnPageImage(benchmark::State& state, const std::function<void(HDC)>& draw)
{
    QImage image = NewImage(kPageImageWidth, kPageImageHeight);
    for (auto _ : state) {
        QPainter painter(&image);
        PainterDevice dc(painter, PageImageCaps());
        draw(&dc);
    }
}

void PlayOnPageImage(HDC dc, const TEnhMetaFile& metafile)
{
    PlayEnhMetaFile(dc, metafile, Rect(0, 0, kPageImageWidth, kPageImageHeight));
}

// Records a page with record and plays it on the page image, once per iteration.
void RecordAndPlay(benchmark::State& state, const std::function<TEnhMetaFile()>& record)
{
    size_t bytes = 0;
    DrawOnPageImage(state, [&](HDC dc) {
        const TEnhMetaFile metafile = record();
        PlayOnPageImage(dc, metafile);
        bytes = metafile.bytes().size();
    });
    state.counters["emf_bytes"] = double(bytes);
}

void CalendarDirect(benchmark::State& state)
{
    const TMyCalendar calendar = BenchCalendar();
    DrawOnPageImage(state, [&](HDC dc) { calendar.Draw(dc); });
}
BENCHMARK(CalendarDirect)->Unit(benchmark::kMillisecond);

void CalendarMetafile(benchmark::State& state)
{
    const TMyCalendar calendar = BenchCalendar();
    RecordAndPlay(state, [&] { return calendar.MakeMetafile({}); });
}
BENCHMARK(CalendarMetafile)->Unit(benchmark::kMillisecond);

void SheetDirect(benchmark::State& state)
{
    TMyCard card;
    BuildSampleCard(card);
    DrawOnPageImage(state, [&](HDC dc) { card.PaintSheet(dc, 0, 0); });
}
BENCHMARK(SheetDirect)->Unit(benchmark::kMillisecond);

void SheetMetafile(benchmark::State& state)
{
    TMyCard card;
    BuildSampleCard(card);
    RecordAndPlay(state, [&] { return card.MakeMetafile({}); });
}
BENCHMARK(SheetMetafile)->Unit(benchmark::kMillisecond);

// A card whose logo is the Vim logo, 18 mm square, as its SVG drawing (filled paths
// on every place) or as a PNG of the same 850 pixels it takes at 1200 dpi, the way
// a designer would export it for a pixel-only program: recorded and played back.
void LogoSheetMetafile(benchmark::State& state, bool vector)
{
    QFile file(QStringLiteral(CARDCAL_SOURCE_DIR "/tests/fixtures/pictures/vim-logo.svg"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the Vim logo fixture is missing");
        return;
    }
    TPicture drawing;
    drawing.LoadFromBytes(file.readAll(), ".svg");
    TMyCard card;
    BuildSampleCard(card);
    TMyCardImage* logo = AddNewImage(card);
    logo->SetBounds(500, 500, 1800, 1800);
    if (vector) {
        logo->Picture.Assign(drawing);
    } else {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        drawing.SetDecodeLimit(QSize(850, 850));
        drawing.Image().save(&buffer, "PNG");
        logo->Picture.LoadFromBytes(png, ".png");
    }
    RecordAndPlay(state, [&] { return card.MakeMetafile({}); });
}
BENCHMARK_CAPTURE(LogoSheetMetafile, Svg, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LogoSheetMetafile, PngBaseline, false)->Unit(benchmark::kMillisecond);

// The example card with turned items (a label, a band and a picture, the picture
// turned and mirrored) recorded as its sheet, against the same card with every item
// upright: what the turns cost the recording.
void TurnedItemsSheetMetafile(benchmark::State& state, bool turned)
{
    TMyCard card;
    if (!LoadCardFromFile(card, CARDCAL_SOURCE_DIR "/examples/turned-card.kcrd")) {
        state.SkipWithError("the turned card example is missing");
        return;
    }
    for (int i = 0; i < card.Count() && !turned; ++i)
        card.ItemAt(i)->SetPlacement({card.ItemAt(i)->BoundsRect()});
    size_t bytes = 0;
    for (auto _ : state)
        bytes = card.MakeMetafile({}).bytes().size();
    state.counters["emf_bytes"] = double(bytes);
}
BENCHMARK_CAPTURE(TurnedItemsSheetMetafile, Turned, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TurnedItemsSheetMetafile, UprightBaseline, false)->Unit(benchmark::kMillisecond);

// The main window at zoom step 30: its card view's own paint handler draws the
// whole view into an image of the view's size.
struct ZoomedWindow
{
    TForm1Environment environment{[] { return QDate(2025, 6, 1); }, 96, 96, {}, {}, {}};
    TForm1 form{environment};
    QImage image;

    ZoomedWindow()
    {
        form.Page->SetZoom(30);
        image = NewImage(form.Page->PaintBox_Card->width(), form.Page->PaintBox_Card->height());
    }
};

void CardViewZoom30(benchmark::State& state)
{
    ZoomedWindow window;
    for (auto _ : state) {
        QPainter painter(&window.image);
        window.form.Page->PaintBox_CardPaint(painter, window.image.rect());
    }
    state.counters["width"] = window.image.width();
    state.counters["height"] = window.image.height();
}
BENCHMARK(CardViewZoom30)->Unit(benchmark::kMillisecond);

// The card view at zoom step 30 with the Vim logo added, 18 mm square, as its SVG
// drawing or as a PNG of 850 pixels: what painting the drawing costs each repaint.
void CardViewZoom30Logo(benchmark::State& state, bool vector)
{
    ZoomedWindow window;
    QFile file(QStringLiteral(CARDCAL_SOURCE_DIR "/tests/fixtures/pictures/vim-logo.svg"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the Vim logo fixture is missing");
        return;
    }
    TMyCardImage* logo = AddNewImage(*window.form.Card);
    logo->SetBounds(500, 500, 1800, 1800);
    logo->Picture.LoadFromBytes(file.readAll(), ".svg");
    if (!vector) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo->Picture.SetDecodeLimit(QSize(850, 850));
        logo->Picture.Image().save(&buffer, "PNG");
        logo->Picture.LoadFromBytes(png, ".png");
    }
    for (auto _ : state) {
        QPainter painter(&window.image);
        window.form.Page->PaintBox_CardPaint(painter, window.image.rect());
    }
}
BENCHMARK_CAPTURE(CardViewZoom30Logo, Svg, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CardViewZoom30Logo, PngBaseline, false)->Unit(benchmark::kMillisecond);

void CardViewFillWhite(benchmark::State& state)
{
    ZoomedWindow window;
    for (auto _ : state) {
        QPainter painter(&window.image);
        painter.fillRect(window.image.rect(), Qt::white);
    }
}
BENCHMARK(CardViewFillWhite)->Unit(benchmark::kMillisecond);

} // namespace

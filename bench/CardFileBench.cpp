// Saving and opening a card whose one picture is 20 MB, against writing and
// reading the same bytes with plain file streams.

#include "card/CardFile.h"
#include "card/CardRecovery.h"
#include "card/CardUnit.h"
#include "card/SampleCard.h"
#include "data/MyDataUtils.h"
#include "platform/Picture.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fstream>
#include <vector>

namespace {

constexpr qsizetype kPictureBytes = 20 * 1024 * 1024;

// An uncompressed 24-bit BMP of at least 20 MiB with varied pixels.
const QByteArray& TwentyMegabytePicture()
{
    static const QByteArray bytes = [] {
        constexpr int width = 2560;
        constexpr int height = kPictureBytes / (width * 3) + 1;
        QImage image(width, height, QImage::Format_RGB888);
        for (int y = 0; y < height; ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < width * 3; ++x)
                line[x] = uchar((x * 7 + y * 13) ^ (x >> 3));
        }
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        return out;
    }();
    return bytes;
}

// A card holding the picture, the card it is opened into and a file for both.
struct PictureCardFile
{
    TMyCard card;
    TMyCard opened;
    const QTemporaryDir dir;
    const std::string fileName = dir.filePath("picture.kcrd").toStdString();

    PictureCardFile() { AddNewImage(card)->Picture.LoadFromBytes(TwentyMegabytePicture(), ".bmp"); }
    bool Save() const { return SaveCardToFile(card, fileName); }
    bool Open() { return LoadCardFromFile(opened, fileName); }
};

// Runs step once per iteration; a failing step ends the benchmark with an error.
template <class Step> void RunSteps(benchmark::State& state, const char* failure, Step step)
{
    for (auto _ : state) {
        if (!step()) {
            state.SkipWithError(failure);
            break;
        }
    }
}

void CardFileSaveOpen(benchmark::State& state)
{
    PictureCardFile file;
    RunSteps(state, "the card file was not saved and opened",
             [&] { return file.Save() && file.Open(); });
    state.counters["picture_bytes"] = double(TwentyMegabytePicture().size());
}
BENCHMARK(CardFileSaveOpen)->Unit(benchmark::kMillisecond);

// The two halves of the figure apart: saving (through a temporary file that is
// flushed to the disk before it replaces the old one) and opening (which decodes
// the picture).
void CardFileSave(benchmark::State& state)
{
    PictureCardFile file;
    RunSteps(state, "the card file was not saved", [&] { return file.Save(); });
}
BENCHMARK(CardFileSave)->Unit(benchmark::kMillisecond);

void CardFileOpen(benchmark::State& state)
{
    PictureCardFile file;
    if (!file.Save())
        state.SkipWithError("the card file was not saved");
    RunSteps(state, "the card file was not opened", [&] { return file.Open(); });
}
BENCHMARK(CardFileOpen)->Unit(benchmark::kMillisecond);

void PlainFileStreams(benchmark::State& state)
{
    const QByteArray& bytes = TwentyMegabytePicture();
    const QTemporaryDir dir;
    const std::string fileName = dir.filePath("picture.bin").toStdString();
    for (auto _ : state) {
        {
            std::ofstream out(fileName, std::ios::binary);
            out.write(bytes.data(), bytes.size());
        }
        std::ifstream in(fileName, std::ios::binary | std::ios::ate);
        std::vector<char> read(static_cast<size_t>(in.tellg()));
        in.seekg(0);
        in.read(read.data(), std::streamsize(read.size()));
        benchmark::DoNotOptimize(read.data());
    }
}
BENCHMARK(PlainFileStreams)->Unit(benchmark::kMillisecond);

// What the autosave takes on the GUI thread: the card copied into the recovery
// file's container; the worker thread then writes it as CardFileSave writes. The
// user's pause is this, not the save.
void RecoverySnapshot(benchmark::State& state)
{
    PictureCardFile file;
    const RecoveryInfo info = CardRecoveryInfo(file.fileName, QDateTime::currentDateTimeUtc(), {});
    for (auto _ : state) {
        TMyData snapshot;
        WriteRecovery(snapshot, file.card, info);
        benchmark::DoNotOptimize(snapshot.Count());
    }
}
BENCHMARK(RecoverySnapshot)->Unit(benchmark::kMillisecond);

// The picture decoded alone, as opening a card file must do to show it: the part
// of the figure that no file format can save.
void PictureDecode(benchmark::State& state)
{
    for (auto _ : state) {
        TPicture picture;
        picture.LoadFromBytes(TwentyMegabytePicture(), ".bmp");
        benchmark::DoNotOptimize(picture.Width());
    }
}
BENCHMARK(PictureDecode)->Unit(benchmark::kMillisecond);

} // namespace

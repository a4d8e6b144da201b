// A window that keeps changing its card through the real autosave, for tests that
// kill it at random moments. Every state the card takes is logged, before the
// autosave can see it, as the SHA-1 of the card file bytes it makes, so a test can
// tell whether a recovery file left behind holds one of them.
//
//   cardcal-autosave-driver CARD.kcrd LOG SEED
//
// Opens CARD.kcrd (a card file), gives it a large picture so that the recovery
// writes take a while, prints "ready" once the first change is logged and changes
// the card until it is killed. The recovery folder is the program's own, under
// XDG_STATE_HOME.

#include "app/CardAutosave.h"
#include "app/CardFileHandling.h"
#include "app/Unit1.h"
#include "card/CardFile.h"
#include "data/MyDataUtils.h"
#include "driver/CardStates.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTest>

#include <cstdio>
#include <random>

namespace {

// An uncompressed bitmap of about 1.9 MB: quick to decode, slow enough to write
// that kills land inside the writes.
QByteArray BigPicture(std::mt19937& random)
{
    QImage noise(800, 800, QImage::Format_RGB888);
    for (int y = 0; y < noise.height(); ++y) {
        uchar* line = noise.scanLine(y);
        for (int x = 0; x < noise.width() * 3; ++x)
            line[x] = static_cast<uchar>(random());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "BMP");
    return bytes;
}

// One user action through the document, as the window's commands make them.
void Change(TForm1& window, std::mt19937& random, int step)
{
    CardDocument& document = *window.Document;
    TMyCard& card = *window.Card;
    switch (random() % 4) {
    case 0: {
        TMyCardLabel* label = AddNewLabel(card);
        label->SetCaption("step " + std::to_string(step));
        label->SetBounds(int(random() % 8000), int(random() % 5000), 1200, 300);
        document.ItemAdded(label, QStringLiteral("ラベルの追加"));
        break;
    }
    case 1:
        if (TMyCardItem* last = card.ItemAt(card.Count() - 1); dynamic_cast<TMyCardLabel*>(last)) {
            document.DeleteItem(last, QStringLiteral("削除"));
            break;
        }
        [[fallthrough]];
    default: {
        TMyCardItem* item = card.ItemAt(int(random() % card.Count()));
        document.Select(item);
        const int dx = int(random() % 3) - 1;
        if (!document.Nudge(dx, dx == 0 ? 1 : 0, true))
            document.Nudge(-dx, dx == 0 ? -1 : 0, true);
        break;
    }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s CARD.kcrd LOG SEED\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::FILE* log = std::fopen(argv[2], "a");
    if (!log)
        return 1;
    std::mt19937 random(static_cast<unsigned>(std::stoul(argv[3])));

    TForm1Environment environment;
    environment.autosave = {5, 20};
    TForm1 window(environment);
    window.show();
    window.ShowCardPage();
    if (!window.Files->OpenFile(QString::fromLocal8Bit(argv[1])))
        return 1;
    TMyCardImage* image = AddNewImage(*window.Card);
    image->Picture.LoadFromBytes(BigPicture(random), ".bmp");
    window.Document->ItemAdded(image, QStringLiteral("画像の追加"));

    for (int step = 0;; ++step) {
        if (step > 0)
            Change(window, random, step);
        // Logged, and on its way to the disk, before any snapshot of it is taken.
        std::fprintf(log, "%s\n", CardStateOf(*window.Card).constData());
        std::fflush(log);
        if (step == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
        QTest::qWait(int(random() % 15));
    }
}

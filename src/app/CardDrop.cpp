/*
 * Decides for each drag and drop event on the window whether its first file can be used, and
 * carries out the drop. The same tests run at every stage, so the pointer shows during the drag
 * what a drop would do. A card file is taken anywhere on the window, a picture only over the
 * visible card view.
 */
#include "app/CardDrop.h"

#include "app/Application.h"
#include "app/CardFileHandling.h"
#include "app/CardPage.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QTabWidget>

namespace {

// The first local file of a drag, or an empty name.
QString DroppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return {};
    // A URL that is not a local file gives an empty name, which passes neither file test.
    return data->urls().constFirst().toLocalFile();
}

bool IsCardFile(const QString& fileName)
{
    return fileName.endsWith(QStringLiteral(".kcrd"), Qt::CaseInsensitive);
}

bool IsPictureFile(const QString& fileName)
{
    // Lower case, as Qt lists its formats: "Photo.PNG" is looked up as "png".
    const QByteArray suffix = QFileInfo(fileName).suffix().toLower().toLatin1();
    // Drawings are read by the program itself, whatever image plug-ins there are.
    return suffix == "svg" || suffix == "svgz" ||
           (!suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix));
}

} // namespace

CardFileDrop::CardFileDrop(QWidget& window, CardPage& page, CardFileHandling& files,
                           std::function<bool()> cardPageShown, std::function<void()> showCardPage)
    : window_(window), page_(page), files_(files), cardPageShown_(std::move(cardPageShown)),
      showCardPage_(std::move(showCardPage))
{
}

bool CardFileDrop::Handle(QEvent* event) const
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    // Qt's drag enter and drag move events derive from QDropEvent, so one cast serves all three
    // types.
    auto* drop = static_cast<QDropEvent*>(event);
    const QString fileName = DroppedFile(drop->mimeData());
    // The event's position is relative to the window; it goes through screen coordinates to reach
    // the card view's own.
    const QPoint view =
        page_.PaintBox_Card->mapFromGlobal(window_.mapToGlobal(drop->position().toPoint()));
    const bool onCard = cardPageShown_() && page_.PaintBox_Card->rect().contains(view);
    const bool card = IsCardFile(fileName);
    const bool picture = !card && onCard && IsPictureFile(fileName);
    if (!card && !picture) {
        drop->ignore();
        return type != QEvent::Drop;
    }
    // The drag stages have to be accepted too, or Qt would not deliver the drop.
    drop->acceptProposedAction();
    if (type != QEvent::Drop)
        return true;
    if (card) {
        showCardPage_();
        files_.OpenAfterAsking(fileName);
    } else {
        DeliverReportingErrors([&] {
            page_.AddPictureAt(fileName, view);
            return true;
        });
    }
    return true;
}

#include "app/CardDrop.h"

#include "app/Application.h"
#include "app/CardFileHandling.h"
#include "app/Unit1.h"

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
    return data->urls().constFirst().toLocalFile();
}

bool IsCardFile(const QString& fileName)
{
    return fileName.endsWith(QStringLiteral(".kcrd"), Qt::CaseInsensitive);
}

bool IsPictureFile(const QString& fileName)
{
    const QByteArray suffix = QFileInfo(fileName).suffix().toLower().toLatin1();
    return !suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix);
}

} // namespace

bool HandleFileDrop(TForm1& form, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QString fileName = DroppedFile(drop->mimeData());
    const QPoint view =
        form.Page->PaintBox_Card->mapFromGlobal(form.mapToGlobal(drop->position().toPoint()));
    const bool onCard = form.CardPageShown() && form.Page->PaintBox_Card->rect().contains(view);
    const bool card = IsCardFile(fileName);
    const bool picture = !card && onCard && IsPictureFile(fileName);
    if (!card && !picture) {
        drop->ignore();
        return type != QEvent::Drop;
    }
    drop->acceptProposedAction();
    if (type != QEvent::Drop)
        return true;
    if (card) {
        form.ShowCardPage();
        form.Files->OpenAfterAsking(fileName);
    } else {
        DeliverReportingErrors([&] {
            form.Page->AddPictureAt(fileName, view);
            return true;
        });
    }
    return true;
}

#include "app/CardDrop.h"

#include "app/Application.h"
#include "app/CardFileHandling.h"
#include "app/Unit1.h"

#include <QDropEvent>
#include <QFile>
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

// Adds the picture as a new item with its top-left corner at the view point.
void AddPictureAt(TForm1& form, const QString& fileName, QPoint view)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError("ファイルを開けません: " + fileName.toStdString() + " (" +
                            file.errorString().toStdString() + ")");
    // Read first: a file no reader understands adds nothing.
    TPicture picture;
    picture.LoadFromBytes(file.readAll(), '.' + QFileInfo(fileName).suffix().toStdString());
    const TRect at = form.ViewToCardRect({view.x(), view.y(), view.x(), view.y()});
    TMyCardImage* image = AddNewImage(*form.Card);
    image->SetBounds(at.Left, at.Top, image->Width(), image->Height());
    image->Picture.Assign(picture);
    form.SelectNewItem(image);
    form.Document->ItemAdded(image, QStringLiteral("イメージの追加"));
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
        form.PaintBox_Card->mapFromGlobal(form.mapToGlobal(drop->position().toPoint()));
    const bool onCard = form.PageControl1->currentWidget() == form.TabSheet_Card &&
                        form.PaintBox_Card->rect().contains(view);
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
        form.PageControl1->setCurrentWidget(form.TabSheet_Card);
        form.Files->OpenAfterAsking(fileName);
    } else {
        DeliverReportingErrors([&] {
            AddPictureAt(form, fileName, view);
            return true;
        });
    }
    return true;
}

/*
 * Builds a list of unsaved work and records which of three buttons was clicked. The constructor
 * turns the entries into list items with a text and a thumbnail, adds a label for unreadable files
 * and connects the buttons to choose(). That stores the answer before it closes the dialog, so the
 * caller reads Chosen() once the dialog has ended. Restoring and deleting are left to the caller.
 */
#include "dialogs/RecoveryDialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kPictureWidth = 182; // 91 mm at two pixels a millimetre
constexpr int kPictureHeight = 110;

QString EntryText(const TRecoveryEntry& entry)
{
    QString text = entry.title + QStringLiteral("\n最後の変更: ") +
                   entry.changed.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    if (entry.old)
        text += QStringLiteral("\n30日以上前の作業です。後で を選ぶと削除されます。");
    return text;
}

// The card small, with a thin frame so that its white edge shows on the list.
QPixmap Thumbnail(const QImage& card)
{
    // The picture is fitted inside the box with its proportions kept: one of 500 x 500 becomes 110
    // x 110.
    QPixmap pixmap = QPixmap::fromImage(
        card.scaled(kPictureWidth, kPictureHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QPainter painter(&pixmap);
    painter.setPen(QColor(160, 160, 160));
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height,
    // so without the -1 the right and bottom lines would fall outside the pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

} // namespace

TRecoveryDialog::TRecoveryDialog(const std::vector<TRecoveryEntry>& entries,
                                 const QStringList& damaged, QWidget* parent)
    : QDialog(parent)
{
    setObjectName("RecoveryDialog");
    setWindowTitle(QStringLiteral("作業の復元"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("前回、保存されずに終了した作業があります。"), this);
    heading->setObjectName("Label_Heading");
    layout->addWidget(heading);

    List_Work = new QListWidget(this);
    List_Work->setObjectName("List_Work");
    List_Work->setIconSize(QSize(kPictureWidth, kPictureHeight));
    // One answer covers the whole list, so no entry can be picked.
    List_Work->setSelectionMode(QAbstractItemView::NoSelection);
    List_Work->setFocusPolicy(Qt::NoFocus);
    for (const TRecoveryEntry& entry : entries) {
        auto* item = new QListWidgetItem(EntryText(entry), List_Work);
        if (!entry.picture.isNull())
            item->setIcon(Thumbnail(entry.picture));
    }
    // Up to three pieces of work show without scrolling.
    const int shown = std::clamp(int(entries.size()), 1, 3);
    List_Work->setSpacing(4);
    // Each row counts as the picture plus 12 pixels: two entries need 2 * 122 = 244 pixels plus
    // the frame. An empty list still gets the height of one row.
    List_Work->setMinimumSize(kPictureWidth * 3,
                              shown * (kPictureHeight + 12) + 2 * List_Work->frameWidth());
    layout->addWidget(List_Work);

    Label_Damaged = new QLabel(this);
    Label_Damaged->setObjectName("Label_Damaged");
    Label_Damaged->setWordWrap(true);
    Label_Damaged->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label_Damaged->setText(QStringLiteral("読めない復元ファイルを別名で残しました:\n") +
                           damaged.join(u'\n'));
    // Hidden without names, as its text would otherwise be a heading over nothing.
    Label_Damaged->setVisible(!damaged.isEmpty());
    layout->addWidget(Label_Damaged);

    auto* help = new QLabel(
        QStringLiteral(
            "復元: 作業を未保存の名刺として開きます。保存すると元のファイルに書き込みます。"
            "元に戻す(Ctrl+Z)の履歴は復元されません。\n"
            "破棄: 作業を削除します。\n後で: 次回の起動時にもう一度表示します。"),
        this);
    help->setObjectName("Label_Help");
    help->setWordWrap(true);
    layout->addWidget(help);

    auto* buttons = new QDialogButtonBox(this);
    Button_Restore = buttons->addButton(QStringLiteral("復元(&R)"), QDialogButtonBox::AcceptRole);
    Button_Discard =
        buttons->addButton(QStringLiteral("破棄(&D)"), QDialogButtonBox::DestructiveRole);
    Button_Later = buttons->addButton(QStringLiteral("後で(&L)"), QDialogButtonBox::RejectRole);
    Button_Restore->setObjectName("Button_Restore");
    Button_Discard->setObjectName("Button_Discard");
    Button_Later->setObjectName("Button_Later");
    Button_Restore->setDefault(true);
    Button_Restore->setFocus();
    layout->addWidget(buttons);

    // Each button is connected by itself because one with DestructiveRole raises neither
    // accepted() nor rejected() of the box.
    connect(Button_Restore, &QPushButton::clicked, this, [this] { choose(Choice::Restore); });
    connect(Button_Discard, &QPushButton::clicked, this, [this] { choose(Choice::Discard); });
    connect(Button_Later, &QPushButton::clicked, this, [this] { choose(Choice::Later); });
}

void TRecoveryDialog::choose(Choice choice)
{
    // Escape and the window's close button do not come through here, so chosen_ then keeps its
    // initial Later.
    chosen_ = choice;
    if (choice == Choice::Later)
        reject();
    else
        accept();
}

#pragma once

#include "dialogs/PropertyFormBase.h"
#include "platform/Canvas.h"

#include <QComboBox>
#include <QStyledItemDelegate>

#include <functional>

class QFrame;
class QLabel;
class QPainter;
class QPushButton;
class TColorButton;

// A drop-down list whose entries, and the shown entry, are drawn by its owner
// with a fixed entry height.
class TOwnerDrawComboBox : public QComboBox
{
    Q_OBJECT

public:
    // Draws entry index into rect; selected is true for the highlighted entry.
    using DrawItemHandler =
        std::function<void(QPainter& painter, int index, const QRect& rect, bool selected)>;

    TOwnerDrawComboBox(QWidget* parent, int itemHeight);
    DrawItemHandler OnDrawItem;
    int ItemHeight() const { return itemHeight_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int itemHeight_;
};

// Hands the drawing of a list entry to the combo box's owner.
class TOwnerDrawDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TOwnerDrawDelegate(TOwnerDrawComboBox* combo);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TOwnerDrawComboBox* combo_;
};

// The dialog that edits one shape item: its kind, outline and fill. The caller
// copies the values in, shows it modally and copies them out after OK; every
// user change raises OnItemChange for a live preview.
class TShapePropertyForm : public TPropertyFormBase
{
    Q_OBJECT

public:
    explicit TShapePropertyForm(QWidget* parent = nullptr);

    // Selects the first entry of that kind; an unknown kind keeps the selection.
    void SetItemShape(int value);
    int GetItemShape() const { return ShapeKind; }
    void SetItemPen(const TPen& pen);
    // The working pen and brush; callers copy from them.
    TPen& GetItemPen() { return WorkPen; }
    void SetItemBrush(const TBrush& brush);
    TBrush& GetItemBrush() { return WorkBrush; }

    // Every entry is this many pixels high.
    static constexpr int kItemHeight = 18;

    QLabel* Label1;
    TOwnerDrawComboBox* ComboBox_Shape;
    QFrame* Bevel1;
    QLabel* Label2;
    QLabel* Label_PenColor;
    TColorButton* ColorButton_PenColor;
    QLabel* Label_PenStyle;
    TOwnerDrawComboBox* ComboBox_PenStyle;
    QLabel* Label_PenWidth;
    TOwnerDrawComboBox* ComboBox_PenWidth;
    QFrame* Bevel2;
    QLabel* Label3;
    QLabel* Label_PenColor1;
    TColorButton* ColorButton_BrushColor;
    QLabel* Label_PenStyle1;
    TOwnerDrawComboBox* ComboBox_BrushStyle;
    QPushButton* Button1;
    QPushButton* Button2;

    int ShapeKind = 0;
    TPen WorkPen;
    TBrush WorkBrush;

private:
    void ComboBox_ShapeSelect();
    void ColorButton_PenColorColorChanged();
    void ComboBox_PenStyleSelect();
    void ComboBox_PenWidthSelect();
    void ColorButton_BrushColorColorChanged();
    void ComboBox_BrushStyleSelect();

    void ComboBox_ShapeDrawItem(QPainter& painter, int index, const QRect& rect, bool selected);
    void ComboBox_BrushStyleDrawItem(QPainter& painter, int index, const QRect& rect,
                                     bool selected);
    void ComboBox_PenStyleDrawItem(QPainter& painter, int index, const QRect& rect, bool selected);
    void ComboBox_PenWidthDrawItem(QPainter& painter, int index, const QRect& rect, bool selected);
    // Fills an entry and draws a horizontal line in the given pen, or "(none)".
    void DrawPenEntry(QPainter& painter, const QRect& rect, bool selected, int penStyle,
                      int penWidth, bool noneAsText);
    void RedrawPenLists();
};

/*
 * Runs the dialog that edits a shape's kind, pen and brush, using lists that paint their own
 * entries. Values come in through the SetItem methods, which fill ShapeKind, WorkPen and WorkBrush
 * and select the matching entries; a user's pick runs a handler that updates the same working
 * values and then calls RaiseItemChange. The number that starts an entry's text is the value it
 * stands for, so the handlers parse the text and ignore the list index. Drawing goes from the
 * combo box or its delegate through OnDrawItem back to the form, where pen and brush entries take
 * their colour from the colour buttons.
 */
#include "dialogs/ShapePropertyUnit.h"

#include "dialogs/ColorButton.h"

#include <QListView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <tuple>

namespace {

// The order is not numeric: 11 stands at index 9, between 8 and 9, so an index cannot serve as a
// shape number. The part before the first space is parsed by ShapeNumber, the rest is what the
// list shows.
const char* const kShapeEntries[] = {
    "0 長方形",
    "1 正方形",
    "2 長方形（角丸）",
    "3 正方形（角丸）",
    "4 楕円形",
    "5 円形",
    "6 正方形（45度）",
    "7 ひし形",
    "8 三角形（上）",
    "11 三角形（下）",
    "9 三角形（左）",
    "10 三角形（右）",
    "12 星型",
    "13 星型（上下逆）",
    "100 横線",
    "101 縦線",
    "102 四角星（十形）",
    "103 四角星（Ｘ形）",
    "104 四角星（十形-太め）",
    "105 四角星（Ｘ形-太め）",
    "106 三角星（上）",
    "107 三角星（右）",
    "108 三角星（下）",
    "109 三角星（左）",
    "110 ハート",
};
// The leading digit is cast to TPenStyle, so it must equal the enum's value and stay a single
// digit. The constructor relies on "0 psSolid" being at index 1.
const char* const kPenStyleEntries[] = {"7 psClear", "0 psSolid",   "1 psDash",
                                        "2 psDot",   "3 psDashDot", "4 psDashDotDot"};
const char* const kPenWidthEntries[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
const char* const kBrushStyleEntries[] = {"0 bsSolid",    "1 bsClear",     "2 bsHorizontal",
                                          "3 bsVertical", "4 bsFDiagonal", "5 bsBDiagonal",
                                          "6 bsCross",    "7 bsDiagCross"};

// The kind taken when an entry's text does not start with a number, as with the empty text of a
// list that has no selection.
constexpr int kUnreadShape = 4;
const QString kNone = QStringLiteral("(none)");

template <size_t N> void AddEntries(QComboBox* combo, const char* const (&entries)[N])
{
    for (const char* entry : entries)
        combo->addItem(QString::fromUtf8(entry));
}

// The first character of an entry read as a number.
int FirstDigit(const QString& text, int fallback)
{
    // "7 psClear" gives 7, and empty text gives the fallback. Only one character is read, so "100
    // 横線" would give 1; shape entries therefore go through ShapeNumber.
    if (text.isEmpty() || !text.front().isDigit())
        return fallback;
    return text.front().digitValue();
}

int ReadInt(const QString& text, int fallback)
{
    // toInt returns 0 for text it cannot read, so ok is what tells a failure from a real 0.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

// The shape number: the text before the first space.
int ShapeNumber(const QString& text)
{
    return ReadInt(text.section(QLatin1Char(' '), 0, 0), kUnreadShape);
}

// A colour counts as light when its red, green and blue add up to more than 576.
bool IsLight(TColor color)
{
    // The sum ranges from 0 to 765. White (765) is light; three parts of 192 add up to exactly 576
    // and are not, and neither is pure yellow with 510.
    const TColor rgb = ColorToRGB(color);
    return (rgb & 0xFF) + ((rgb >> 8) & 0xFF) + ((rgb >> 16) & 0xFF) > 576;
}

Qt::PenStyle QtPenStyle(int style)
{
    switch (style) {
    case psDash:
        return Qt::DashLine;
    case psDot:
        return Qt::DotLine;
    case psDashDot:
        return Qt::DashDotLine;
    case psDashDotDot:
        return Qt::DashDotDotLine;
    case psClear:
        return Qt::NoPen;
    // Takes psSolid as well as any style without a case of its own.
    default:
        return Qt::SolidLine;
    }
}

Qt::BrushStyle QtBrushStyle(int style)
{
    switch (style) {
    case bsSolid:
        return Qt::SolidPattern;
    case bsHorizontal:
        return Qt::HorPattern;
    case bsVertical:
        return Qt::VerPattern;
    case bsFDiagonal:
        return Qt::FDiagPattern;
    case bsBDiagonal:
        return Qt::BDiagPattern;
    case bsCross:
        return Qt::CrossPattern;
    case bsDiagCross:
        return Qt::DiagCrossPattern;
    // bsClear ends here along with unlisted values, so nothing is filled for them.
    default:
        return Qt::NoBrush;
    }
}

// The GDI rectangle's exclusive right and bottom edges.
int RightOf(const QRect& r)
{
    // QRect::right() is left + width - 1, one pixel short of the exclusive edge: left 10 and width
    // 20 give 30 here but 29 there.
    return r.left() + r.width();
}
int BottomOf(const QRect& r)
{
    return r.top() + r.height();
}

// Leaves its pen set on the painter. That does not leak out of an entry, because paintEvent and
// the delegate's paint both save and restore the painter around OnDrawItem.
void WriteText(QPainter& painter, const QRect& rect, const QColor& color, const QString& text)
{
    painter.setPen(color);
    painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

} // namespace

TOwnerDrawComboBox::TOwnerDrawComboBox(QWidget* parent, int itemHeight)
    : QComboBox(parent), itemHeight_(itemHeight)
{
    // An editable box would lay a line edit over the field that paintEvent hands to OnDrawItem.
    setEditable(false);
    setItemDelegate(new TOwnerDrawDelegate(this));
    if (auto* list = qobject_cast<QListView*>(view()))
        list->setUniformItemSizes(true);
}

// Draws the closed box. The style paints only the frame and arrow, since text and icon are cleared
// from the option first; the owner then paints the current entry into the edit field. With no
// selection or no handler the field stays empty.
void TOwnerDrawComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 || !OnDrawItem)
        return;
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.save();
    painter.setClipRect(field);
    // The closed field counts as selected while the box has the keyboard focus, so the owner's
    // highlight colours also serve as the focus mark.
    OnDrawItem(painter, currentIndex(), field, hasFocus());
    painter.restore();
}

TOwnerDrawDelegate::TOwnerDrawDelegate(TOwnerDrawComboBox* combo)
    : QStyledItemDelegate(combo), combo_(combo)
{
}

void TOwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    // Without a handler the entry falls back to Qt's ordinary text drawing.
    if (!combo_->OnDrawItem) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->setClipRect(option.rect);
    // The view's painter does not necessarily carry the entry's font, so it is set before the
    // owner writes text.
    painter->setFont(option.font);
    // The row is passed as the entry index, which the owner uses with itemText; this holds because
    // the list is flat.
    combo_->OnDrawItem(*painter, index.row(), option.rect,
                       option.state.testFlag(QStyle::State_Selected));
    painter->restore();
}

QSize TOwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    // The width still follows the entry's text; only the height is fixed, which is what makes the
    // uniform item sizes set in the constructor true.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), combo_->ItemHeight());
}

TShapePropertyForm::TShapePropertyForm(QWidget* parent)
    : TPropertyFormBase(parent, QString::fromUtf8("図形のプロパティ"), 359, 241)
{
    using Form = TShapePropertyForm;
    // A list that runs onSelect when the user picks an entry.
    auto makeList = [this](const QRect& bounds, void (Form::*onSelect)()) {
        auto* combo = new TOwnerDrawComboBox(this, kItemHeight);
        combo->setGeometry(bounds);
        // activated is sent only for a user's choice, not for setCurrentIndex, so the SetItem
        // methods can select entries without running these handlers.
        connect(combo, &QComboBox::activated, this, onSelect);
        return combo;
    };

    // The boxes and captions first, so that the controls lie above the boxes.
    Label1 = AddLabel("種類:", 8, 14);
    Bevel1 = AddBevel(QRect(8, 44, 168, 154));
    Label2 = AddLabel("線", 16, 50);
    Label_PenColor = AddLabel("Color:", 16, 78);
    Label_PenStyle = AddLabel("Style:", 16, 112);
    Label_PenWidth = AddLabel("Width:", 16, 146);
    Bevel2 = AddBevel(QRect(184, 44, 167, 154));
    Label3 = AddLabel("塗りつぶし", 192, 50);
    Label_PenColor1 = AddLabel("Color:", 192, 78);
    Label_PenStyle1 = AddLabel("Style:", 192, 112);

    // The controls in their tab order.
    ComboBox_Shape = makeList(QRect(48, 10, 303, 24), &Form::ComboBox_ShapeSelect);
    ColorButton_PenColor =
        AddColorButton(QRect(64, 74, 104, 24), [this] { ColorButton_PenColorColorChanged(); });
    ComboBox_PenStyle = makeList(QRect(64, 108, 104, 24), &Form::ComboBox_PenStyleSelect);
    ComboBox_PenWidth = makeList(QRect(64, 142, 104, 24), &Form::ComboBox_PenWidthSelect);
    ColorButton_BrushColor =
        AddColorButton(QRect(240, 74, 103, 24), [this] { ColorButton_BrushColorColorChanged(); });
    ComboBox_BrushStyle = makeList(QRect(240, 108, 103, 24), &Form::ComboBox_BrushStyleSelect);
    std::tie(Button1, Button2) = AddCloseButtons(QRect(190, 208, 78, 25), QRect(273, 208, 78, 25));

    // Qt selects the first entry when a non-editable empty list is filled, so this list starts at
    // "0 長方形", in step with ShapeKind's initial 0.
    AddEntries(ComboBox_Shape, kShapeEntries);
    AddEntries(ComboBox_PenStyle, kPenStyleEntries);
    ComboBox_PenStyle->setCurrentIndex(1); // "0 psSolid"
    AddEntries(ComboBox_PenWidth, kPenWidthEntries);
    ComboBox_PenWidth->setCurrentIndex(0); // "1"
    AddEntries(ComboBox_BrushStyle, kBrushStyleEntries);
    ComboBox_BrushStyle->setCurrentIndex(1); // "1 bsClear"

    using namespace std::placeholders;
    // The pen handlers read both pen lists and the pen colour button, and the brush handler its
    // own button, so the handlers are attached once all of these exist.
    ComboBox_Shape->OnDrawItem =
        std::bind(&TShapePropertyForm::ComboBox_ShapeDrawItem, this, _1, _2, _3, _4);
    ComboBox_PenStyle->OnDrawItem =
        std::bind(&TShapePropertyForm::ComboBox_PenStyleDrawItem, this, _1, _2, _3, _4);
    ComboBox_PenWidth->OnDrawItem =
        std::bind(&TShapePropertyForm::ComboBox_PenWidthDrawItem, this, _1, _2, _3, _4);
    ComboBox_BrushStyle->OnDrawItem =
        std::bind(&TShapePropertyForm::ComboBox_BrushStyleDrawItem, this, _1, _2, _3, _4);
}

void TShapePropertyForm::SetItemShape(int value)
{
    // Stored before the search, so a kind that has no entry is still handed back by GetItemShape
    // unless the user picks another.
    ShapeKind = value;
    for (int i = 0; i < ComboBox_Shape->count(); ++i) {
        if (ShapeNumber(ComboBox_Shape->itemText(i)) == value) {
            ComboBox_Shape->setCurrentIndex(i);
            return;
        }
    }
}

void TShapePropertyForm::SetItemPen(const TPen& pen)
{
    // WorkPen takes the whole pen before any control is touched, so a colour change reported by
    // the button finds the new pen already in place.
    WorkPen.Assign(pen);
    ColorButton_PenColor->SetButtonColor(WorkPen.Color);

    // Compares the style number with each entry's first character: style 2 becomes "2" and finds
    // "2 psDot" at index 3. An unmatched style selects "0 psSolid" but leaves WorkPen.Style as it
    // was given.
    const QString style = QString::number(int(WorkPen.Style));
    int styleIndex = -1;
    for (int i = 0; i < ComboBox_PenStyle->count() && styleIndex < 0; ++i)
        if (ComboBox_PenStyle->itemText(i).left(1) == style)
            styleIndex = i;
    ComboBox_PenStyle->setCurrentIndex(styleIndex >= 0 ? styleIndex
                                                       : ComboBox_PenStyle->findText("0 psSolid"));

    // Width 3 finds index 2. Width 12 can never equal a single character, so the list shows "1"
    // while WorkPen.Width stays 12 until the user picks a width.
    const QString width = QString::number(WorkPen.Width);
    int widthIndex = -1;
    for (int i = 0; i < ComboBox_PenWidth->count() && widthIndex < 0; ++i)
        if (ComboBox_PenWidth->itemText(i).left(1) == width)
            widthIndex = i;
    ComboBox_PenWidth->setCurrentIndex(widthIndex >= 0 ? widthIndex
                                                       : ComboBox_PenWidth->findText("1"));
}

void TShapePropertyForm::SetItemBrush(const TBrush& brush)
{
    WorkBrush.Assign(brush);
    // A different colour comes back through ColorButton_BrushColorColorChanged,
    // which may turn a clear brush solid; the brush's own style is put back below.
    ColorButton_BrushColor->SetButtonColor(WorkBrush.Color);
    WorkBrush.Style = brush.Style;

    // Clearing the selection first means that a style without an entry shows an empty field, not
    // the previous brush's style.
    ComboBox_BrushStyle->setCurrentIndex(-1);
    for (int i = 0; i < ComboBox_BrushStyle->count(); ++i) {
        if (FirstDigit(ComboBox_BrushStyle->itemText(i), -1) == WorkBrush.Style) {
            ComboBox_BrushStyle->setCurrentIndex(i);
            break;
        }
    }
}

void TShapePropertyForm::ComboBox_ShapeSelect()
{
    ShapeKind = ShapeNumber(ComboBox_Shape->currentText());
    RaiseItemChange();
}

// Repaints both pen lists together because each draws with the other's choice: style entries use
// the current width, width entries the current style, and both use the pen colour. The closed box
// and the popup's viewport are separate widgets, so each needs its own update.
void TShapePropertyForm::RedrawPenLists()
{
    for (QComboBox* combo :
         {static_cast<QComboBox*>(ComboBox_PenStyle), static_cast<QComboBox*>(ComboBox_PenWidth)}) {
        combo->update();
        combo->view()->viewport()->update();
    }
}

void TShapePropertyForm::ColorButton_PenColorColorChanged()
{
    // update() only schedules a repaint, so it may come before the new value is stored; the draw
    // handlers read the controls, not WorkPen.
    RedrawPenLists();
    WorkPen.Color = ColorButton_PenColor->ButtonColor();
    RaiseItemChange();
}

void TShapePropertyForm::ComboBox_PenStyleSelect()
{
    RedrawPenLists();
    WorkPen.Style = TPenStyle(FirstDigit(ComboBox_PenStyle->currentText(), psSolid));
    RaiseItemChange();
}

void TShapePropertyForm::ComboBox_PenWidthSelect()
{
    RedrawPenLists();
    WorkPen.Width = ReadInt(ComboBox_PenWidth->currentText(), 1);
    RaiseItemChange();
}

void TShapePropertyForm::ColorButton_BrushColorColorChanged()
{
    // The fill samples in this list are painted in the button's colour, so the box and its popup
    // are out of date after a change.
    ComboBox_BrushStyle->update();
    ComboBox_BrushStyle->view()->viewport()->update();
    WorkBrush.Color = ColorButton_BrushColor->ButtonColor();
    // A clear brush would not show the chosen colour, so it becomes solid. Hatched brushes keep
    // their pattern.
    if (WorkBrush.Style == bsClear)
        WorkBrush.Style = bsSolid;
    RaiseItemChange();
}

void TShapePropertyForm::ComboBox_BrushStyleSelect()
{
    ComboBox_BrushStyle->update();
    ComboBox_BrushStyle->view()->viewport()->update();
    WorkBrush.Style = TBrushStyle(FirstDigit(ComboBox_BrushStyle->currentText(), bsSolid));
    RaiseItemChange();
}

void TShapePropertyForm::ComboBox_ShapeDrawItem(QPainter& painter, int index, const QRect& rect,
                                                bool selected)
{
    const QPalette& colors = ComboBox_Shape->palette();
    painter.fillRect(rect, colors.color(selected ? QPalette::Highlight : QPalette::Base));
    const QString text = ComboBox_Shape->itemText(index);
    // Shows what follows the first space: "100 横線" is drawn as "横線". Text without a space makes
    // indexOf return -1, and mid(0) then shows all of it.
    WriteText(painter, rect, colors.color(selected ? QPalette::HighlightedText : QPalette::Text),
              text.mid(text.indexOf(QLatin1Char(' ')) + 1));
}

void TShapePropertyForm::ComboBox_BrushStyleDrawItem(QPainter& painter, int index,
                                                     const QRect& rect, bool selected)
{
    const QPalette& colors = ComboBox_BrushStyle->palette();
    const TColor fill = ColorButton_BrushColor->ButtonColor();
    QColor background;
    QColor text;
    if (selected) {
        background = colors.color(QPalette::Highlight);
        text = colors.color(QPalette::HighlightedText);
    } else if (IsLight(fill)) {
        background = Qt::black;
        text = Qt::white;
    } else {
        background = colors.color(QPalette::Base);
        text = colors.color(QPalette::Text);
    }
    painter.fillRect(rect, background);

    const int style = FirstDigit(ComboBox_BrushStyle->itemText(index), bsSolid);
    if (style == bsClear) {
        WriteText(painter, rect, text, kNone);
        return;
    }
    // Four pixels are left free on every side; an entry 18 pixels high holds a sample 10 pixels
    // high.
    const QRect sample(rect.left() + 4, rect.top() + 4, rect.width() - 8, rect.height() - 8);
    // Keeps the gaps of a hatch pattern see-through, so the entry's background appears between the
    // lines.
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.fillRect(sample, QBrush(ToQColor(fill), QtBrushStyle(style)));
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // GDI's Rectangle outlines inside the rectangle's exclusive edges.
    painter.drawRect(sample.adjusted(0, 0, -1, -1));
}

// Shared by both pen lists. A selected entry is drawn in the highlight colours and not in the
// pen's own. With noneAsText false, a psClear pen becomes Qt::NoPen and leaves just the
// background, which is how the width list looks for a clear pen.
void TShapePropertyForm::DrawPenEntry(QPainter& painter, const QRect& rect, bool selected,
                                      int penStyle, int penWidth, bool noneAsText)
{
    const TColor outline = ColorButton_PenColor->ButtonColor();
    QColor penColor = ToQColor(outline);
    QColor background = IsLight(outline) ? Qt::black : Qt::white;
    if (selected) {
        const QPalette& colors = ComboBox_PenStyle->palette();
        penColor = colors.color(QPalette::HighlightedText);
        background = colors.color(QPalette::Highlight);
    }
    painter.fillRect(rect, background);
    if (noneAsText && penStyle == psClear) {
        WriteText(painter, rect, penColor, kNone);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Flat caps end each dash at its exact length; Qt's default square caps would add half the pen
    // width at both ends and narrow the gaps of wide pens.
    painter.setPen(QPen(penColor, penWidth, QtPenStyle(penStyle), Qt::FlatCap));
    const int middle = (rect.top() + BottomOf(rect)) / 2;
    painter.drawLine(rect.left(), middle, RightOf(rect), middle);
}

void TShapePropertyForm::ComboBox_PenStyleDrawItem(QPainter& painter, int index, const QRect& rect,
                                                   bool selected)
{
    // The style varies by entry while the width is the one currently chosen, or 1 when none is.
    DrawPenEntry(painter, rect, selected, FirstDigit(ComboBox_PenStyle->itemText(index), psSolid),
                 ReadInt(ComboBox_PenWidth->currentText(), 1), true);
}

void TShapePropertyForm::ComboBox_PenWidthDrawItem(QPainter& painter, int index, const QRect& rect,
                                                   bool selected)
{
    // The reverse pairing: the width varies by entry under the chosen style. Reading one digit is
    // enough because the widths run from 1 to 9.
    DrawPenEntry(painter, rect, selected, FirstDigit(ComboBox_PenStyle->currentText(), psSolid),
                 FirstDigit(ComboBox_PenWidth->itemText(index), 1), false);
}

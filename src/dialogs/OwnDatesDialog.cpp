/*
 * Lets the user edit a list of dated entries and the way they look, as steps that can be undone.
 * An edit of the list builds a complete new list, which Change sorts and wraps in a command;
 * pushing the command runs its redo, and that calls ShowDates, where dates_ and the table are set
 * together. Look edits go the same way through ChangeLook and ShowLook, on the same undo stack.
 * Row n of the table stands for dates_[n], so selected rows serve as indexes into dates_. SetDates
 * and SetLook empty the stack, so they belong before the user's edits.
 */
#include "dialogs/OwnDatesDialog.h"

#include "calendar/IcsImport.h"
#include "dialogs/ColorButton.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

const QString kDateFormat = QStringLiteral("yyyy/MM/dd");

// A single day shows one date, as in 2024/05/03; a longer period shows both ends, as in 2024/05/03
// 〜 2024/05/05.
QString periodText(const TOwnDate& date)
{
    QString text = date.First.toString(kDateFormat);
    if (date.Last != date.First)
        text += QStringLiteral(" 〜 ") + date.Last.toString(kDateFormat);
    return text;
}

QString kindText(TDateKind kind)
{
    return QString::fromUtf8(DateKindText(kind));
}

// Orders by first day, then by last day, so 05/03 to 05/03 comes before 05/03 to 05/05. The sort
// is stable: dates with the same period keep the order they had, and an added one, pushed at the
// end, lands after them.
TOwnDates sorted(TOwnDates dates)
{
    std::stable_sort(dates.begin(), dates.end(), [](const TOwnDate& a, const TOwnDate& b) {
        return a.First < b.First || (a.First == b.First && a.Last < b.Last);
    });
    return dates;
}

} // namespace

// ---- One date ---------------------------------------------------------------------

TOwnDateEditor::TOwnDateEditor(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("日付"));
    auto* form = new QFormLayout(this);
    DateEdit_First = new QDateEdit(this);
    DateEdit_First->setObjectName("DateEdit_First");
    DateEdit_Last = new QDateEdit(this);
    DateEdit_Last->setObjectName("DateEdit_Last");
    for (QDateEdit* edit : {DateEdit_First, DateEdit_Last}) {
        edit->setDisplayFormat(kDateFormat);
        edit->setCalendarPopup(true);
        edit->setDateRange(QDate(1900, 1, 1), QDate(2100, 12, 31));
    }
    ComboBox_Kind = new QComboBox(this);
    ComboBox_Kind->setObjectName("ComboBox_Kind");
    // Index 0 is the day off and index 1 the event; SetDate and Date() both count on this order.
    ComboBox_Kind->addItems({kindText(TDateKind::DayOff), kindText(TDateKind::Event)});
    Edit_Name = new QLineEdit(this);
    Edit_Name->setObjectName("Edit_Name");
    Label_Message = new QLabel(this);
    Label_Message->setStyleSheet(QStringLiteral("color: #c00000"));
    form->addRow(QStringLiteral("開始日(&S):"), DateEdit_First);
    form->addRow(QStringLiteral("終了日(&E):"), DateEdit_Last);
    form->addRow(QStringLiteral("種類(&K):"), ComboBox_Kind);
    form->addRow(QStringLiteral("名前(&N):"), Edit_Name);
    form->addRow(Label_Message);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Button_OK = buttons->button(QDialogButtonBox::Ok);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The end follows a start moved past it, as one usually means a single day.
    connect(DateEdit_First, &QDateEdit::dateChanged, this, [this](const QDate& first) {
        // With both ends on 05/03, moving the start to 05/10 takes the end to 05/10, while moving
        // it to 05/01 leaves the end at 05/03.
        if (DateEdit_Last->date() < first)
            DateEdit_Last->setDate(first);
        // Needed even when the end stayed put, since a start moved far back can make the period
        // too long.
        UpdateState();
    });
    connect(DateEdit_Last, &QDateEdit::dateChanged, this, [this] { UpdateState(); });
    connect(Edit_Name, &QLineEdit::textChanged, this, [this] { UpdateState(); });
}

void TOwnDateEditor::SetDate(const TOwnDate& date)
{
    // Setting the start may drag the end along through the dateChanged handler; the next line then
    // puts the end where the date has it.
    DateEdit_First->setDate(date.First);
    DateEdit_Last->setDate(date.Last);
    ComboBox_Kind->setCurrentIndex(date.Kind == TDateKind::DayOff ? 0 : 1);
    Edit_Name->setText(QString::fromStdString(date.Name));
    // The signals fire only when a value changes, so a date equal to what the fields already hold
    // would otherwise leave the message and OK unset.
    UpdateState();
}

// Both the result and the test of validity: UpdateState asks it whether OK may be pressed, so the
// two can't disagree.
std::optional<TOwnDate> TOwnDateEditor::Date() const
{
    const QDate first = DateEdit_First->date();
    const QDate last = DateEdit_Last->date();
    // Both ends count as days of the period: daysTo is 0 for a single day, so the longest period
    // allowed has exactly kMaxOwnDateSpanDays days.
    if (last < first || first.daysTo(last) >= kMaxOwnDateSpanDays)
        return std::nullopt;
    // Tabs and line breaks would split the line in the dates file.
    const QString name = QString::fromStdString(OwnDateName(Edit_Name->text().toStdString()));
    return TOwnDate{first, last,
                    ComboBox_Kind->currentIndex() == 0 ? TDateKind::DayOff : TDateKind::Event,
                    name.trimmed().toStdString()};
}

void TOwnDateEditor::UpdateState()
{
    const bool valid = Date().has_value();
    Label_Message->setText(valid ? QString()
                                 : QStringLiteral("終了日は開始日から 1 年以内にしてください。"));
    Button_OK->setEnabled(valid);
}

// ---- The list ---------------------------------------------------------------------

// One change of the list: the whole list before and after, and the dates to
// select afterwards.
class TSetDatesCommand : public QUndoCommand
{
public:
    // Keeps full copies of both lists, so undo and redo need no row numbers, which sorting would
    // make stale. The after list has to come in sorted, as Change passes it, because ShowDates
    // shows it as it is.
    TSetDatesCommand(TOwnDatesDialog& dialog, const QString& text, TOwnDates before,
                     TOwnDates after, std::vector<TOwnDate> selected)
        : QUndoCommand(text), dialog_(dialog), before_(std::move(before)), after_(std::move(after)),
          selected_(std::move(selected))
    {
    }
    // Passes no dates to select, so an undone step leaves the table without a selection.
    void undo() override { dialog_.ShowDates(before_); }
    // Also carries out the change the first time, since QUndoStack::push calls redo at once.
    void redo() override { dialog_.ShowDates(after_, selected_); }

private:
    // A reference is enough: the undo stack that owns the commands is a child of this dialog and
    // goes with it.
    TOwnDatesDialog& dialog_;
    TOwnDates before_;
    TOwnDates after_;
    std::vector<TOwnDate> selected_;
};

// One change of how the dates look.
class TSetLookCommand : public QUndoCommand
{
public:
    // Holds the whole look before and after, even when a single colour or the mark changed, so
    // either direction is one ShowLook call.
    TSetLookCommand(TOwnDatesDialog& dialog, const QString& text, const TOwnDatesLook& before,
                    const TOwnDatesLook& after)
        : QUndoCommand(text), dialog_(dialog), before_(before), after_(after)
    {
    }
    void undo() override { dialog_.ShowLook(before_); }
    void redo() override { dialog_.ShowLook(after_); }

private:
    TOwnDatesDialog& dialog_;
    TOwnDatesLook before_;
    TOwnDatesLook after_;
};

TOwnDatesDialog::TOwnDatesDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("日付の設定"));
    resize(560, 420);
    // Made first, because the connections below use it; it holds the steps for both the dates and
    // the look.
    UndoStack = new QUndoStack(this);

    Table_Dates = new QTableWidget(0, 3, this);
    Table_Dates->setObjectName("Table_Dates");
    Table_Dates->setHorizontalHeaderLabels(
        {QStringLiteral("日付"), QStringLiteral("種類"), QStringLiteral("名前")});
    Table_Dates->horizontalHeader()->setStretchLastSection(true);
    Table_Dates->verticalHeader()->hide();
    Table_Dates->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells can't be typed in. Changes go through EditDate, so they are checked by the editor and
    // become undo steps.
    Table_Dates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table_Dates->setColumnWidth(0, 200);

    const auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default, so Enter could press one of these instead of
        // OK.
        b->setAutoDefault(false);
        return b;
    };
    Button_Add = button(QStringLiteral("追加(&A)..."), "Button_Add");
    Button_Edit = button(QStringLiteral("変更(&E)..."), "Button_Edit");
    Button_Remove = button(QStringLiteral("削除(&D)"), "Button_Remove");
    Button_Undo = button(QStringLiteral("元に戻す(&U)"), "Button_Undo");
    Button_Redo = button(QStringLiteral("やり直し(&R)"), "Button_Redo");
    Button_Import = button(QStringLiteral("iCalendar の取り込み(&I)..."), "Button_Import");
    ComboBox_ImportKind = new QComboBox(this);
    ComboBox_ImportKind->setObjectName("ComboBox_ImportKind");
    // The order is the reverse of the editor's kind box: index 0 is an event and index 1 a day
    // off, as ImportIcs reads it.
    ComboBox_ImportKind->addItems({QStringLiteral("予定として"), QStringLiteral("休業日として")});

    auto* side = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Button_Add, Button_Edit, Button_Remove,
                                                      Button_Undo, Button_Redo})
        side->addWidget(w);
    side->addStretch();
    side->addWidget(Button_Import);
    side->addWidget(ComboBox_ImportKind);
    auto* top = new QHBoxLayout;
    top->addWidget(Table_Dates, 1);
    top->addLayout(side);
    const auto colorButton = [this](const char* name, const QString& text) {
        auto* b = new TColorButton(this);
        b->setObjectName(name);
        b->setAccessibleName(text);
        b->setFixedWidth(40);
        return b;
    };
    ColorButton_DayOff = colorButton("ColorButton_DayOff", QStringLiteral("休業日の色"));
    ColorButton_Event = colorButton("ColorButton_Event", QStringLiteral("予定の色"));
    ComboBox_EventMark = new QComboBox(this);
    ComboBox_EventMark->setObjectName("ComboBox_EventMark");
    // Filled in the order of kEventMarkNames, so an index in the box is also an index in that
    // table; the activated handler and ShowLook rely on it.
    for (const TEventMarkName& name : kEventMarkNames)
        ComboBox_EventMark->addItem(QString::fromUtf8(name.Text));
    auto* lookRow = new QHBoxLayout;
    const auto addLabelled = [&](const QString& text, QWidget* w) {
        auto* label = new QLabel(text, this);
        label->setBuddy(w);
        lookRow->addWidget(label);
        lookRow->addWidget(w);
        lookRow->addSpacing(12);
    };
    addLabelled(QStringLiteral("休業日の色(&K):"), ColorButton_DayOff);
    addLabelled(QStringLiteral("予定の色(&C):"), ColorButton_Event);
    addLabelled(QStringLiteral("予定の印(&M):"), ComboBox_EventMark);
    lookRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lookRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Button_Add, &QPushButton::clicked, this, &TOwnDatesDialog::AddDate);
    connect(Button_Edit, &QPushButton::clicked, this, &TOwnDatesDialog::EditDate);
    connect(Table_Dates, &QTableWidget::cellDoubleClicked, this, &TOwnDatesDialog::EditDate);
    connect(Button_Remove, &QPushButton::clicked, this, &TOwnDatesDialog::RemoveDates);
    connect(Button_Import, &QPushButton::clicked, this, &TOwnDatesDialog::ImportIcs);
    connect(ColorButton_DayOff, &TColorButton::ColorChanged, this, [this] {
        // Starts from the current look and replaces one field, so the other colour and the mark
        // carry over into the new step.
        TOwnDatesLook after = look_;
        after.DayOffColor = ColorButton_DayOff->ButtonColor();
        ChangeLook(after);
    });
    connect(ColorButton_Event, &TColorButton::ColorChanged, this, [this] {
        TOwnDatesLook after = look_;
        after.EventColor = ColorButton_Event->ButtonColor();
        ChangeLook(after);
    });
    // QComboBox::activated comes only from the user's choice, not from setCurrentIndex, so
    // ShowLook can set the box without starting another change.
    connect(ComboBox_EventMark, &QComboBox::activated, this, [this](int index) {
        TOwnDatesLook after = look_;
        after.EventMark = kEventMarkNames[index].Mark;
        ChangeLook(after);
    });
    connect(Button_Undo, &QPushButton::clicked, UndoStack, &QUndoStack::undo);
    connect(Button_Redo, &QPushButton::clicked, UndoStack, &QUndoStack::redo);
    connect(UndoStack, &QUndoStack::canUndoChanged, Button_Undo, &QWidget::setEnabled);
    connect(UndoStack, &QUndoStack::canRedoChanged, Button_Redo, &QWidget::setEnabled);
    // Changing works on exactly one date, removing on one or more.
    connect(Table_Dates, &QTableWidget::itemSelectionChanged, this, [this] {
        const bool any = !SelectedRows().empty();
        Button_Edit->setEnabled(SelectedRows().size() == 1);
        Button_Remove->setEnabled(any);
    });
    new QShortcut(QKeySequence::Undo, this, [this] { UndoStack->undo(); });
    new QShortcut(QKeySequence::Redo, this, [this] { UndoStack->redo(); });
    new QShortcut(QKeySequence::Delete, Table_Dates, [this] { RemoveDates(); });
    // The stack reports only changes of canUndo and canRedo, so the state for an empty stack has
    // to be set by hand.
    Button_Undo->setEnabled(false);
    Button_Redo->setEnabled(false);

    // Cancelling gives nothing, which AddDate and EditDate take as no change. After OK the
    // editor's Date() has a value, since OK is enabled only while it has one.
    AskDate = [this](const TOwnDate& date, bool adding) -> std::optional<TOwnDate> {
        TOwnDateEditor editor(this);
        editor.setWindowTitle(adding ? QStringLiteral("日付の追加") : QStringLiteral("日付の変更"));
        editor.SetDate(date);
        if (editor.exec() != QDialog::Accepted)
            return std::nullopt;
        return editor.Date();
    };
    AskIcsFile = [this] {
        QFileDialog dialog(this, QStringLiteral("iCalendar の取り込み"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilters(
            {QStringLiteral("iCalendar (*.ics)"), QStringLiteral("すべてのファイル (*)")});
        dialog.setFileMode(QFileDialog::ExistingFile);
        // value(0) gives an empty string for an empty list, so that case ends the same way as
        // cancelling.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    ShowError = [this](const QString& text) {
        QMessageBox::warning(this, QStringLiteral("iCalendar の取り込み"), text);
    };
    // Until SetImportRange is called, an import covers the current calendar year, from 1 January
    // to 31 December.
    const QDate today = QDate::currentDate();
    SetImportRange(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31));
    // Calls ShowDates directly rather than Change, so a new dialog has nothing to undo.
    ShowDates({});
    ShowLook(look_);
}

// Replaces the list as a new starting point. The commands on the stack hold complete earlier
// lists, and undoing one afterwards would bring back the list being replaced. Look steps share the
// stack and are dropped too.
void TOwnDatesDialog::SetDates(const TOwnDates& dates)
{
    UndoStack->clear();
    ShowDates(sorted(dates));
}

// Clears the steps of the dates as well as those of the look, for the same reason as SetDates.
void TOwnDatesDialog::SetLook(const TOwnDatesLook& look)
{
    UndoStack->clear();
    ShowLook(look);
}

// The one place that writes look_, so the stored look and the three controls change together.
// SetLook and both directions of TSetLookCommand end here.
void TOwnDatesDialog::ShowLook(const TOwnDatesLook& look)
{
    look_ = look;
    // Showing a look is no change of its own.
    const QSignalBlocker blockDayOff(ColorButton_DayOff);
    const QSignalBlocker blockEvent(ColorButton_Event);
    ColorButton_DayOff->SetButtonColor(look.DayOffColor);
    ColorButton_Event->SetButtonColor(look.EventColor);
    // EventMarkName gives a reference to an entry of kEventMarkNames; its distance from the start
    // of the array is the index in the box.
    ComboBox_EventMark->setCurrentIndex(
        static_cast<int>(&EventMarkName(look.EventMark) - kEventMarkNames));
}

// Drops a choice that alters nothing, such as picking the current mark again, which would leave an
// undo step without effect. Otherwise the push calls ShowLook, which updates look_.
void TOwnDatesDialog::ChangeLook(const TOwnDatesLook& after)
{
    if (after == look_)
        return;
    UndoStack->push(new TSetLookCommand(*this, QStringLiteral("表示の変更"), look_, after));
}

// Takes effect at the next import; dates already taken in stay as they are.
void TOwnDatesDialog::SetImportRange(const QDate& first, const QDate& last)
{
    importFirst_ = first;
    importLast_ = last;
}

// Fills the table in the order given, without sorting, and so expects a sorted list. Every cell
// gets an item, which SelectedRows needs to see a row as selected.
void TOwnDatesDialog::ShowDates(const TOwnDates& dates, const std::vector<TOwnDate>& selected)
{
    dates_ = dates;
    // Cleared first, or the old selection would stay on row numbers that now hold other dates.
    Table_Dates->clearSelection();
    Table_Dates->setRowCount(static_cast<int>(dates.size()));
    for (int row = 0; row < Table_Dates->rowCount(); ++row) {
        const TOwnDate& date = dates[static_cast<size_t>(row)];
        Table_Dates->setItem(row, 0, new QTableWidgetItem(periodText(date)));
        Table_Dates->setItem(row, 1, new QTableWidgetItem(kindText(date.Kind)));
        Table_Dates->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(date.Name)));
    }
    // Sorting may have moved the dates, so their rows are found by comparing whole dates. An empty
    // selected list matches no row.
    for (int row = 0; row < Table_Dates->rowCount(); ++row)
        if (std::find(selected.begin(), selected.end(), dates[static_cast<size_t>(row)]) !=
            selected.end()) {
            Table_Dates->selectRow(row);
            Table_Dates->scrollToItem(Table_Dates->item(row, 0));
        }
    // Set here as well as in the selection handler: filling an empty table with nothing selected
    // changes no selection and sends no signal.
    Button_Edit->setEnabled(SelectedRows().size() == 1);
    Button_Remove->setEnabled(!SelectedRows().empty());
}

// Gives each selected row once, in ascending order. The table reports one item per cell, so
// selecting rows 4 and 1 yields six items, which the set reduces to 1 and 4. RemoveDates needs the
// order for its binary search.
std::vector<int> TOwnDatesDialog::SelectedRows() const
{
    std::set<int> rows;
    for (const QTableWidgetItem* item : Table_Dates->selectedItems())
        rows.insert(item->row());
    return {rows.begin(), rows.end()};
}

// The common end of adding, changing, removing and importing. The current dates_ becomes the undo
// state, and the push shows the sorted new list, so dates_ must not be altered before this call.
void TOwnDatesDialog::Change(const QString& text, TOwnDates after,
                             const std::vector<TOwnDate>& selected)
{
    UndoStack->push(new TSetDatesCommand(*this, text, dates_, sorted(std::move(after)), selected));
}

void TOwnDatesDialog::AddDate()
{
    const std::vector<int> rows = SelectedRows();
    // A new date starts where the selected one does, or today.
    const QDate start =
        rows.empty() ? QDate::currentDate() : dates_[static_cast<size_t>(rows[0])].First;
    // The editor opens on a single day off without a name.
    const std::optional<TOwnDate> added = AskDate({start, start, TDateKind::DayOff, ""}, true);
    if (!added)
        return;
    TOwnDates after = dates_;
    after.push_back(*added);
    Change(QStringLiteral("日付の追加"), std::move(after), {*added});
}

// Reached from the button and from a double click. The cell's row and column are ignored and the
// selection decides, hence the check for exactly one row.
void TOwnDatesDialog::EditDate()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1)
        return;
    const size_t index = static_cast<size_t>(rows[0]);
    const std::optional<TOwnDate> changed = AskDate(dates_[index], false);
    // Pressing OK without changing anything adds no undo step.
    if (!changed || *changed == dates_[index])
        return;
    TOwnDates after = dates_;
    after[index] = *changed;
    Change(QStringLiteral("日付の変更"), std::move(after), {*changed});
}

// Keeps the dates whose index isn't selected: with rows 1 and 4 of six selected, 0, 2, 3 and 5
// remain, still in order. The Delete key gets here without the button, so an empty selection is
// checked for.
void TOwnDatesDialog::RemoveDates()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    TOwnDates after;
    for (size_t index = 0; index < dates_.size(); ++index)
        if (!std::binary_search(rows.begin(), rows.end(), static_cast<int>(index)))
            after.push_back(dates_[index]);
    Change(QStringLiteral("日付の削除"), std::move(after), {});
}

// Reads the chosen file and adds the dates that are not in the list yet, all as one undo step. If
// the file can't be read, the reason is shown and the list stays untouched, since nothing is
// pushed before reading has succeeded.
void TOwnDatesDialog::ImportIcs()
{
    const QString fileName = AskIcsFile();
    if (fileName.isEmpty())
        return;
    const TDateKind kind =
        ComboBox_ImportKind->currentIndex() == 1 ? TDateKind::DayOff : TDateKind::Event;
    TOwnDates imported;
    try {
        imported = LoadIcs(fileName.toStdString(), importFirst_, importLast_, kind);
    } catch (const IcsError& error) {
        ShowError(QString::fromUtf8(error.what()));
        return;
    }
    TOwnDates after = dates_;
    // Importing the same file again adds nothing twice.
    std::vector<TOwnDate> added;
    // Searches the growing list rather than dates_, so a date that occurs twice within the file is
    // also added once.
    for (const TOwnDate& date : imported)
        if (std::find(after.begin(), after.end(), date) == after.end()) {
            after.push_back(date);
            added.push_back(date);
        }
    // A file with nothing new leaves no undo step behind.
    if (added.empty())
        return;
    Change(QStringLiteral("iCalendar の取り込み"), std::move(after), added);
}

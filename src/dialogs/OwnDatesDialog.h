#pragma once

#include "calendar/Calendar.h"
#include "calendar/OwnDates.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QUndoStack;
class TColorButton;

// How the own dates look on the page: the colour of the days off, and the colour
// and mark of the events.
struct TOwnDatesLook
{
    TColor DayOffColor = kDefaultDayOffColor;
    TColor EventColor = kDefaultEventColor;
    TEventMark EventMark = TEventMark::Dot;
    friend bool operator==(const TOwnDatesLook&, const TOwnDatesLook&) = default;
};

// One date's period, kind and name, for adding or changing a date.
class TOwnDateEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TOwnDateEditor(QWidget* parent = nullptr);
    void SetDate(const TOwnDate& date);
    // The date as entered; nothing while the period is not one (OK is then off).
    std::optional<TOwnDate> Date() const;

    QDateEdit* DateEdit_First = nullptr;
    QDateEdit* DateEdit_Last = nullptr;
    QComboBox* ComboBox_Kind = nullptr;
    QLineEdit* Edit_Name = nullptr;
    QLabel* Label_Message = nullptr;
    QPushButton* Button_OK = nullptr;

private:
    void UpdateState();
};

// "日付の設定": the user's days off and events in date order; add, change and
// remove them, or take in the events of an iCalendar file, and choose how they
// look; each an undoable step. Works on a copy; Dates() and Look() give the
// result once the dialog is accepted.
class TOwnDatesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TOwnDatesDialog(QWidget* parent = nullptr);

    void SetDates(const TOwnDates& dates);
    const TOwnDates& Dates() const { return dates_; }
    void SetLook(const TOwnDatesLook& look);
    const TOwnDatesLook& Look() const { return look_; }
    // The months an imported iCalendar file's repetitions are expanded in.
    void SetImportRange(const QDate& first, const QDate& last);

    // Asks for a date to add (adding) or for the changes to one; nothing when
    // cancelled. By default the editor above.
    std::function<std::optional<TOwnDate>(const TOwnDate& date, bool adding)> AskDate;
    // Asks for an iCalendar file to read; empty when cancelled.
    std::function<QString()> AskIcsFile;
    // Shows why a file could not be taken in.
    std::function<void(const QString& text)> ShowError;

    QTableWidget* Table_Dates = nullptr;
    QPushButton* Button_Add = nullptr;
    QPushButton* Button_Edit = nullptr;
    QPushButton* Button_Remove = nullptr;
    QPushButton* Button_Import = nullptr;
    QComboBox* ComboBox_ImportKind = nullptr;
    QPushButton* Button_Undo = nullptr;
    QPushButton* Button_Redo = nullptr;
    QUndoStack* UndoStack = nullptr;
    TColorButton* ColorButton_DayOff = nullptr;
    TColorButton* ColorButton_Event = nullptr;
    QComboBox* ComboBox_EventMark = nullptr;

    void AddDate();
    void EditDate();
    void RemoveDates();
    void ImportIcs();

private:
    friend class TSetDatesCommand;
    friend class TSetLookCommand;
    void ShowLook(const TOwnDatesLook& look);
    void ChangeLook(const TOwnDatesLook& after);
    // Shows dates and keeps the rows of selected selected.
    void ShowDates(const TOwnDates& dates, const std::vector<TOwnDate>& selected = {});
    void Change(const QString& text, TOwnDates after, const std::vector<TOwnDate>& selected);
    std::vector<int> SelectedRows() const;

    TOwnDates dates_;
    TOwnDatesLook look_;
    QDate importFirst_;
    QDate importLast_;
};

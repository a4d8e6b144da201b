#pragma once

#include "calendar/CalendarSettings.h"
#include "calendar/OwnDates.h"

#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QPushButton;

// The calendar settings beyond the four of the page's first controls: the first
// day of the week, the first month, and the user's own dates with the file they
// are kept in. All three are remembered between runs.
class TCalendarOptions : public QWidget
{
    Q_OBJECT
public:
    explicit TCalendarOptions(QWidget* parent = nullptr);

    // Week start and first month into settings.
    void Apply(TCalendarSettings& settings) const;
    const TOwnDates& Dates() const { return dates_; }
    QString DatesFile() const;

    // Reads the dates file, if there is one; one that cannot be read is reported
    // and leaves the calendar without own dates (the file itself is left alone).
    void LoadDates();
    // Chooses another dates file and reads it.
    void ChooseDatesFile();
    // Opens the dates dialog for the months of settings and saves what it gives.
    void EditDates(const TCalendarSettings& settings, const QDate& today);

    // Asks for the dates file to use; empty when cancelled.
    std::function<QString(const QString& current)> AskDatesFile;

    QComboBox* ComboBox_WeekStart = nullptr;
    QComboBox* ComboBox_FirstMonth = nullptr;
    QPushButton* Button_Dates = nullptr;
    QPushButton* Button_DatesFile = nullptr;

signals:
    void Changed();

private:
    TOwnDates dates_;
    // The file did not read: the dialog must not write over it.
    bool datesUnreadable_ = false;
};

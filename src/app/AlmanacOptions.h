#pragma once

#include "calendar/CalendarSettings.h"

#include <QWidget>

class QCheckBox;

// What a Japanese calendar prints beside the western one: the era years in the
// title, and 六曜, the solar terms and the moon's phases in the day cells. Each is
// remembered between runs; the last three are greyed out for months the almanac
// does not cover.
class TAlmanacOptions : public QWidget
{
    Q_OBJECT
public:
    explicit TAlmanacOptions(QWidget* parent = nullptr);

    void Apply(TCalendarSettings& settings) const;
    // Whether the almanac covers the months the page shows.
    void SetCovered(bool covered);

    QCheckBox* CheckBox_EraYear = nullptr;
    QCheckBox* CheckBox_Rokuyo = nullptr;
    QCheckBox* CheckBox_SolarTerms = nullptr;
    QCheckBox* CheckBox_MoonPhases = nullptr;

signals:
    void Changed();
};

#pragma once

#include "support/Fixtures.h"

#include <QDate>
#include <QFile>
#include <QString>

#include <map>
#include <string>
#include <vector>

// The holidays of some years as the Cabinet Office publishes them, typed into
// tests/fixtures/holidays/published.txt: one "YYYY-MM-DD<TAB>name" line each.
struct PublishedHoliday
{
    QDate date;
    std::string name;
    friend bool operator==(const PublishedHoliday&, const PublishedHoliday&) = default;
};

// By year; only whole years are in the file.
inline std::map<int, std::vector<PublishedHoliday>> PublishedHolidays()
{
    std::map<int, std::vector<PublishedHoliday>> years;
    QFile file(QString::fromStdString(FixturePath("holidays/published.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return years;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            continue;
        const QDate date = QDate::fromString(QString::fromLatin1(line.left(tab)), Qt::ISODate);
        years[date.year()].push_back({date, line.mid(tab + 1).toStdString()});
    }
    return years;
}

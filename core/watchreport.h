#pragma once

#include "core/localstore.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// What the parents see of the watching: the minutes of each of the last days up to today, a day
// without watching included, and the titles watched most over those days, from the store's
// seconds watched. toCsv() gives the same for a spreadsheet.
class WatchReport
{
public:
    static constexpr int Days = 7;
    static constexpr int Titles = 10;

    struct Day
    {
        QDate date;
        int seconds = 0;
    };

    // Reads the Days days ending with today from the store; throws the store's Error.
    static WatchReport read(const LocalStore &store, QDate today);

    // Whole minutes, half a minute and more counting as one.
    static int minutes(int seconds);

    // Oldest first.
    const QList<Day> &days() const { return m_days; }
    // Most watched first.
    const QList<LocalStore::TitleSeconds> &titles() const { return m_titles; }

    // Two tables, the days then the titles, with a blank line between: RFC 4180 (CRLF, a field
    // with a comma, quote or line break in quotes), UTF-8 with a byte order mark so that
    // spreadsheet programs read the Chinese. A title a spreadsheet would take for a formula
    // (= + - @ or a tab or carriage return first) starts with a ' instead.
    QByteArray toCsv() const;
    // One field as toCsv() writes it.
    static QString csvField(const QString &text);
    // Writes toCsv() to path, whole or not at all; throws Error naming the file when it cannot.
    void saveCsv(const QString &path) const;

private:
    QList<Day> m_days;
    QList<LocalStore::TitleSeconds> m_titles;
};

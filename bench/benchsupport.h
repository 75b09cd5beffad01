#pragma once

// What the C++ benchmarks share: the timing and how its spread is printed; for the
// catalogue benchmarks also the plain reference connection and the way they give up.

#include "catalogue/cataloguesettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Bench {

inline constexpr int Runs = 9;

[[noreturn]] inline void fail(const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(message));
    std::exit(1);
}

// The median of a set of measurements and their spread. Two shared cores move a
// ratio by about 0.15 between runs; the spread shows how far one run can be trusted.
struct Figures
{
    double median = 0;
    double min = 0;
    double max = 0;
};

// Expects at least one value.
inline Figures figures(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// "median unit (min-max)", e.g. "119.20 ms (117.85-124.02)".
inline std::string text(const Figures &f, const char *unit, int decimals = 2)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%8.*f %s (%.*f-%.*f)", decimals, f.median, unit, decimals, f.min, decimals,
                  f.max);
    return buffer;
}

// Wall times in milliseconds of Runs calls, after one unmeasured call.
inline Figures timeMs(const std::function<void()> &run)
{
    run();
    std::vector<double> times;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return figures(std::move(times));
}

// A plain QMYSQL connection for the reference loops.
inline QSqlDatabase plainConnection(const CatalogueSettings &settings)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("plain"));
    db.setHostName(settings.host);
    db.setPort(settings.port);
    db.setDatabaseName(settings.database);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    if (!db.open())
        fail(db.lastError().text());
    return db;
}

// The reference loop: a forward-only QSqlQuery collecting the first column of
// the statement's rows as strings. Returns how many it collected.
inline qsizetype plainLoop(const QSqlDatabase &db, const QString &statement, const QVariant &value)
{
    QSqlQuery plain(db);
    plain.setForwardOnly(true);
    plain.prepare(statement);
    plain.addBindValue(value);
    if (!plain.exec())
        fail(plain.lastError().text());
    QStringList titles;
    while (plain.next())
        titles.append(plain.value(0).toString());
    return titles.size();
}

} // namespace Bench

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

// Times a call in milliseconds.
inline std::function<double()> timed(std::function<void()> run)
{
    return [run = std::move(run)] {
        QElapsedTimer timer;
        timer.start();
        run();
        return double(timer.nsecsElapsed()) / 1e6;
    };
}

// Runs the sides round by round, each once per round and the first side of a round taking
// turns, after one unmeasured call of each; every side times itself and gives its milliseconds.
// A shared machine's slow spell then falls on every side alike instead of on whichever side
// ran in it. Gives each side's times of the Runs rounds, in the order given.
inline std::vector<std::vector<double>> interleaved(const std::vector<std::function<double()>> &sides)
{
    for (const auto &side : sides)
        side();
    std::vector<std::vector<double>> times(sides.size());
    for (int round = 0; round < Runs; ++round) {
        for (size_t i = 0; i < sides.size(); ++i) {
            const size_t side = (size_t(round) + i) % sides.size();
            times[side].push_back(sides[side]());
        }
    }
    return times;
}

// The median of the rounds' ratios of two sides' times: the two ran in the same round, so
// each ratio compares them under the same load.
inline double ratio(const std::vector<double> &times, const std::vector<double> &reference)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < times.size(); ++i)
        ratios.push_back(times[i] / reference[i]);
    return figures(std::move(ratios)).median;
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

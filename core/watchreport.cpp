/*
 * Builds the parents' watching report from the LocalStore and renders it as CSV bytes or a saved
 * file. read() gathers one entry per calendar day plus the top titles. toCsv() writes both tables,
 * using minutes() for every figure and csvField() for every title. saveCsv() writes those bytes
 * through QSaveFile.
 */
#include "core/watchreport.h"

#include "core/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <QStringList>

#include <algorithm>

WatchReport WatchReport::read(const LocalStore &store, QDate today)
{
    WatchReport report;
    // With Days = 7 and today the 10th, the first day is the 4th. The loop then yields the 4th
    // through the 10th, giving every day an entry whatever the store returns for it.
    const QDate first = today.addDays(-(Days - 1));
    for (QDate day = first; day <= today; day = day.addDays(1))
        report.m_days.append({day, store.watchedSecondsOn(day)});
    report.m_titles = store.mostWatched(first, today, Titles);
    return report;
}

int WatchReport::minutes(int seconds)
{
    // Adding 30 before integer division rounds halves up: 89 s gives 119 / 60 = 1, and 90 s gives
    // 120 / 60 = 2.
    return (seconds + 30) / 60;
}

QString WatchReport::csvField(const QString &text)
{
    QString field = text;
    // A spreadsheet runs a cell that starts with one of these as a formula.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // The apostrophe goes in before quoting is decided, so =A1,B becomes '=A1,B and is then quoted
    // for its comma.
    if (!field.isEmpty() && formulaStarts.contains(field.front()))
        field.prepend(u'\'');
    static const QString needsQuotes = QStringLiteral(",\"\r\n");
    if (std::any_of(field.cbegin(), field.cend(), [](QChar c) { return needsQuotes.contains(c); })) {
        // Inner quotes are doubled before the field is wrapped: a"b becomes "a""b".
        field.replace(u'"', QStringLiteral("\"\""));
        field = u'"' + field + u'"';
    }
    return field;
}

QByteArray WatchReport::toCsv() const
{
    const auto row = [](const QStringList &fields) { return fields.join(u',') + QStringLiteral("\r\n"); };
    const QString minutesHeading = QCoreApplication::translate("WatchReport", "分钟");
    QString text = row({QCoreApplication::translate("WatchReport", "日期"), minutesHeading});
    for (const Day &day : m_days)
        text += row({day.date.toString(Qt::ISODate), QString::number(minutes(day.seconds))});
    text += QStringLiteral("\r\n");
    text += row({QCoreApplication::translate("WatchReport", "动画"), minutesHeading});
    for (const LocalStore::TitleSeconds &title : m_titles)
        text += row({csvField(title.title), QString::number(minutes(title.seconds))});
    // These three bytes are the UTF-8 byte order mark, placed before the encoded text.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

void WatchReport::saveCsv(const QString &path) const
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces path only on commit. A failed open, write
    // or commit therefore leaves any existing file as it was, and errorString names the failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(toCsv()) < 0 || !file.commit())
        throw Error(QCoreApplication::translate("WatchReport", "观看记录没有保存到 %1：%2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
}

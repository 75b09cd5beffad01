// Walks a 100,000-row TitlesByClass result through CatalogueQuery and sets it against a plain
// QSqlQuery next() loop over the same statement, both on an open connection, and against the
// mariadb command-line client fetching it, all timed in the same run, round by round. The
// client's figure also holds its process start and a new connection each run, so it is only a
// rough bound.
// Expects the server that bench/run-catalogue starts.

#include "catalogue/cataloguequery.h"
#include "catalogue/uniconnection.h"
#include "benchsupport.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString ClassId = u"14"_s;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const CatalogueSettings settings = TestDatabase::settings();
    const Statement &statement = Statements::TitlesByClass;

    UniConnection connection(settings);
    UniQuery query(connection);
    qsizetype rows = 0;
    QSqlDatabase db = Bench::plainConnection(settings);
    qsizetype plainRows = 0;
    const QStringList clientArguments{u"--no-defaults"_s, u"--batch"_s, u"--skip-column-names"_s,
                                      u"--host="_s + settings.host, u"--port=%1"_s.arg(settings.port),
                                      u"--user="_s + settings.user, u"--password="_s + settings.password,
                                      u"--database="_s + settings.database,
                                      u"--execute="_s + statement.fixedText + ClassId + statement.afterValue};
    qsizetype clientRows = 0;
    const std::vector<std::vector<double>> times = Bench::interleaved({
        Bench::timed([&] {
            CatalogueQuery::open(query, statement, ClassId);
            rows = CatalogueQuery::allValues(query, u"title"_s).size();
            query.Close();
        }),
        Bench::timed([&] { plainRows = Bench::plainLoop(db, statement.preparedText(), ClassId.toLongLong()); }),
        Bench::timed([&] {
            QProcess client;
            client.start(u"mariadb"_s, clientArguments);
            if (!client.waitForFinished(60000) || client.exitCode() != 0)
                Bench::fail(u"mariadb client: "_s + QString::fromLocal8Bit(client.readAllStandardError()));
            clientRows = client.readAllStandardOutput().count('\n');
        }),
    });
    const Bench::Figures catalogueMs = Bench::figures(times[0]);
    const Bench::Figures plainMs = Bench::figures(times[1]);
    const Bench::Figures clientMs = Bench::figures(times[2]);

    if (rows != plainRows || rows != clientRows)
        Bench::fail(u"row counts differ: %1, %2, %3"_s.arg(rows).arg(plainRows).arg(clientRows));

    std::printf("TitlesByClass, %lld rows, %d rounds of the three in turn, median (min-max), ratios by round:\n",
                qlonglong(rows), Bench::Runs);
    std::printf("  CatalogueQuery open + allValues  %s\n", Bench::text(catalogueMs, "ms").c_str());
    std::printf("  plain QSqlQuery next() loop      %s\n", Bench::text(plainMs, "ms").c_str());
    std::printf("  mariadb client                   %s   with its process start and a new connection\n",
                Bench::text(clientMs, "ms").c_str());
    std::printf("  CatalogueQuery / plain loop      %8.2f (goal <= 1.2)\n", Bench::ratio(times[0], times[1]));
    std::printf("  CatalogueQuery / mariadb client  %8.2f (the client also starts a process and connects)\n",
                Bench::ratio(times[0], times[2]));
    return 0;
}

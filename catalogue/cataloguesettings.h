#pragma once

#include <QList>
#include <QString>

// One catalogue server to try: a host name or address and its port.
struct CatalogueServer
{
    QString host;
    int port = 3306;

    friend bool operator==(const CatalogueServer &a, const CatalogueServer &b)
    {
        return a.host == b.host && a.port == b.port;
    }
    // "host:port", with an IPv6 address in brackets.
    QString toString() const;
};

// Reads a comma-separated list of servers: "db1, db2:3307, [::1]:3308, 2001:db8::5". An entry
// without its own port takes defaultPort; blanks around entries and empty entries are ignored. An
// empty list gives one server with an empty host, which the driver takes as the local server. A
// port that is not a number from 1 to 65535, or an entry with several colons that is no IPv6
// address or could be a host and a port ("db1::3307"), throws CatalogueError, naming the entry.
QList<CatalogueServer> parseCatalogueServers(const QString &list, int defaultPort);

// Where and as whom the catalogue connects; the program's values come from the build.
struct CatalogueSettings
{
    // One server, or several separated by commas, tried in order (see parseCatalogueServers).
    QString host;
    int port = 3306;
    QString database = QStringLiteral("kelvoro");
    QString user = QStringLiteral("kelvororoot");
    QString password;
    // Without it a server that accepts TCP but never greets blocks the window for minutes.
    int connectTimeoutSeconds = 5;
    // Bounds each wait for the server once connected, so a server that stops answering mid-run
    // surfaces as an error instead of a window that never responds again.
    int readTimeoutSeconds = 30;
};

/*
 * Turns a comma-separated server list into CatalogueServer entries. Each trimmed, non-empty entry
 * goes through serverOf, which handles a bracketed address, a bare host, host:port, and a bare
 * IPv6 address. portOf checks every port, and any bad entry throws CatalogueError naming the
 * entry, so no partial list is returned.
 */
#include "catalogue/cataloguesettings.h"

#include "catalogue/catalogueerror.h"

#include <arpa/inet.h>

using namespace Qt::StringLiterals;

namespace {
int portOf(const QString &text, const QString &entry)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    // !ok is tested first, so front() is never called on empty text. The digit test refuses text
    // such as "+3306", which toInt would read.
    if (!ok || port < 1 || port > 65535 || !text.front().isDigit())
        throw CatalogueError(u"Catalogue server \"%1\": \"%2\" is not a port."_s.arg(entry, text));
    return port;
}

// An IPv6 address without brackets ("::1", "2001:db8::5", a zone after "%" allowed), except one
// group on either side of "::" ("db1::3307", "fe80::1"): that reads as a host and a port just
// as well, and brackets must say which.
bool bareIpv6Address(const QString &entry)
{
    // The zone after "%" is cut off before parsing, but the returned host keeps it.
    const QString address = entry.section(u'%', 0, 0);
    in6_addr parsed;
    if (inet_pton(AF_INET6, address.toLatin1().constData(), &parsed) != 1)
        return false;
    const qsizetype gap = address.indexOf(u"::"_s);
    // gap -1 means no "::" and gap 0 is a leading "::", as in "::1", so both count as bare.
    // "2001:db8::5" has a colon left of the gap, so it is bare, while "db1::3307" has none on
    // either side and is refused.
    return gap <= 0 || address.left(gap).contains(u':') || address.mid(gap + 2).contains(u':');
}

CatalogueServer serverOf(const QString &entry, int defaultPort)
{
    if (entry.startsWith(u'[')) {
        const qsizetype close = entry.indexOf(u']');
        if (close < 0)
            throw CatalogueError(u"Catalogue server \"%1\": the address lacks its \"]\"."_s.arg(entry));
        const QString rest = entry.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':'))
            throw CatalogueError(u"Catalogue server \"%1\": \"%2\" is not a port."_s.arg(entry, rest));
        // "[::1]:3308" gives close 4, rest ":3308", host "::1" and port 3308. "[::1]" takes
        // defaultPort.
        return {entry.mid(1, close - 1), rest.isEmpty() ? defaultPort : portOf(rest.mid(1), entry)};
    }
    if (!entry.contains(u':'))
        return {entry, defaultPort};
    // More than one colon: a bare IPv6 address, which can carry no port.
    if (entry.count(u':') > 1) {
        if (!bareIpv6Address(entry))
            throw CatalogueError(u"Catalogue server \"%1\" is neither a host with a port nor an IPv6 address; "
                                 "write an address in brackets, with its port after them: [::1]:3306."_s.arg(entry));
        return {entry, defaultPort};
    }
    const qsizetype colon = entry.indexOf(u':');
    // Only one colon: "db2:3307" gives host "db2" and port 3307.
    return {entry.left(colon), portOf(entry.mid(colon + 1), entry)};
}
}

QString CatalogueServer::toString() const
{
    // A host with a colon is an IPv6 address and gets brackets: "::1" with port 3306 gives
    // "[::1]:3306".
    return (host.contains(u':') ? u"[%1]:%2"_s : u"%1:%2"_s).arg(host).arg(port);
}

QList<CatalogueServer> parseCatalogueServers(const QString &list, int defaultPort)
{
    QList<CatalogueServer> servers;
    const QStringList entries = list.split(u',');
    for (const QString &entry : entries) {
        const QString trimmed = entry.trimmed();
        if (!trimmed.isEmpty())
            servers.append(serverOf(trimmed, defaultPort));
    }
    // " db1, ,db2:3307" gives two servers. An empty or blank list gives one server with an empty
    // host.
    if (servers.isEmpty())
        servers.append({QString(), defaultPort});
    return servers;
}

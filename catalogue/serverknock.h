#pragma once

#include "catalogue/cataloguesettings.h"

#include <QList>
#include <QString>
#include <QStringList>

// Finds the catalogue server to connect to by knocking (a bare TCP connect, closed again) on each
// address of each server in turn, before the driver connects. The next knock starts as soon as
// the one before is refused, or after a short delay when it has not been answered, so a host
// that drops packets holds up the servers after it by that delay instead of a whole connect
// timeout, and all the knocks together never wait longer than the timeout. A server the driver
// reaches without TCP (no host, or "localhost": the local socket) counts as answering at once,
// as does a name that does not resolve, which the driver then reports in its own words.
struct ServerKnock
{
    // Index of the first server to answer; -1 when none did.
    int answered = -1;
    // The address that answered, numeric, so that the driver does not go through the name's
    // other addresses again; the host itself for a server that was not knocked on.
    QString address;
    // Per server, why it is down: a refusal, or no answer within the timeout. Empty for the one
    // that answered and for those not found down before it did.
    QStringList failures;
};

// Knocks on the servers in their order; waits at most timeoutMs in all and staggerMs (at most)
// before starting the next while one is unanswered.
ServerKnock knockOnServers(const QList<CatalogueServer> &servers, int timeoutMs, int staggerMs);

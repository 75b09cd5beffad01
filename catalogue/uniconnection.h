#pragma once

#include "catalogue/cataloguesettings.h"

#include <QSqlDatabase>

// The one connection to the catalogue server; loads its driver and connects on demand, never
// asks for a login.
class UniConnection
{
public:
    explicit UniConnection(CatalogueSettings settings);
    ~UniConnection();
    UniConnection(const UniConnection &) = delete;
    UniConnection &operator=(const UniConnection &) = delete;

    bool Connected() const;
    // Does nothing when connected. Otherwise tries the servers of the settings, starting with the
    // one it was last connected to and then in the list's order, and stays with the first that
    // lets it in (one that refuses the account, a full one included, counts as down). Servers are
    // knocked on first (see ServerKnock): one that refuses costs nothing, those that drop packets
    // cost a quarter of a second each while a later one answers and together one connect timeout
    // when none does, and one that accepts but never greets costs one connect timeout. When none
    // lets it in, throws one CatalogueError: with one server its message (the driver's once it
    // was reached), with several each server and its message; the code is the last server's
    // (2002 for one that could not be reached). A malformed list throws here too, so a bad build
    // value surfaces like an unreachable server. Stays unconnected then, so the next call tries
    // again.
    void Connect();
    // Safe when never connected.
    void Disconnect();

    const CatalogueSettings &settings() const { return m_settings; }
    // The server of the current connection, or of the last one.
    const CatalogueServer &server() const { return m_server; }

private:
    friend class UniQuery;
    QSqlDatabase database() const;

    CatalogueSettings m_settings;
    CatalogueServer m_server;
    QString m_name;
};

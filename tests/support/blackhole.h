#pragma once

#include <QString>

// A loopback port that drops every new connection's first packet, as a host that is powered off
// or firewalled does: no refusal, no answer, the client waits out its connect timeout. The kernel
// drops a SYN when the listening socket's accept queue is full; this socket has room for one
// connection, takes it up itself and never accepts, so nothing outside the loopback is needed,
// nor any privilege or firewall rule.
class BlackHole
{
public:
    BlackHole();
    ~BlackHole();
    BlackHole(const BlackHole &) = delete;
    BlackHole &operator=(const BlackHole &) = delete;

    // False, with a reason, when the socket could not be set up.
    bool isReady() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    int port() const { return m_port; }
    // "127.0.0.1:port", an entry for a server list.
    QString entry() const;

private:
    int m_listener = -1;
    int m_filler = -1;
    int m_port = 0;
    QString m_error;
};

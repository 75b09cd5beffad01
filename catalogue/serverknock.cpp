/*
 * Races non-blocking TCP connects against the servers' addresses in list order and reports the
 * first that completes. Addresses hands out one address at a time and resolves a host only when
 * the previous host's addresses are used up. knockOnServers starts a connect, polls the pending
 * ones until the stagger delay or the deadline, then starts the next. A server with no host,
 * "localhost" or an unresolvable name ends the search at once as the answer. Failures collect per
 * server, and any left empty at the end get the timeout message.
 */
#include "catalogue/serverknock.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
using AddressList = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

// A connect under way to one address of one server.
struct Knock
{
    // Index into the servers list, and so into result.failures.
    int server;
    // Non-blocking socket, closed by closeAll or when its connect fails.
    int fd;
    // Numeric form of the address; "" when getnameinfo cannot write it out.
    QString address;
};

QString numericAddress(const addrinfo &address)
{
    char text[NI_MAXHOST];
    // NI_NUMERICHOST asks for the numeric form only, so no reverse lookup is made.
    if (getnameinfo(address.ai_addr, address.ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
        return QString();
    return QString::fromLatin1(text);
}

QString refusal(const CatalogueServer &server, int error)
{
    // The errno value becomes text through strerror, decoded from the local 8-bit encoding.
    return u"Can't connect to server on '%1': %2."_s.arg(server.host, QString::fromLocal8Bit(std::strerror(error)));
}

// The servers' addresses one at a time, each name resolved only when its turn comes.
class Addresses
{
public:
    explicit Addresses(const QList<CatalogueServer> &servers) : m_servers(servers) {}

    // The next address to knock on, nullptr once there is none; a server that cannot be knocked
    // on sets `direct` instead.
    const addrinfo *next(int &server, bool &direct)
    {
        // Hands out the current server's remaining addresses; once they run out it moves to the
        // next server, and a successful resolve sets m_current so the loop returns its first
        // address.
        while (true) {
            if (m_current) {
                const addrinfo *address = m_current;
                m_current = m_current->ai_next;
                server = m_server;
                return address;
            }
            // m_server starts at -1, so the first call selects server 0; once past the end, every
            // later call stays past it.
            if (++m_server >= m_servers.size())
                return nullptr;
            const CatalogueServer &entry = m_servers.at(m_server);
            // With direct set, m_current stays null; knockOnServers returns as soon as it sees
            // direct.
            if (entry.host.isEmpty() || entry.host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0 || !resolve(entry)) {
                server = m_server;
                direct = true;
                return nullptr;
            }
        }
    }

private:
    bool resolve(const CatalogueServer &entry)
    {
        addrinfo hints{};
        // AF_UNSPEC returns IPv4 and IPv6 addresses, SOCK_STREAM limits the results to TCP, and
        // AI_NUMERICSERV matches the port passed as digits.
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo *found = nullptr;
        if (getaddrinfo(entry.host.toUtf8().constData(), QByteArray::number(entry.port).constData(), &hints, &found) != 0)
            return false;
        // Each list is kept until Addresses is destroyed, because m_current walks it across calls.
        m_resolved.emplace_back(found, &freeaddrinfo);
        m_current = found;
        return true;
    }

    // A reference: the list must outlive this object.
    const QList<CatalogueServer> &m_servers;
    int m_server = -1;
    std::vector<AddressList> m_resolved;
    const addrinfo *m_current = nullptr;
};
}

ServerKnock knockOnServers(const QList<CatalogueServer> &servers, int timeoutMs, int staggerMs)
{
    ServerKnock result;
    // One entry per server; an empty entry means it has not been found down.
    result.failures.resize(servers.size());
    std::vector<Knock> knocks;
    const auto closeAll = [&knocks] {
        for (const Knock &knock : knocks)
            ::close(knock.fd);
    };
    const auto answer = [&](int server, const QString &address) {
        // Every socket is closed, the answering one included: the knock only probes, and the
        // driver makes its own connection.
        closeAll();
        result.answered = server;
        // An address that cannot be written out goes back to the name, never to "" (the local socket).
        result.address = address.isEmpty() ? servers.at(server).host : address;
        // Clears a refusal recorded from an earlier address of the same server.
        result.failures[server].clear();
        return result;
    };

    Addresses addresses(servers);
    bool more = true;
    const QDeadlineTimer deadline(timeoutMs);
    // Zero means already expired, so the first connect starts at once.
    QDeadlineTimer nextStart(0);
    while (!deadline.hasExpired() && (more || !knocks.empty())) {
        if (more && nextStart.hasExpired()) {
            int server = -1;
            bool direct = false;
            const addrinfo *address = addresses.next(server, direct);
            if (direct)
                return answer(server, servers.at(server).host);
            // Once addresses run out, only the pending connects are polled until the deadline.
            more = address != nullptr;
            if (!more)
                continue;
            const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
            const int connected = fd < 0 ? -1 : ::connect(fd, address->ai_addr, address->ai_addrlen);
            // errno is read at once, before numericAddress or close can change it; when socket
            // itself failed, it is socket's error.
            const int error = errno;
            if (connected == 0) {
                knocks.push_back({server, fd, numericAddress(*address)});
                return answer(server, knocks.back().address);
            }
            // The next address starts on the next pass without waiting, since nextStart is left
            // expired.
            if (fd < 0 || error != EINPROGRESS) {
                result.failures[server] = refusal(servers.at(server), error);
                if (fd >= 0)
                    ::close(fd);
                continue;
            }
            knocks.push_back({server, fd, numericAddress(*address)});
            nextStart.setRemainingTime(staggerMs);
        }
        std::vector<pollfd> waiting;
        for (const Knock &knock : knocks)
            waiting.push_back({knock.fd, POLLOUT, 0});
        // Wakes when the next start is due but never past the deadline, e.g. 250 ms stagger with
        // 4000 ms left waits 250 ms. With no sockets, poll just sleeps.
        const qint64 waitMs = more ? std::min(nextStart.remainingTime(), deadline.remainingTime()) : deadline.remainingTime();
        // EINTR only repeats the loop; any other poll error ends the search with the timeout
        // messages.
        if (::poll(waiting.data(), waiting.size(), int(waitMs)) < 0 && errno != EINTR)
            break;
        // Walks backwards so that erasing a knock shifts no entry still to visit, keeping waiting
        // and knocks aligned. Among sockets ready in the same poll, the latest started wins.
        for (std::size_t i = waiting.size(); i-- > 0;) {
            if (waiting[i].revents == 0)
                continue;
            int error = 0;
            socklen_t length = sizeof error;
            // SO_ERROR gives the outcome of the non-blocking connect once the socket is writable.
            if (::getsockopt(waiting[i].fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0)
                error = errno;
            if (error == 0)
                return answer(knocks[i].server, knocks[i].address);
            result.failures[knocks[i].server] = refusal(servers.at(knocks[i].server), error);
            ::close(knocks[i].fd);
            knocks.erase(knocks.begin() + qsizetype(i));
            // Refused: the next one need not wait.
            nextStart.setRemainingTime(0);
        }
    }
    closeAll();
    // Still waiting at the deadline, or never reached: both silent as far as the family can tell.
    for (qsizetype i = 0; i < servers.size(); ++i) {
        if (result.failures.at(i).isEmpty())
            result.failures[i] = u"Can't connect to server on '%1': no answer within %2 s."_s.arg(servers.at(i).host).arg(timeoutMs / 1000.0);
    }
    return result;
}

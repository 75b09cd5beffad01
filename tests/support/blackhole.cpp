/*
 * Sets up the black hole in three steps: a loopback listener with a backlog of 0 on a port the
 * kernel chooses, one connection of its own that fills the accept queue, and a probe that checks
 * that a further connect stays pending. Any failure is kept as text in m_error rather than thrown.
 * The destructor closes whichever sockets were opened.
 */
#include "blackhole.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    return address;
}

// Whether a connect to the port is still waiting after waitMs.
bool connectHangs(int port, int waitMs)
{
    // Non-blocking, so connect returns EINPROGRESS at once instead of waiting.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const sockaddr_in address = loopback(port);
    // It counts as hanging only if the connect is pending and poll then times out with no event. A
    // refusal or an accept makes poll return non-zero.
    const bool inProgress = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) < 0 && errno == EINPROGRESS;
    pollfd waiting{fd, POLLOUT, 0};
    const bool hangs = inProgress && ::poll(&waiting, 1, waitMs) == 0;
    ::close(fd);
    return hangs;
}
}

BlackHole::BlackHole()
{
    const auto fail = [this](const char *step) {
        m_error = u"black hole: %1: %2"_s.arg(QLatin1StringView(step), QString::fromLocal8Bit(std::strerror(errno)));
    };
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    // Port 0 lets the kernel pick the port, and getsockname writes it back into address.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) < 0
        || ::listen(m_listener, 0) < 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) < 0) {
        fail("listen");
        return;
    }
    m_port = ntohs(address.sin_port);
    // The one connection the queue holds; it completes, and every later one is dropped.
    m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // address now carries the real port, read back by getsockname.
    if (m_filler < 0 || ::connect(m_filler, reinterpret_cast<const sockaddr *>(&address), sizeof address) < 0) {
        fail("fill the queue");
        return;
    }
    // A 200 ms probe. An answered connection means the queue did not drop it.
    if (!connectHangs(m_port, 200))
        m_error = u"black hole: a connection to port %1 was answered"_s.arg(m_port);
}

BlackHole::~BlackHole()
{
    if (m_filler >= 0)
        ::close(m_filler);
    if (m_listener >= 0)
        ::close(m_listener);
}

QString BlackHole::entry() const
{
    return u"127.0.0.1:%1"_s.arg(m_port);
}

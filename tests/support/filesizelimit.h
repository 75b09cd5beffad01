#pragma once

#include <sys/resource.h>

#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <cstring>

// Keeps this process from writing a file past a size for its lifetime, as a full disk would:
// the writes fail (EFBIG) instead of the process ending on SIGXFSZ.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        if (::getrlimit(RLIMIT_FSIZE, &m_before) != 0)
            qFatal("getrlimit: %s", std::strerror(errno));
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        limit.rlim_cur = rlim_t(bytes);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            qFatal("setrlimit: %s", std::strerror(errno));
    }

    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }

    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_before{};
    void (*m_handler)(int) = nullptr;
};

#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <linux/fs.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Sets or lifts the immutable flag on a folder or file; false with errno set where it cannot.
inline bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return done;
}

// Keeps every user from changing a folder or file for its lifetime. Root ignores permission
// bits, so the immutable flag comes first; permission bits are the fallback.
class ReadOnly
{
public:
    explicit ReadOnly(const QString &path) : m_path(path), m_isDir(QFileInfo(path).isDir())
    {
        m_immutable = setImmutable(m_path, true);
        if (!m_immutable) {
            m_flagError = QString::fromLocal8Bit(std::strerror(errno));
            QFile::setPermissions(m_path, m_isDir ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
        }
    }

    ~ReadOnly()
    {
        if (m_immutable)
            setImmutable(m_path, false);
        else
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | (m_isDir ? QFile::ExeOwner : QFile::Permissions()));
    }

    ReadOnly(const ReadOnly &) = delete;
    ReadOnly &operator=(const ReadOnly &) = delete;

    // Why this user can still write into the folder or file; empty when it cannot.
    QString stillWritable() const
    {
        if (m_isDir) {
            QFile probe(QDir(m_path).filePath(QStringLiteral("probe")));
            if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return {};
            probe.remove();
        } else {
            QFile file(m_path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
                return {};
        }
        return QStringLiteral("the immutable flag is unavailable here (%1) and permission bits do not bind this user").arg(m_flagError);
    }

private:
    QString m_path;
    bool m_isDir;
    bool m_immutable = false;
    QString m_flagError;
};

#include "titlestore.h"

#include "core/error.h"

#include <QCoreApplication>

#include <limits>

QStringView TitleStore::at(qsizetype i) const
{
    return QStringView(m_text).sliced(begin(i), m_ends.at(i) - begin(i));
}

QStringList TitleStore::toList() const
{
    QStringList titles;
    titles.reserve(count());
    for (qsizetype i = 0; i < count(); ++i)
        titles.append(at(i).toString());
    return titles;
}

void TitleStore::checkRoom(qsizetype titles, qsizetype characters) const
{
    if (count() + titles > std::numeric_limits<int>::max()
        || m_text.size() + characters > qsizetype(std::numeric_limits<quint32>::max()))
        throw Error(QCoreApplication::translate("TitleStore", "Unable to insert a line"));
}

void TitleStore::append(QStringView title)
{
    checkRoom(1, title.size());
    m_text.append(title);
    m_ends.append(quint32(m_text.size()));
}

void TitleStore::append(const QStringList &titles)
{
    qsizetype characters = 0;
    for (const QString &title : titles)
        characters += title.size();
    checkRoom(titles.size(), characters);
    m_text.reserve(m_text.size() + characters);
    m_ends.reserve(count() + titles.size());
    for (const QString &title : titles) {
        m_text.append(title);
        m_ends.append(quint32(m_text.size()));
    }
}

void TitleStore::replace(qsizetype i, QStringView title)
{
    const qsizetype from = begin(i);
    const qsizetype delta = title.size() - (m_ends.at(i) - from);
    checkRoom(0, delta);
    m_text.replace(from, m_ends.at(i) - from, title.data(), title.size());
    for (qsizetype j = i; j < count(); ++j)
        m_ends[j] = quint32(m_ends.at(j) + delta);
}

void TitleStore::remove(qsizetype i)
{
    const qsizetype from = begin(i);
    const qsizetype length = m_ends.at(i) - from;
    m_text.remove(from, length);
    m_ends.remove(i);
    for (qsizetype j = i; j < count(); ++j)
        m_ends[j] = quint32(m_ends.at(j) - length);
}

void TitleStore::clear()
{
    m_text = QString();
    m_ends = QList<quint32>();
}

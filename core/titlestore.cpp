/*
 * Keeps all titles end to end in one QString, with m_ends holding the offset just past each title.
 * Title i spans from the previous end (0 for the first) up to its own end. Reads slice views out
 * of the buffer. Replace and remove shift every later end by the change in length, so they cost
 * time in proportion to the titles after the changed one. Each growing path runs checkRoom before
 * touching either member.
 */
#include "titlestore.h"

#include "core/error.h"

#include <QCoreApplication>

#include <cstring>
#include <limits>

QStringView TitleStore::at(qsizetype i) const
{
    // With ends {3, 8}, title 1 starts at 3 and is 8 - 3 = 5 characters long.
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
    // The count limit keeps rows within the int that views use, and the character limit keeps
    // every end within quint32. A negative character count (a shorter replacement) only loosens
    // the second test.
    if (count() + titles > std::numeric_limits<int>::max()
        || m_text.size() + characters > qsizetype(std::numeric_limits<quint32>::max()))
        throw Error(QCoreApplication::translate("TitleStore", "Unable to insert a line"));
}

qsizetype TitleStore::characters(const QStringList &titles)
{
    qsizetype total = 0;
    for (const QString &title : titles)
        total += title.size();
    return total;
}

void TitleStore::checkRoom(const QStringList &titles) const
{
    checkRoom(titles.size(), characters(titles));
}

void TitleStore::append(QStringView title)
{
    checkRoom(1, title.size());
    m_text.append(title);
    m_ends.append(quint32(m_text.size()));
}

void TitleStore::append(const QStringList &titles)
{
    const qsizetype added = characters(titles);
    checkRoom(titles.size(), added);
    // Room made once, then a plain copy per title: appending title by title checks for room and
    // terminates the text every time, four times the instructions for a category's 100,000 titles.
    // Reserved first: resize alone would round the room up to a power of two.
    qsizetype end = m_text.size();
    m_text.reserve(end + added);
    m_text.resize(end + added);
    QChar *text = m_text.data();
    const qsizetype first = count();
    m_ends.reserve(first + titles.size());
    m_ends.resize(first + titles.size());
    quint32 *ends = m_ends.data() + first;
    for (const QString &title : titles) {
        // Copies raw UTF-16 units into the space just sized for exactly the added characters, so
        // the last title ends at the new text size.
        std::memcpy(text + end, title.constData(), size_t(title.size()) * sizeof(QChar));
        end += title.size();
        *ends++ = quint32(end);
    }
}

void TitleStore::replace(qsizetype i, QStringView title)
{
    const qsizetype from = begin(i);
    // delta is signed. Replacing a 5-character title with a 3-character one gives -2, and the ends
    // from i onward each move back by 2.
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
    // The ends after the removed title move back by its length so they still point into the
    // shortened text.
    for (qsizetype j = i; j < count(); ++j)
        m_ends[j] = quint32(m_ends.at(j) - length);
}

void TitleStore::clear()
{
    m_text = QString();
    m_ends = QList<quint32>();
}

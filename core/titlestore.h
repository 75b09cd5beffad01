#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// A list of titles packed into one character buffer with the end of each title
// beside it: a title costs its characters and four bytes, not a string and a
// heap block of its own, so lists of 100,000 titles stay small.
class TitleStore
{
public:
    qsizetype count() const { return m_ends.size(); }
    bool isEmpty() const { return m_ends.isEmpty(); }

    // Expects 0 <= i < count(). The view lasts until the store next changes.
    QStringView at(qsizetype i) const;
    QStringList toList() const;

    // Throws Error "Unable to insert a line" unless the store can grow by so
    // many titles and characters: views count rows in an int, and the ends are
    // 32-bit. append and replace check the same and leave the store unchanged.
    void checkRoom(qsizetype titles, qsizetype characters) const;
    // The same for appending these titles.
    void checkRoom(const QStringList &titles) const;

    void append(QStringView title);
    void append(const QStringList &titles);
    // Expects 0 <= i < count().
    void replace(qsizetype i, QStringView title);
    // Expects 0 <= i < count().
    void remove(qsizetype i);
    void clear();

private:
    static qsizetype characters(const QStringList &titles);
    qsizetype begin(qsizetype i) const { return i == 0 ? 0 : m_ends.at(i - 1); }

    QString m_text;
    QList<quint32> m_ends;
};

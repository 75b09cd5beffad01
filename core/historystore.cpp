/*
 * Wraps the history file at one path so that a save keeps titles it could not show. When no load
 * has succeeded, save first reads the file again and writes its titles ahead of the new ones.
 */
#include "core/historystore.h"

#include "core/error.h"
#include "core/historyfile.h"

#include <QCoreApplication>

HistoryStore::HistoryStore(QString path)
    : m_path(std::move(path))
{
}

QStringList HistoryStore::load()
{
    try {
        QStringList titles = HistoryFile::load(m_path);
        m_read = true;
        return titles;
    } catch (const Error &error) {
        throw Error(QCoreApplication::translate("HistoryStore", "已播列表现在读不出来,这次先不显示。"
                                                                "文件不会被改动,关闭时会把这次看过的节目加在它后面。")
                    + u'\n' + error.message());
    }
}

void HistoryStore::save(const QStringList &titles)
{
    // If this read fails too, the error is thrown before anything is written, and the file stays
    // as it was.
    if (!m_read) {
        try {
            m_unshown = HistoryFile::load(m_path);
        } catch (const Error &error) {
            throw Error(QCoreApplication::translate("HistoryStore", "已播列表还是读不出来,这次看过的节目还没有保存,"
                                                                    "文件也没有改动。请过一会儿再关闭。")
                        + u'\n' + error.message());
        }
        m_read = true;
    }
    HistoryFile::save(m_path, m_unshown + titles);
}

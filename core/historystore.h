#pragma once

#include <QString>
#include <QStringList>

// The history of one run in listview.dat: read when the main window shows, saved when it closes.
// A file that exists but could not be read is never written over: the save reads it again and
// writes what it holds followed by this run's titles, and fails, leaving the file as it is, while
// it still cannot be read.
class HistoryStore
{
public:
    explicit HistoryStore(QString path);

    // The titles in the file; none when there is no file (a first start). Throws Error, in the
    // family's words, when the file exists but cannot be read: the run then starts with none.
    QStringList load();

    // Saves titles, the history as the window holds it. Throws Error when the file cannot be
    // written or, after a load that failed, still cannot be read.
    void save(const QStringList &titles);

private:
    QString m_path;
    // Set once the file has been read: what the window holds stands for the whole file.
    bool m_read = false;
    // The titles the file held when it was read at save time, which the window never showed.
    QStringList m_unshown;
};

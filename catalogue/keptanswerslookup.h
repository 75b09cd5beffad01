#pragma once

#include "catalogue/titlelookup.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class Connectivity;
class LocalStore;

// The lookups of the catalogue server's TitleLookup, with the answers the lists play from kept in
// the local store (a title's movie, a class's titles, a title's class, a play link's movie), so
// that the playlist, the history and the categories opened once play while the server cannot be
// reached. Each call asks the server at most once and sends nothing more than the server's lookup
// does. Only a server that gave no answer (CatalogueError::serverUnreachable) falls back to the
// store and takes the connectivity offline; any answer from the server brings it back, and any
// other failure stays the error it was.
//
// While offline, the server is tried again on a call only when its last failure came back at
// once (a refusal costs nothing, and the lists are fresh the moment it answers again) or when the
// last try is retryInterval old; in between a call answers from the store without waiting a
// connect timeout. A call with nothing kept, or one whose answers are never kept (a detail page, a
// search), then throws an Error for the family.
//
// A class's titles are written as one row some time after they arrived, once the window has
// painted them, and only when they differ from those kept; the other answers as they arrive.
// A failure of the store is reported through ErrorReport and the answer still goes to the window.
class KeptAnswersLookup : public TitleLookup
{
public:
    static constexpr std::chrono::milliseconds DefaultRetryInterval{30000};
    // A failed try quicker than this was a refusal, not a wait for the connect timeout.
    static constexpr std::chrono::milliseconds QuickFailure{1000};
    static constexpr std::chrono::milliseconds ClassWriteDelay{500};

    // The store and the connectivity outlive this.
    KeptAnswersLookup(std::unique_ptr<TitleLookup> server, LocalStore &store, Connectivity &connectivity,
                      std::chrono::milliseconds retryInterval = DefaultRetryInterval);
    // Writes the classes still waiting, so that one filled just before the window closed is kept.
    ~KeptAnswersLookup() override;

    QStringList titlesOfClass(const QString &classname) override;
    TitleDetail detailOf(const QString &title) override;
    QString classNameOf(const QString &classid) override;
    QString movieOf(const QString &title) override;
    LinkedMovie movieById(const QString &id) override;
    QString categoryOf(const QString &title) override;
    QStringList titlesLike(const QString &text) override;
    void close() override;
    void disconnect() override;

private:
    bool mayTryServer() const;
    template<class Ask>
    auto fromServer(Ask ask, bool fallback = true) -> std::optional<decltype(ask())>;
    template<class Ask>
    auto serverOnly(Ask ask) -> decltype(ask());
    template<class Keep>
    static void keep(Keep keep);
    void writeClassTitles();

    std::unique_ptr<TitleLookup> m_server;
    LocalStore &m_store;
    Connectivity &m_connectivity;
    const std::chrono::milliseconds m_retryInterval;
    // Started when the last failed try began; invalid once the server answered.
    QElapsedTimer m_failedTry;
    qint64 m_failedTryMs = 0;
    // The classes' titles waiting to be written; implicitly shared with the window's copies.
    QHash<QString, QStringList> m_pendingClasses;
    QTimer m_classWriter;
};

#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class LocalStore;

// The movies kept on this machine, so that a cartoon played once plays again without the site.
// Each movie the player fetched in full is a file in the folder, named by its SHA-256 in hex,
// indexed in the local store by its address (compared as a URL, encoded or not) with its size, the title it was played as, when it
// was last played and the site's validators. A file is written as "<hash>.part", checked and
// renamed into place, then indexed; removeLeftovers() at the next start removes what a killed
// run left between those steps. A stored file is hashed again whenever it is served: one whose
// hash no longer matches is removed with its rows. After each put the least recently played
// movies go until the store fits its cap; the movies of titles marked kept never go. Store
// failures throw the local store's Error; a file that cannot be written throws Error. Window
// thread, like the local store.
class MovieStore
{
public:
    static constexpr qint64 DefaultCapBytes = 2048LL * 1024 * 1024;
    // A compressed movie inflating past this is not played, so it is not kept either.
    static constexpr qint64 MaxInflatedBytes = 256LL * 1024 * 1024;

    // The folder "movies" beside the local store's file at storePath.
    static QString folderBeside(const QString &storePath);

    // A movie as the site sent it in full.
    struct Download
    {
        QString address;
        QByteArray body;
        // The length the site announced; -1 when it announced none.
        qint64 contentLength = -1;
        QString etag;
        QString lastModified;
    };

    // Why body is not a whole movie; empty when it is. A Flash movie's header declares its
    // length: an uncompressed one (FWS) must be that long, a zlib-compressed one (CWS) must
    // inflate to it, an LZMA-compressed one (ZWS) must be as long as its header says the
    // compressed part is. Anything else is no movie.
    static QString checkMovie(const QByteArray &body, qint64 contentLength = -1);

    // folder is made when the first movie is put. Making one reads nothing.
    MovieStore(LocalStore &store, QString folder, qint64 cap = DefaultCapBytes);
    MovieStore(const MovieStore &) = delete;
    MovieStore &operator=(const MovieStore &) = delete;

    const QString &folder() const { return m_folder; }

    // Sets the cap in bytes and evicts at once what no longer fits.
    void setCap(qint64 bytes);
    qint64 cap() const { return m_cap; }

    // Removes the ".part" files a killed run left, the files no row names and the rows whose
    // file is gone. One listing of the folder and one read of the index.
    void removeLeftovers();

    // What is kept of an address.
    struct Stored
    {
        QString hash;
        qint64 size = 0;
        QString title;
        qint64 played = 0;
        QString etag;
        QString lastModified;

        bool hasValidator() const { return !etag.isEmpty() || !lastModified.isEmpty(); }
    };
    // The index's row for address, without looking at the file.
    std::optional<Stored> find(const QString &address) const;

    enum class Found { None, Whole, Damaged };
    struct Copy
    {
        Found found = Found::None;
        QByteArray bytes;
        Stored stored;
    };
    // The stored movie's bytes once its hash is checked. A file that is missing or fails the
    // check is Damaged, and its rows and file are gone afterwards.
    Copy take(const QString &address);

    // Keeps a movie the site sent in full, replacing what address had, and evicts; false when it
    // fails checkMovie, in which case nothing changes (a warning names why).
    bool put(const Download &download);

    // The movie at address opens as title (empty keeps the title it has): records the title and
    // the time. A title given before the movie is stored goes into its row once it is.
    void played(const QString &address, const QString &title = QString());

    // Titles whose movies are never evicted ("保存到本机").
    void setKept(const QString &title, bool kept);
    bool isKept(const QString &title) const;
    QStringList keptTitles() const;

    // The bytes of the stored files.
    qint64 usedBytes() const;

private:
    QString pathOf(const QString &hash) const;
    // The next played time: now, or a millisecond after the last one given, so that the order
    // of plays holds within one millisecond.
    qint64 nextPlayed();
    void evict();
    // Removes the rows of addresses and each of hashes' files that no other row names.
    void forget(const QStringList &addresses, const QStringList &hashes);

    LocalStore &m_store;
    QString m_folder;
    qint64 m_cap = DefaultCapBytes;
    qint64 m_lastPlayed = 0;
    // Titles given for addresses not stored yet.
    QHash<QString, QString> m_titles;
};

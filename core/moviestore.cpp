/*
 * Keeps fetched Flash movies as files in one folder, each named by the SHA-256 of its bytes, and
 * indexes them in the local store by address. put() validates a download with checkMovie(), writes
 * it beside its final name as a ".part" file, renames it into place, then writes its row and
 * evicts. take() reads a file back and rehashes it, dropping every row of a damaged file. evict()
 * and forget() share one rule: a file is deleted only once no row names its hash, so several
 * addresses may share one file. m_titles carries titles from played() to the put() that later
 * stores that address.
 */
#include "core/moviestore.h"

#include "core/error.h"
#include "core/localstore.h"

#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QtEndian>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Any file ending in this suffix is a write that never finished, and removeLeftovers() deletes it
// unconditionally.
const QString PartSuffix = u".part"_s;

QString sha256(const QByteArray &bytes)
{
    // toHex() yields lowercase hex, which is the form isMovieName() accepts, so every stored file
    // passes that test.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

Error writeFailed(const QString &path, const QString &reason)
{
    // Thrown by put(); the path is shown with the platform's separators.
    return Error(QCoreApplication::translate("MovieStore", "动画没能存到这台电脑上:%1\n%2")
                     .arg(QDir::toNativeSeparators(path), reason));
}

// The address as the index keeps it: the player page and the player window may spell one
// address differently (a title's characters encoded or not).
QString key(const QString &address)
{
    // Fully encoding makes an encoded and an unencoded spelling of one address give the same
    // string; find(), put() and played() all go through this.
    return QUrl(address).toString(QUrl::FullyEncoded);
}

bool isMovieName(const QString &name)
{
    static const QRegularExpression hex(u"^[0-9a-f]{64}$"_s);
    // Folder entries that are neither 64 lowercase hex characters nor ".part" files are left alone
    // by removeLeftovers().
    return hex.match(name).hasMatch();
}

} // namespace

QString MovieStore::folderBeside(const QString &storePath)
{
    // For example, a store file "/d/store.db" gives "/d/movies".
    return QFileInfo(storePath).dir().filePath(u"movies"_s);
}

QString MovieStore::checkMovie(const QByteArray &body, qint64 contentLength)
{
    // A negative contentLength means nothing was announced and skips this comparison.
    if (contentLength >= 0 && body.size() != contentLength)
        return u"%1 bytes of the %2 the site announced"_s.arg(body.size()).arg(contentLength);
    // The header is 3 signature bytes, 1 version byte and a 4-byte little-endian length.
    if (body.size() < 8)
        return u"shorter than a movie's header"_s;
    const QByteArray signature = body.left(3);
    // The declared length counts the whole movie, the 8 header bytes included.
    const qint64 declared = qFromLittleEndian<quint32>(body.constData() + 4);
    if (signature == "FWS") {
        if (body.size() != declared)
            return u"%1 bytes of the %2 its header declares"_s.arg(body.size()).arg(declared);
        return {};
    }
    if (signature == "CWS") {
        // Bounds what a movie may claim before anything is inflated.
        if (declared < 8 || declared > MaxInflatedBytes)
            return u"its header declares %1 bytes inflated"_s.arg(declared);
        // qUncompress takes the inflated length, big-endian, before the zlib stream.
        QByteArray wrapped(4, '\0');
        // The zlib stream holds everything after the header, so it must inflate to declared - 8: a
        // header declaring 1000 needs exactly 992 inflated bytes.
        qToBigEndian<quint32>(quint32(declared - 8), wrapped.data());
        wrapped += body.mid(8);
        // A stream that fails to inflate gives an empty array, which reads here as a short result.
        const qint64 inflated = qUncompress(wrapped).size();
        if (inflated != declared - 8)
            return u"inflates to %1 bytes of the %2 its header declares"_s.arg(inflated + 8).arg(declared);
        return {};
    }
    if (signature == "ZWS") {
        // The LZMA part's length follows the inflated length, then 5 bytes of LZMA properties;
        // inflating it would take a decoder Qt does not have.
        if (body.size() < 12)
            return u"shorter than a movie's header"_s;
        // Bytes 8 to 11 hold the compressed part's length; the full size is 12 header bytes, 5
        // property bytes and that part, so packed = 100 needs at least 117 bytes. Only a lower
        // bound is checked.
        const qint64 packed = qFromLittleEndian<quint32>(body.constData() + 8);
        if (body.size() < 17 + packed)
            return u"%1 bytes of the %2 its header declares"_s.arg(body.size()).arg(17 + packed);
        return {};
    }
    // Any other first three bytes, including the valid signatures in another case, are rejected.
    return u"no Flash movie"_s;
}

// A negative cap becomes 0, under which every eviction removes all movies whose titles are not
// kept.
MovieStore::MovieStore(LocalStore &store, QString folder, qint64 cap)
    : m_store(store), m_folder(std::move(folder)), m_cap(std::max<qint64>(0, cap))
{
}

void MovieStore::setCap(qint64 bytes)
{
    m_cap = std::max<qint64>(0, bytes);
    // Lowering the cap takes effect immediately, not at the next put().
    evict();
}

QString MovieStore::pathOf(const QString &hash) const
{
    // The file name is the bare hash, with no extension.
    return QDir(m_folder).filePath(hash);
}

qint64 MovieStore::nextPlayed()
{
    // If the clock stands still or goes back, the value still rises: a last value of 1000 and a
    // current time of 1000 give 1001.
    m_lastPlayed = std::max(QDateTime::currentMSecsSinceEpoch(), m_lastPlayed + 1);
    return m_lastPlayed;
}

void MovieStore::removeLeftovers()
{
    // The index is read once; named holds every hash some row refers to.
    const QList<LocalStore::StoredMovie> rows = m_store.storedMovies();
    QSet<QString> named;
    for (const LocalStore::StoredMovie &row : rows)
        named.insert(row.hash);
    QSet<QString> present;
    const QDir dir(m_folder);
    // Hidden entries are listed too, so a hidden leftover is not missed.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (name.endsWith(PartSuffix)) {
            QFile::remove(dir.filePath(name));
        } else if (isMovieName(name)) {
            if (named.contains(name))
                present.insert(name);
            else
                QFile::remove(dir.filePath(name));
        }
    }
    // Rows whose file was not found are collected by address, which is what forgetStoredMovies()
    // takes.
    QStringList gone;
    for (const LocalStore::StoredMovie &row : rows) {
        if (!present.contains(row.hash))
            gone.append(row.address);
    }
    m_store.forgetStoredMovies(gone);
}

std::optional<MovieStore::Stored> MovieStore::find(const QString &address) const
{
    // The address is normalised with key() before lookup, and the file itself is not touched.
    const std::optional<LocalStore::StoredMovie> row = m_store.storedMovie(key(address));
    if (!row)
        return std::nullopt;
    return Stored{row->hash, row->size, row->title, row->played, row->etag, row->lastModified};
}

MovieStore::Copy MovieStore::take(const QString &address)
{
    const std::optional<Stored> stored = find(address);
    if (!stored)
        return {};
    QFile file(pathOf(stored->hash));
    // A missing or unreadable file leaves opened false and empty bytes, and so falls through to
    // the Damaged branch.
    const bool opened = file.open(QIODevice::ReadOnly);
    Copy copy{Found::Whole, opened ? file.readAll() : QByteArray(), *stored};
    file.close();
    // The bytes are rehashed on every call, so corruption that happens after the movie was stored
    // is still caught.
    if (opened && sha256(copy.bytes) == stored->hash)
        return copy;
    qWarning("The movie kept for %s is damaged and is removed", qPrintable(address));
    QStringList addresses;
    // Every address sharing this hash names the same damaged file, so all of them are dropped.
    for (const LocalStore::StoredMovie &row : m_store.storedMovies()) {
        if (row.hash == stored->hash)
            addresses.append(row.address);
    }
    // With no row naming the hash any longer, forget() also deletes the file.
    forget(addresses, {stored->hash});
    // The row read before the removal is still returned, so the caller keeps its title and
    // validators.
    return {Found::Damaged, {}, *stored};
}

bool MovieStore::put(const Download &download)
{
    // Rejection happens before the folder or index is touched, and is reported by returning false
    // rather than by throwing.
    const QString why = checkMovie(download.body, download.contentLength);
    if (!why.isEmpty()) {
        qWarning("Not keeping %s: %s", qPrintable(download.address), qPrintable(why));
        return false;
    }
    // Naming by content means identical bytes arriving from two addresses land in one file.
    const QString hash = sha256(download.body);
    const QString path = pathOf(hash);
    const QString part = path + PartSuffix;
    // The folder is made on the first put; mkpath() also succeeds when it already exists.
    if (!QDir().mkpath(m_folder))
        throw writeFailed(m_folder, u"the folder cannot be made"_s);
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw writeFailed(part, file.errorString());
    // Both a full-length write and a successful flush are needed; the error text is captured
    // before close().
    const bool written = file.write(download.body) == download.body.size() && file.flush();
    const QString reason = file.errorString();
    file.close();
    // The file as it lies on disk is checked, not the bytes in memory.
    if (!written || QFileInfo(part).size() != download.body.size()) {
        QFile::remove(part);
        throw writeFailed(part, written ? u"written short"_s : reason);
    }
    // Another address may have brought the same bytes: its file is this one.
    QFile::remove(path);
    // QFile::rename() does not overwrite an existing file, hence the removal just above.
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        throw writeFailed(path, u"the file cannot be renamed"_s);
    }
    // before is read after the new file is in place, so its hash can be compared with the new one.
    const QString address = key(download.address);
    const std::optional<Stored> before = find(address);
    // A title remembered by played() is consumed here; without one, the previous row's title is
    // carried over.
    QString title = m_titles.take(address);
    if (title.isEmpty() && before)
        title = before->title;
    // The new played time makes this the most recently played row.
    m_store.keepStoredMovie({address, hash, download.body.size(), title, nextPlayed(), download.etag,
                             download.lastModified});
    // The row already names the new hash, so only the old file is offered to forget(), which keeps
    // it while another address still names it.
    if (before && before->hash != hash)
        forget({}, {before->hash});
    // If the cap is smaller than this movie and its title is not kept, the movie just stored can
    // be evicted as well.
    evict();
    return true;
}

void MovieStore::played(const QString &address, const QString &title)
{
    // For a stored address the row is updated directly; otherwise a non-empty title waits in
    // m_titles for put(), and an empty one leaves any earlier pending title in place.
    if (find(address))
        m_store.setStoredMoviePlayed(key(address), title, nextPlayed());
    else if (!title.isEmpty())
        m_titles.insert(key(address), title);
}

void MovieStore::setKept(const QString &title, bool kept)
{
    m_store.setTitleKept(title, kept);
    // Only releasing a title can leave the store over its cap, so only that case evicts.
    if (!kept)
        evict();
}

bool MovieStore::isKept(const QString &title) const
{
    // The kept list is read from the store on every call.
    return m_store.keptTitles().contains(title);
}

QStringList MovieStore::keptTitles() const
{
    return m_store.keptTitles();
}

qint64 MovieStore::usedBytes() const
{
    // Sizes are keyed by hash, so a 10 MB file shared by two addresses counts as 10 MB, not 20.
    QHash<QString, qint64> sizes;
    for (const LocalStore::StoredMovie &row : m_store.storedMovies())
        sizes.insert(row.hash, row.size);
    qint64 used = 0;
    for (qint64 size : std::as_const(sizes))
        used += size;
    return used;
}

// Rows go the least recently played first; a file goes with the last row naming it.
void MovieStore::evict()
{
    const QList<LocalStore::StoredMovie> rows = m_store.storedMovies();
    // names counts how many rows refer to each hash.
    QHash<QString, int> names;
    QHash<QString, qint64> sizes;
    for (const LocalStore::StoredMovie &row : rows) {
        ++names[row.hash];
        sizes.insert(row.hash, row.size);
    }
    qint64 used = 0;
    for (qint64 size : std::as_const(sizes))
        used += size;
    // Under the cap nothing is read beyond the rows.
    if (used <= m_cap)
        return;
    const QStringList kept = m_store.keptTitles();
    QStringList addresses;
    QStringList hashes;
    for (const LocalStore::StoredMovie &row : rows) {
        if (used <= m_cap)
            break;
        // A row with an empty title never matches a kept title, so it can always go.
        if (!row.title.isEmpty() && kept.contains(row.title))
            continue;
        addresses.append(row.address);
        // A shared file's bytes count as freed only when its last row goes: with rows A and B on
        // one hash, removing A leaves used unchanged and removing B subtracts the size.
        if (--names[row.hash] == 0) {
            used -= row.size;
            hashes.append(row.hash);
        }
    }
    // When only kept rows remain, the store stays over its cap.
    forget(addresses, hashes);
}

// The rows go first: a run killed in between leaves a file no row names, which the next start
// removes.
void MovieStore::forget(const QStringList &addresses, const QStringList &hashes)
{
    m_store.forgetStoredMovies(addresses);
    if (hashes.isEmpty())
        return;
    QSet<QString> named;
    // The rows are reread after the removal, so a file still named by a remaining row (kept, or
    // another address) stays on disk.
    for (const LocalStore::StoredMovie &row : m_store.storedMovies())
        named.insert(row.hash);
    for (const QString &hash : hashes) {
        if (!named.contains(hash))
            QFile::remove(pathOf(hash));
    }
}

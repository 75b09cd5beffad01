/*
 * Sets and checks the parents' PIN against a salted PBKDF2 hash held in one setting, and throttles
 * wrong tries with a lock that doubles each time. The tries series (wrong tries in a row, locks so
 * far, whether locked) lives in memory and is mirrored to a second setting by keepTries().
 * loadTries() fills the series from the store lazily; lockedForMs() calls it, and check() calls
 * lockedForMs() first, so counting always starts from the stored series. A right PIN clears the
 * series and its setting.
 */
#include "core/parentpin.h"

#include "core/error.h"
#include "core/localstore.h"
#include "core/watchclock.h"

#include <QCryptographicHash>
#include <QCoreApplication>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The setting that holds the "scheme$rounds$salt$hash" string.
const QString Key = QStringLiteral("parents/pin");
// "<wrong tries in a row> <locks so far> <1 while locked>".
const QString TriesKey = QStringLiteral("parents/pinTries");
const QString Scheme = QStringLiteral("pbkdf2-sha256");
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;
// Past this the lock stops growing: 30 s doubled ten times is more than eight hours.
constexpr int MaxDoublings = 10;

// The lock after as many locks before it.
qint64 lockMs(int locks)
{
    // 0 earlier locks give 30000 ms, 1 gives 60000 ms, and 10 or more give 30000 << 10 = 30720000
    // ms.
    return ParentPin::FirstLockMs << std::min(locks, MaxDoublings);
}

QByteArray derive(const QString &pin, const QByteArray &salt, int rounds)
{
    // The PIN is hashed as UTF-8 into a 32-byte key.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt, rounds, HashBytes);
}

struct Stored
{
    int rounds = 0;
    QByteArray salt;
    QByteArray hash;
};

// A row that does not read back as a hash counts as no PIN: the parents set a new one.
std::optional<Stored> parse(const QString &text)
{
    // The rounds are read from the row itself, so a hash written with a different round count
    // still checks.
    const QStringList parts = text.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != Scheme)
        return std::nullopt;
    Stored stored;
    bool ok = false;
    stored.rounds = parts[1].toInt(&ok);
    stored.salt = QByteArray::fromHex(parts[2].toLatin1());
    stored.hash = QByteArray::fromHex(parts[3].toLatin1());
    // A salt or hash whose hex does not decode to exactly 16 or 32 bytes makes the row count as no
    // PIN.
    if (!ok || stored.rounds < 1 || stored.salt.size() != SaltBytes || stored.hash.size() != HashBytes)
        return std::nullopt;
    return stored;
}

// Compares every byte, so the time taken says nothing about where a wrong PIN differs.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // parse() already fixes both lengths, so this test only rejects arrays of unequal size.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

ParentPin::ParentPin(LocalStore &store, const WatchClock &clock)
    : m_store(store)
    , m_clock(clock)
{
}

bool ParentPin::isWellFormed(const QString &pin)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{4,8}$"));
    return digits.match(pin).hasMatch();
}

bool ParentPin::isSet() const
{
    return parse(m_store.setting(Key).toString()).has_value();
}

void ParentPin::set(const QString &pin)
{
    if (!isWellFormed(pin))
        throw Error(QCoreApplication::translate("ParentPin", "家长密码要用4到8位数字"));
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    // Every set() draws a fresh salt; the tries setting is not touched.
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray hash = derive(pin, salt, Rounds);
    m_store.setSetting(Key, QStringList{Scheme, QString::number(Rounds), QString::fromLatin1(salt.toHex()),
                                        QString::fromLatin1(hash.toHex())}.join(QLatin1Char('$')));
}

ParentPin::Check ParentPin::check(const QString &pin)
{
    // This also loads the stored series before anything is counted.
    if (lockedForMs() > 0)
        return Check::Locked;
    const std::optional<Stored> stored = parse(m_store.setting(Key).toString());
    // A malformed PIN is never derived, and with no stored PIN every try counts as wrong.
    if (stored && isWellFormed(pin) && sameBytes(derive(pin, stored->salt, stored->rounds), stored->hash)) {
        m_wrongInRow = 0;
        m_locks = 0;
        m_store.removeSetting(TriesKey);
        return Check::Right;
    }
    // With TriesBeforeLock 3, the first and second wrong tries return Wrong and the third locks.
    if (++m_wrongInRow < TriesBeforeLock) {
        keepTries(false);
        return Check::Wrong;
    }
    m_wrongInRow = 0;
    // The length comes from the locks before this one, then the count rises: the first lock is 30
    // s, the second 60 s.
    m_lockedUntil = m_clock.elapsedMs() + lockMs(m_locks);
    ++m_locks;
    keepTries(true);
    return Check::Locked;
}

qint64 ParentPin::lockedForMs() const
{
    loadTries();
    // Before any lock m_lockedUntil is 0, which gives 0 here.
    return std::max<qint64>(0, m_lockedUntil - m_clock.elapsedMs());
}

void ParentPin::loadTries() const
{
    if (m_triesLoaded)
        return;
    m_triesLoaded = true;
    const QStringList tries = m_store.setting(TriesKey).toString().split(QLatin1Char(' '));
    // A missing or misshapen row leaves every count at zero.
    if (tries.size() != 3)
        return;
    // Clamping keeps a garbled row in range; locks top out at MaxDoublings + 1, so lockMs(m_locks
    // - 1) never passes the cap.
    m_wrongInRow = std::clamp(tries[0].toInt(), 0, TriesBeforeLock - 1);
    m_locks = std::clamp(tries[1].toInt(), 0, MaxDoublings + 1);
    if (tries[2] == QLatin1String("1") && m_locks > 0)
        m_lockedUntil = m_clock.elapsedMs() + lockMs(m_locks - 1);
}

void ParentPin::keepTries(bool locked)
{
    // Written after every wrong try and every lock; only the lock writes 1, and a wrong try after
    // the lock ends writes 0.
    m_store.setSetting(TriesKey, QStringLiteral("%1 %2 %3").arg(m_wrongInRow).arg(m_locks).arg(locked ? 1 : 0));
}

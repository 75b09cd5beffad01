#pragma once

#include <QString>
#include <QtGlobal>

class LocalStore;
class WatchClock;

// The parents' PIN, 4 to 8 digits, kept in the store only as a salted PBKDF2-SHA256 hash
// (setting "parents/pin": "pbkdf2-sha256$<rounds>$<salt hex>$<hash hex>"). Three wrong tries in
// a row lock it for 30 s, each further lock twice as long as the one before; a right PIN
// ends the series. The series is kept in the store ("parents/pinTries"), so that closing the
// program lifts nothing: a lock no try has followed yet holds again, whole, from the next
// run's first look at the PIN. Plain class for the window's thread; store and clock must
// outlive it. Store failures throw the store's Error.
class ParentPin
{
public:
    static constexpr int Rounds = 120'000;
    static constexpr int TriesBeforeLock = 3;
    static constexpr qint64 FirstLockMs = 30'000;

    ParentPin(LocalStore &store, const WatchClock &clock);

    static bool isWellFormed(const QString &pin);

    bool isSet() const;
    // Replaces the PIN. Throws Error for a PIN that is not 4 to 8 digits.
    void set(const QString &pin);

    enum class Check { Right, Wrong, Locked };
    // A try while locked is refused without being counted or compared.
    Check check(const QString &pin);
    // How long the lock still holds; 0 when unlocked.
    qint64 lockedForMs() const;

private:
    void loadTries() const;
    void keepTries(bool locked);

    LocalStore &m_store;
    const WatchClock &m_clock;
    // Read from the store at the first look at the lock, not before: the store opens late.
    mutable bool m_triesLoaded = false;
    mutable int m_wrongInRow = 0;
    mutable int m_locks = 0;
    mutable qint64 m_lockedUntil = 0;
};

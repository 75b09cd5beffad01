#pragma once

#include "core/familysettings.h"

#include <QObject>

#include <optional>

class LocalStore;
class WatchClock;

// The controls in force: the administrator's policy over what the parents chose in their
// window (kept in the store's settings "family/dailyMinutes", "family/bedtime",
// "family/approvedCategories", "family/search", "family/movieStoreMB"; a row that does not read back is unset), and
// what they say now from the seconds watched today. The parents' choice is read from the store
// at the first call that needs it; reload() reads it again once the store has opened, so that a
// window built before it can follow. Store failures throw the store's Error. Window thread.
class FamilyControls : public QObject
{
    Q_OBJECT

public:
    // Seconds before the end of the daily time at which the notice shows.
    static constexpr int NoticeSeconds = 60;

    FamilyControls(LocalStore &store, const WatchClock &clock, FamilySettings policy,
                   QObject *parent = nullptr);

    const FamilySettings &policy() const { return m_policy; }
    // What the controls read, for the parents' watch report.
    const LocalStore &store() const { return m_store; }
    const WatchClock &clock() const { return m_clock; }
    // What the parents' window saved.
    FamilySettings parents() const;
    // Saves the parents' choice; emits changed() when what is in force changes.
    void setParents(const FamilySettings &settings);
    // The policy over the parents' choice.
    FamilySettings inForce() const;
    // What is known without touching the store: the policy, and the parents' choice once read.
    FamilySettings inForceSoFar() const;

    bool isOn() const { return inForce().isOn(); }
    bool isApproved(const QString &category) const { return inForce().isApproved(category); }
    bool searchAllowed() const { return inForce().search.value_or(true); }
    // The cap on the movies kept on this machine, in bytes.
    qint64 movieStoreBytes() const { return inForce().movieStoreBytes(); }

    // Minutes a parent added to today's time with the PIN; they lapse at midnight.
    void addMinutesToday(int minutes);
    // The seconds of real watching left today, the added minutes included; none without a
    // daily limit. Never below 0.
    std::optional<qint64> secondsLeftToday() const;

    enum class Verdict { Play, LastMinute, TimeUp, Bedtime };
    // Bedtime first, then the daily time: LastMinute within NoticeSeconds of its end.
    Verdict verdict() const;

    // Reads the parents' choice again; emits changed() when what is in force changed.
    void reload();

Q_SIGNALS:
    void changed();

private:
    void load() const;

    LocalStore &m_store;
    const WatchClock &m_clock;
    FamilySettings m_policy;
    mutable std::optional<FamilySettings> m_parents;
};

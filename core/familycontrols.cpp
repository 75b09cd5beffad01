/*
 * Combines the parents' choice with the fixed policy, and the policy wins key by key through
 * overriddenBy. load() caches the parents' choice from the store's settings rows. setParents
 * writes those rows and drops the cache, and reload drops it too; both compare what is in force
 * before and after to decide whether to emit changed(). Daily time is the limit plus a same-day
 * extra row, less today's watched seconds.
 */
#include "core/familycontrols.h"

#include "core/localstore.h"
#include "core/watchclock.h"

#include <algorithm>

namespace {

const QString MinutesKey = QStringLiteral("family/dailyMinutes");
const QString BedtimeKey = QStringLiteral("family/bedtime");
const QString CategoriesKey = QStringLiteral("family/approvedCategories");
const QString SearchKey = QStringLiteral("family/search");
const QString MovieStoreKey = QStringLiteral("family/movieStoreMB");
// "<ISO date> <minutes>": minutes added for that day only.
const QString AddedKey = QStringLiteral("family/addedMinutes");

// Each caption ends with a line break, so that an empty list, which approves nothing, is one
// row too.
QString joinCaptions(const QStringList &captions)
{
    QString text;
    for (const QString &caption : captions)
        text += caption + QLatin1Char('\n');
    // An empty list gives "\n", so load() still sees a value ending in a line break and reads back
    // an empty, approve-nothing list rather than unset.
    return text.isEmpty() ? QStringLiteral("\n") : text;
}

// The minutes added for that day, none for another day's.
int addedOn(const LocalStore &store, QDate day)
{
    const QStringList added = store.setting(AddedKey).toString().split(QLatin1Char(' '));
    // A row from an earlier day, or one that does not split into exactly two words, counts as
    // zero, so added minutes lapse when the day changes without the row being cleared.
    return added.size() == 2 && added[0] == day.toString(Qt::ISODate) ? added[1].toInt() : 0;
}

template<class Value, class Write>
void keep(LocalStore &store, const QString &key, const std::optional<Value> &value, Write write)
{
    if (value)
        store.setSetting(key, write(*value));
    else
        store.removeSetting(key);
}

} // namespace

FamilyControls::FamilyControls(LocalStore &store, const WatchClock &clock, FamilySettings policy, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(clock)
    , m_policy(std::move(policy))
{
}

void FamilyControls::load() const
{
    // The cache stays until setParents or reload resets it; m_parents is mutable so that const
    // readers can fill it.
    if (m_parents)
        return;
    FamilySettings parents;
    const QVariant minutes = m_store.setting(MinutesKey);
    bool ok = false;
    const int count = minutes.toInt(&ok);
    if (minutes.isValid() && ok && count >= 1 && count <= FamilySettings::MaxMinutes)
        parents.dailyMinutes = count;
    parents.bedtime = Bedtime::parse(m_store.setting(BedtimeKey).toString());
    const QVariant categories = m_store.setting(CategoriesKey);
    // A value without the trailing line break that joinCaptions always writes is taken as
    // unreadable and leaves the categories unset.
    if (categories.isValid() && categories.toString().endsWith(QLatin1Char('\n'))) {
        QStringList captions = categories.toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        captions.removeIf([](const QString &caption) { return caption.trimmed().isEmpty(); });
        parents.approvedCategories = captions;
    }
    const QString search = m_store.setting(SearchKey).toString();
    if (search == QLatin1String("true") || search == QLatin1String("false"))
        parents.search = search == QLatin1String("true");
    const QVariant megabytes = m_store.setting(MovieStoreKey);
    const int cap = megabytes.toInt(&ok);
    if (megabytes.isValid() && ok && cap >= 0 && cap <= FamilySettings::MaxMovieStoreMB)
        parents.movieStoreMB = cap;
    m_parents = parents;
}

FamilySettings FamilyControls::parents() const
{
    load();
    return *m_parents;
}

void FamilyControls::setParents(const FamilySettings &settings)
{
    // Read before writing, so that the comparison after the cache reset sees only this save's
    // effect.
    const FamilySettings before = inForce();
    keep(m_store, MinutesKey, settings.dailyMinutes, [](int minutes) { return QVariant(minutes); });
    keep(m_store, BedtimeKey, settings.bedtime, [](const Bedtime &bedtime) { return QVariant(bedtime.toString()); });
    keep(m_store, CategoriesKey, settings.approvedCategories,
         [](const QStringList &captions) { return QVariant(joinCaptions(captions)); });
    keep(m_store, SearchKey, settings.search,
         [](bool on) { return QVariant(on ? QStringLiteral("true") : QStringLiteral("false")); });
    keep(m_store, MovieStoreKey, settings.movieStoreMB, [](int megabytes) { return QVariant(megabytes); });
    m_parents.reset();
    if (inForce() != before)
        Q_EMIT changed();
}

FamilySettings FamilyControls::inForce() const
{
    load();
    return m_parents->overriddenBy(m_policy);
}

FamilySettings FamilyControls::inForceSoFar() const
{
    return m_parents ? m_parents->overriddenBy(m_policy) : m_policy;
}

void FamilyControls::addMinutesToday(int minutes)
{
    if (minutes <= 0)
        return;
    const QDate today = m_clock.today();
    // Clamped to a full day: with 1400 minutes already added, adding 100 stores 1440.
    const int total = std::min(addedOn(m_store, today) + minutes, FamilySettings::MaxMinutes);
    m_store.setSetting(AddedKey, today.toString(Qt::ISODate) + QLatin1Char(' ') + QString::number(total));
    Q_EMIT changed();
}

std::optional<qint64> FamilyControls::secondsLeftToday() const
{
    const std::optional<int> limit = inForce().dailyMinutes;
    if (!limit)
        return std::nullopt;
    const QDate today = m_clock.today();
    const qint64 minutes = *limit + addedOn(m_store, today);
    // Example: a 30-minute limit plus 10 added is 2400 seconds; after 2500 watched seconds this
    // returns 0, not -100.
    return std::max<qint64>(0, minutes * 60 - m_store.watchedSecondsOn(today));
}

FamilyControls::Verdict FamilyControls::verdict() const
{
    const FamilySettings settings = inForce();
    // Bedtime is checked first, so it wins even when time is left or no daily limit is set.
    if (settings.bedtime && settings.bedtime->contains(m_clock.timeOfDay()))
        return Verdict::Bedtime;
    const std::optional<qint64> left = secondsLeftToday();
    if (!left)
        return Verdict::Play;
    if (*left <= 0)
        return Verdict::TimeUp;
    return *left <= NoticeSeconds ? Verdict::LastMinute : Verdict::Play;
}

void FamilyControls::reload()
{
    // inForceSoFar gives the before value without reading the store, so a cache that was never
    // filled compares as the bare policy.
    const FamilySettings before = inForceSoFar();
    m_parents.reset();
    if (inForce() != before)
        Q_EMIT changed();
}

#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// The hours of the local clock in which nothing plays, from `from` up to, not including, `to`.
// A `to` before `from` runs over midnight (20:30-07:00).
struct Bedtime
{
    QTime from;
    QTime to;

    bool contains(QTime time) const;
    // "HH:MM-HH:MM"; none when malformed or when both ends are the same.
    static std::optional<Bedtime> parse(const QString &text);
    QString toString() const;
    bool operator==(const Bedtime &other) const { return from == other.from && to == other.to; }
};

// The family controls, each unset when nobody chose it: no daily limit, no bedtime, every
// category approved, search on.
struct FamilySettings
{
    // The daily limit for real watching, 1 to 1440 minutes.
    std::optional<int> dailyMinutes;
    std::optional<Bedtime> bedtime;
    // The tree's category captions that may be played; an empty list approves none.
    std::optional<QStringList> approvedCategories;
    std::optional<bool> search;
    // The cap on the movies kept on this machine, in MB (MiB); 0 keeps only the titles marked kept.
    std::optional<int> movieStoreMB;

    static constexpr int MaxMinutes = 24 * 60;
    static constexpr int DefaultMovieStoreMB = 2048;
    static constexpr int MaxMovieStoreMB = 1024 * 1024;

    // The movie store's cap in bytes, the default when unset.
    qint64 movieStoreBytes() const { return qint64(movieStoreMB.value_or(DefaultMovieStoreMB)) * 1024 * 1024; }

    // These settings with every control `over` sets taken from it.
    FamilySettings overriddenBy(const FamilySettings &over) const;
    // True when some control limits watching; the movie store's cap limits none.
    bool isOn() const;
    bool isApproved(const QString &category) const;
    bool operator==(const FamilySettings &other) const;
    bool operator!=(const FamilySettings &other) const { return !(*this == other); }
};

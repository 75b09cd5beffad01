/*
 * Implements the bedtime window test and its text form, plus the key-by-key merge, the on test and
 * equality of FamilySettings, with each control handled as an optional.
 */
#include "core/familysettings.h"

#include <QRegularExpression>

bool Bedtime::contains(QTime time) const
{
    // Example: for 20:30-07:00, to is before from, so 23:00 and 06:59 are inside and 07:00 is not;
    // 13:00-15:00 uses the plain range.
    if (from < to)
        return from <= time && time < to;
    return time >= from || time < to;
}

std::optional<Bedtime> Bedtime::parse(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s*-\\s*(\\d{1,2}):(\\d{2})\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QTime from(match.captured(1).toInt(), match.captured(2).toInt());
    const QTime to(match.captured(3).toInt(), match.captured(4).toInt());
    // QTime rejects hours past 23 or minutes past 59. Equal ends are refused because the wrapping
    // branch would then cover the whole day.
    if (!from.isValid() || !to.isValid() || from == to)
        return std::nullopt;
    return Bedtime{from, to};
}

QString Bedtime::toString() const
{
    return from.toString(QStringLiteral("HH:mm")) + QLatin1Char('-') + to.toString(QStringLiteral("HH:mm"));
}

FamilySettings FamilySettings::overriddenBy(const FamilySettings &over) const
{
    FamilySettings merged = *this;
    if (over.dailyMinutes)
        merged.dailyMinutes = over.dailyMinutes;
    if (over.bedtime)
        merged.bedtime = over.bedtime;
    if (over.approvedCategories)
        merged.approvedCategories = over.approvedCategories;
    if (over.search)
        merged.search = over.search;
    if (over.movieStoreMB)
        merged.movieStoreMB = over.movieStoreMB;
    return merged;
}

bool FamilySettings::isOn() const
{
    // Search counts only when explicitly off; movieStoreMB is left out.
    return dailyMinutes || bedtime || approvedCategories || (search && !*search);
}

bool FamilySettings::isApproved(const QString &category) const
{
    return !approvedCategories || approvedCategories->contains(category);
}

bool FamilySettings::operator==(const FamilySettings &other) const
{
    return dailyMinutes == other.dailyMinutes && bedtime == other.bedtime
        && approvedCategories == other.approvedCategories && search == other.search
        && movieStoreMB == other.movieStoreMB;
}

/*
 * Finds the administrator's policy file in the system configuration folders and turns its [family]
 * group into FamilySettings. Each key has its own parser, which returns an empty optional for a
 * value it rejects. read collects one warning line per rejected key or unknown category instead of
 * failing, and load logs them. A key absent from the file leaves its control unset, so the
 * parents' choice applies.
 */
#include "core/familypolicy.h"

#include "core/categorytree.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString FileName = QStringLiteral("zirrabee/policy.ini");

QString malformed(const QString &key, const QVariant &value)
{
    // QSettings reads a comma-separated INI value as a string list, so it is joined back with
    // commas to show the value as written.
    const QString text = value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                                  : value.toString();
    return QStringLiteral("policy: [family] %1=%2 is not valid and is ignored").arg(key, text);
}

std::optional<int> readMinutes(const QVariant &value)
{
    bool ok = false;
    const int minutes = value.toString().trimmed().toInt(&ok);
    // Example: " 90 " trims to 90 and is kept; "0", "1441" or "1.5" give nullopt.
    if (!ok || minutes < 1 || minutes > FamilySettings::MaxMinutes)
        return std::nullopt;
    return minutes;
}

std::optional<int> readMegabytes(const QVariant &value)
{
    bool ok = false;
    const int megabytes = value.toString().trimmed().toInt(&ok);
    if (!ok || megabytes < 0 || megabytes > FamilySettings::MaxMovieStoreMB)
        return std::nullopt;
    return megabytes;
}

std::optional<bool> readSwitch(const QVariant &value)
{
    // Case and surrounding spaces are ignored, so "True " counts; "yes" or "1" is rejected.
    const QString word = value.toString().trimmed().toLower();
    if (word == QLatin1String("true"))
        return true;
    if (word == QLatin1String("false"))
        return false;
    return std::nullopt;
}

// The known captions; unknown ones are named in a warning. A list with none known is no list.
std::optional<QStringList> readCategories(const QVariant &value, QStringList &unknown)
{
    QStringList known;
    for (const QString &entry : value.toStringList()) {
        const QString caption = entry.trimmed();
        if (caption.isEmpty())
            continue;
        if (CategoryTree::isCategory(caption))
            known.append(caption);
        else
            unknown.append(caption);
    }
    // With A known and B unknown, "A,B" keeps A and reports B. "B" alone gives nullopt, and the
    // caller warns about the key instead.
    if (known.isEmpty())
        return std::nullopt;
    return known;
}

} // namespace

namespace FamilyPolicy {

QString path()
{
    const QString own = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::ConfigLocation)) {
        // The user's own writable config folder is skipped, so only the other folders are tried,
        // in the order QStandardPaths lists them.
        if (folder == own)
            continue;
        const QString candidate = QDir(folder).filePath(FileName);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

FamilySettings read(const QString &path, QStringList *warnings)
{
    QStringList found;
    FamilySettings policy;
    // An empty path or a missing file leaves every control unset and produces no warnings.
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        QSettings file(path, QSettings::IniFormat);
        if (file.status() != QSettings::NoError) {
            found.append(QStringLiteral("policy: %1 cannot be read and is ignored").arg(path));
        } else {
            file.beginGroup(QStringLiteral("family"));
            // take touches only keys present in the file; a present but malformed key ends with an
            // unset control and one warning.
            const auto take = [&](const QString &key, auto parse, auto &control) {
                if (!file.contains(key))
                    return;
                const QVariant value = file.value(key);
                control = parse(value);
                if (!control)
                    found.append(malformed(key, value));
            };
            take(QStringLiteral("DailyMinutes"), readMinutes, policy.dailyMinutes);
            take(QStringLiteral("Bedtime"), [](const QVariant &value) { return Bedtime::parse(value.toString()); },
                 policy.bedtime);
            take(QStringLiteral("Search"), readSwitch, policy.search);
            take(QStringLiteral("MovieStoreMB"), readMegabytes, policy.movieStoreMB);
            // Categories get their own branch because readCategories also reports unknown
            // captions, which warn without discarding the known ones.
            const QString categories = QStringLiteral("ApprovedCategories");
            if (file.contains(categories)) {
                const QVariant value = file.value(categories);
                QStringList unknown;
                policy.approvedCategories = readCategories(value, unknown);
                if (!policy.approvedCategories)
                    found.append(malformed(categories, value));
                else if (!unknown.isEmpty())
                    found.append(QStringLiteral("policy: [family] ApprovedCategories names no category %1; "
                                                "the others are kept").arg(unknown.join(QLatin1Char(','))));
            }
        }
    }
    // The caller's list is replaced, not appended to, and warnings may be null.
    if (warnings)
        *warnings = found;
    return policy;
}

FamilySettings load()
{
    QStringList warnings;
    const FamilySettings policy = read(path(), &warnings);
    for (const QString &warning : std::as_const(warnings))
        qWarning().noquote() << warning;
    return policy;
}

} // namespace FamilyPolicy

/*
 * Answers catalogue lookups from maps that the test fills, and logs each call in calls as its
 * name, followed by a space and the argument when one is given. Every lookup goes through record
 * first, so a call named in failing is logged and then throws CatalogueError with failMessage and
 * failCode instead of answering. A key missing from its map gives the map's default value.
 */
#include "doubles/faketitlelookup.h"

#include "catalogue/catalogueerror.h"

void FakeTitleLookup::record(const QString &call, const QString &value)
{
    // A null value logs the bare name, as close and disconnect do; an empty but non-null value
    // still adds the trailing space.
    calls.append(value.isNull() ? call : call + QLatin1Char(' ') + value);
    // The call is logged before the throw, so a failed lookup still shows in calls.
    if (failing.contains(call))
        throw CatalogueError(failMessage, failCode);
}

QStringList FakeTitleLookup::titlesOfClass(const QString &classname)
{
    record(QStringLiteral("titlesOfClass"), classname);
    return classes.value(classname);
}

TitleDetail FakeTitleLookup::detailOf(const QString &title)
{
    record(QStringLiteral("detailOf"), title);
    return details.value(title);
}

QString FakeTitleLookup::classNameOf(const QString &classid)
{
    record(QStringLiteral("classNameOf"), classid);
    return classNames.value(classid);
}

QString FakeTitleLookup::movieOf(const QString &title)
{
    record(QStringLiteral("movieOf"), title);
    return movies.value(title);
}

LinkedMovie FakeTitleLookup::movieById(const QString &id)
{
    record(QStringLiteral("movieById"), id);
    return linkedMovies.value(id);
}

QString FakeTitleLookup::categoryOf(const QString &title)
{
    record(QStringLiteral("categoryOf"), title);
    return categories.value(title);
}

QStringList FakeTitleLookup::titlesLike(const QString &text)
{
    record(QStringLiteral("titlesLike"), text);
    return searches.value(text);
}

void FakeTitleLookup::close()
{
    record(QStringLiteral("close"));
}

void FakeTitleLookup::disconnect()
{
    record(QStringLiteral("disconnect"));
}

#pragma once

#include <QString>
#include <QStringList>

// A title's catalogue row as its detail page needs it; both "" when there is no row.
struct TitleDetail
{
    QString id;
    QString classid;
};

// The movie a play link names; both "" when there is no row.
struct LinkedMovie
{
    QString flashurl;
    QString title;
};

// The main window's catalogue statement sequences, each run in its fixed order of opens and
// closes. A sequence the window interrupts with a step of its own is split at that step; the
// movie lookups leave their result open until close(). Every call throws CatalogueError.
class TitleLookup
{
public:
    virtual ~TitleLookup() = default;

    // The titles of the named category in catalogue order. An unknown class gives none and
    // leaves its id lookup open for the next statement to discard.
    virtual QStringList titlesOfClass(const QString &classname) = 0;
    // The first row that carries the title.
    virtual TitleDetail detailOf(const QString &title) = 0;
    // The name of the class with that id; "" when there is none.
    virtual QString classNameOf(const QString &classid) = 0;
    // The movie address stored with the title's first row; "" when there is none.
    virtual QString movieOf(const QString &title) = 0;
    // The movie with the play link's item id.
    virtual LinkedMovie movieById(const QString &id) = 0;
    // The class name of the title's first row; "" when there is no row or its class has none.
    virtual QString categoryOf(const QString &title) = 0;
    // Every title containing the text, in catalogue order.
    virtual QStringList titlesLike(const QString &text) = 0;
    // Closes the result a movie lookup left open.
    virtual void close() = 0;
    // Closes any result and the connection.
    virtual void disconnect() = 0;
};

#pragma once

#include "catalogue/titlelookup.h"

#include <QMap>
#include <QString>
#include <QStringList>

// Answers the title lookups from the maps a test fills, records every call and can fail one.
class FakeTitleLookup : public TitleLookup
{
public:
    QStringList titlesOfClass(const QString &classname) override;
    TitleDetail detailOf(const QString &title) override;
    QString classNameOf(const QString &classid) override;
    QString movieOf(const QString &title) override;
    LinkedMovie movieById(const QString &id) override;
    QString categoryOf(const QString &title) override;
    QStringList titlesLike(const QString &text) override;
    void close() override;
    void disconnect() override;

    // Calls in order: "titlesOfClass <classname>", "detailOf <title>", "classNameOf <classid>",
    // "movieOf <title>", "movieById <id>", "categoryOf <title>", "titlesLike <text>", "close",
    // "disconnect".
    QStringList calls;

    // The answers; a key that is missing gives an empty answer, as a missing row does.
    QMap<QString, QStringList> classes;       // category name -> titles
    QMap<QString, TitleDetail> details;       // title -> row
    QMap<QString, QString> classNames;        // classid -> class name
    QMap<QString, QString> movies;            // title -> movie address
    QMap<QString, LinkedMovie> linkedMovies;  // item id -> movie
    QMap<QString, QString> categories;        // title -> class name
    QMap<QString, QStringList> searches;      // text -> titles

    // The calls named here ("movieOf", "close"...) are recorded, then throw CatalogueError
    // with failMessage and failCode, as statements on a server that went away do.
    QStringList failing;
    QString failMessage = QStringLiteral("Lost connection to server during query");
    int failCode = 2013;

private:
    void record(const QString &call, const QString &value = QString());
};

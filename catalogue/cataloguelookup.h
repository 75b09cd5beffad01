/*
 * Declares the TitleLookup that asks the catalogue server directly. Every override runs on the
 * single UniQuery held here, which is bound to the single UniConnection, so all calls share one
 * connection and one result.
 */
#pragma once

#include "catalogue/cataloguesettings.h"
#include "catalogue/titlelookup.h"
#include "catalogue/uniconnection.h"
#include "catalogue/uniquery.h"

// The title lookups on the catalogue server: one connection, one shared query.
class CatalogueLookup : public TitleLookup
{
public:
    explicit CatalogueLookup(const CatalogueSettings &settings);

    QStringList titlesOfClass(const QString &classname) override;
    TitleDetail detailOf(const QString &title) override;
    QString classNameOf(const QString &classid) override;
    QString movieOf(const QString &title) override;
    LinkedMovie movieById(const QString &id) override;
    QString categoryOf(const QString &title) override;
    QStringList titlesLike(const QString &text) override;
    void close() override;
    void disconnect() override;

private:
    // Declared before UniQuery1 so that it is constructed first, because the constructor builds
    // the query on it.
    UniConnection UniConnection1;
    UniQuery UniQuery1;
};

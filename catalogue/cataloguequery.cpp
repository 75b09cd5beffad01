/*
 * Runs a Statement on a UniQuery: open assigns and opens it, firstValue reads the first row, and
 * allValues reads every row.
 */
#include "catalogue/cataloguequery.h"

namespace CatalogueQuery {
void open(UniQuery &query, const Statement &statement, const QString &value)
{
    query.setSQL(statement, value);
    query.Open();
}

QString firstValue(UniQuery &query, const QString &column)
{
    query.First();
    return query.FindField(column).AsString();
}

QStringList allValues(UniQuery &query, const QString &column)
{
    return query.columnValues(column);
}
}

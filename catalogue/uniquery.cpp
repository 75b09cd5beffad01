#include "catalogue/uniquery.h"

#include "catalogue/catalogueerror.h"
#include "catalogue/uniconnection.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// CR_SERVER_GONE_ERROR and CR_SERVER_LOST: the server restarted or the link broke; a fresh
// connection usually cures both.
bool connectionLost(int nativeCode)
{
    return nativeCode == 2006 || nativeCode == 2013;
}

QVariant numberValue(const Statement &statement, const QString &value)
{
    static const QRegularExpression digits(u"\\A[+-]?[0-9]+\\z"_s);
    bool ok = false;
    const qlonglong number = digits.match(value).hasMatch() ? value.toLongLong(&ok) : 0;
    if (!ok)
        throw CatalogueError(u"%1: \"%2\" is not a number."_s.arg(QLatin1StringView(statement.name), value));
    return number;
}
}

UniQuery::UniQuery(UniConnection &connection) : m_connection(connection) {}

void UniQuery::setSQL(const Statement &statement, const QString &value)
{
    Close();
    m_statement.reset();
    m_value = statement.kind == Statement::Number ? numberValue(statement, value) : QVariant(value);
    m_statement = statement;
}

void UniQuery::Open()
{
    if (m_active)
        return;
    if (!m_statement)
        throw CatalogueError(u"No statement to run."_s);
    // Only a connection kept from an earlier Open can have been dropped while idle (the server
    // restarted, or closed the link after its wait timeout); a stale link fails at prepare, and
    // preparing runs nothing, so the statement is made again on a fresh connection and still runs
    // once. A failure while executing is never retried: 2013 there is also what the read timeout
    // reports for a statement slower than it, and a second run would double the wait.
    const bool kept = m_connection.Connected();
    m_connection.Connect();
    std::optional<QSqlQuery> query;
    try {
        query.emplace(prepared());
    } catch (const CatalogueError &error) {
        if (!kept || !connectionLost(error.nativeCode()))
            throw;
        m_connection.Disconnect();
        m_connection.Connect();
        query.emplace(prepared());
    }
    fetch(*query);
}

QSqlQuery UniQuery::prepared() const
{
    QSqlQuery query(m_connection.database());
    query.setForwardOnly(true);
    if (!query.prepare(m_statement->preparedText()))
        throw CatalogueError::fromSqlError(query.lastError());
    query.addBindValue(m_value);
    return query;
}

void UniQuery::fetch(QSqlQuery &query)
{
    if (!query.exec())
        throw CatalogueError::fromSqlError(query.lastError());

    const QSqlRecord record = query.record();
    QStringList columns;
    for (int c = 0; c < record.count(); ++c)
        columns.append(record.fieldName(c));
    QStringList cells;
    if (query.size() > 0)
        cells.reserve(query.size() * columns.size());
    while (query.next()) {
        for (int c = 0; c < columns.size(); ++c)
            cells.append(query.value(c).toString());
    }
    if (query.lastError().isValid())
        throw CatalogueError::fromSqlError(query.lastError());

    m_columns = std::move(columns);
    m_cells = std::move(cells);
    m_rowCount = m_columns.isEmpty() ? 0 : int(m_cells.size() / m_columns.size());
    m_recNo = m_rowCount > 0 ? 1 : 0;
    m_active = true;
}

void UniQuery::First()
{
    if (m_rowCount > 0)
        m_recNo = 1;
}

UniField UniQuery::FindField(const QString &name) const
{
    if (!m_active)
        return UniField();
    const qsizetype column = columnIndex(name);
    return m_recNo > 0 ? UniField(m_cells.at((m_recNo - 1) * m_columns.size() + column)) : UniField();
}

QStringList UniQuery::columnValues(const QString &name) const
{
    if (m_rowCount == 0)
        return {};
    const qsizetype column = columnIndex(name);
    if (m_columns.size() == 1)
        return m_cells;
    QStringList values;
    values.reserve(m_rowCount);
    for (qsizetype cell = column; cell < m_cells.size(); cell += m_columns.size())
        values.append(m_cells.at(cell));
    return values;
}

qsizetype UniQuery::columnIndex(const QString &name) const
{
    // Callers spell the names as the statements do; the exact comparison spares a walk of a
    // large result the slower caseless one on every row.
    const qsizetype column = m_columns.indexOf(name);
    if (column >= 0)
        return column;
    const auto sameName = [&](const QString &c) { return c.compare(name, Qt::CaseInsensitive) == 0; };
    const auto found = std::find_if(m_columns.cbegin(), m_columns.cend(), sameName);
    if (found == m_columns.cend())
        throw CatalogueError(u"%1: the result has no column \"%2\"."_s.arg(QLatin1StringView(m_statement->name), name));
    return found - m_columns.cbegin();
}

void UniQuery::setRecNo(int n)
{
    if (n >= 1 && n <= m_rowCount)
        m_recNo = n;
}

void UniQuery::Close()
{
    m_active = false;
    m_columns.clear();
    // clear() would keep the capacity: a 100,000-row result's 2.4 MB of cells.
    m_cells = QStringList();
    m_rowCount = 0;
    m_recNo = 0;
}

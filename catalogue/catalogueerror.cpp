#include "catalogue/catalogueerror.h"

#include <QSqlError>

CatalogueError::CatalogueError(QString message, int nativeCode)
    : Error(std::move(message)), m_nativeCode(nativeCode)
{
}

CatalogueError CatalogueError::fromSqlError(const QSqlError &error)
{
    // databaseText() is the server's or libmariadb's own text; driverText() is Qt's summary
    // ("Unable to connect"), the only text when Qt failed before reaching the library.
    const QString message = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    return CatalogueError(message, error.nativeErrorCode().toInt());
}

bool CatalogueError::serverUnreachable() const noexcept
{
    // CR_CONNECTION_ERROR, CR_CONN_HOST_ERROR, CR_UNKNOWN_HOST, CR_SERVER_GONE_ERROR,
    // CR_SERVER_LOST and CR_SERVER_LOST_EXTENDED.
    switch (m_nativeCode) {
    case 2002:
    case 2003:
    case 2005:
    case 2006:
    case 2013:
    case 2055:
        return true;
    default:
        return false;
    }
}

#pragma once

#include "core/error.h"

class QSqlError;

// A failed connect or statement, with the driver's or the server's message as it stands.
class CatalogueError : public Error
{
public:
    explicit CatalogueError(QString message, int nativeCode = 0);
    static CatalogueError fromSqlError(const QSqlError &error);

    // The MySQL error number (2002 no server, 2013 lost connection, 1064 syntax...), 0 when
    // the error is the client's own.
    int nativeCode() const noexcept { return m_nativeCode; }
    // No answer came from the server: it refused or never answered the connection, its name did
    // not resolve, or the link was lost while a statement ran (the server went away, or said
    // nothing for the read timeout). A server that answered with an error of its own, an account
    // it refused included, did answer.
    bool serverUnreachable() const noexcept;

private:
    int m_nativeCode;
};

/*
 * Owns one ODBC handle, whose type is its enum value, and frees it with SQLFreeHandle when the
 * owner goes.
 */
#include "data/sqlserver/OdbcHandle.h"

#include <sql.h>

static_assert(static_cast<short>(OdbcHandleType::Environment) == SQL_HANDLE_ENV);
static_assert(static_cast<short>(OdbcHandleType::Connection) == SQL_HANDLE_DBC);
static_assert(static_cast<short>(OdbcHandleType::Statement) == SQL_HANDLE_STMT);

TOdbcHandle::~TOdbcHandle()
{
    // An empty handle, never allocated or whose allocation failed, is not freed.
    if (m_handle)
        SQLFreeHandle(Type(), m_handle);
}

short TOdbcHandle::Allocate(void *parent)
{
    SQLHANDLE handle = SQL_NULL_HANDLE;
    const SQLRETURN r = SQLAllocHandle(Type(), parent, &handle);
    if (SQL_SUCCEEDED(r))
        m_handle = handle;
    return r;
}

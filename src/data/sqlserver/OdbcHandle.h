#pragma once
// One ODBC handle (environment, connection or statement), freed with SQLFreeHandle when its owner
// goes. Empty until Allocate succeeds.

// The values of SQL_HANDLE_ENV, SQL_HANDLE_DBC and SQL_HANDLE_STMT, so that the owners' headers
// need no ODBC header.
enum class OdbcHandleType : short { Environment = 1, Connection = 2, Statement = 3 };

class TOdbcHandle {
public:
    explicit TOdbcHandle(OdbcHandleType type) : m_type(type) {}
    ~TOdbcHandle();
    TOdbcHandle(const TOdbcHandle &) = delete;
    TOdbcHandle &operator=(const TOdbcHandle &) = delete;

    // Allocates the handle on `parent` (null for an environment), once; returns the SQLRETURN, and
    // the handle stays empty when it is no success.
    short Allocate(void *parent);
    void *Get() const { return m_handle; }
    // As SQLGetDiagRecW and SQLFreeHandle take it.
    short Type() const { return static_cast<short>(m_type); }

private:
    OdbcHandleType m_type;
    void *m_handle = nullptr;
};

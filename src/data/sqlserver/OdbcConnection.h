#pragma once
// One connection to a data source through unixODBC, on an ODBC 3 environment of its own: opened
// with SQLDriverConnectW, and when it goes, disconnected and freed, the environment last. The
// statements of the connection (TOdbcStatement) are allocated on Handle(); every one of them must
// be freed before the connection goes.
#include "data/sqlserver/OdbcHandle.h"

#include <QString>

// Whether the driver has marked the connection of this handle dead (SQL_ATTR_CONNECTION_DEAD).
bool OdbcConnectionDead(void *connectionHandle);

class TOdbcConnection {
public:
    // connectString goes to the driver as it is, password included. Throws EOleException(Fail)
    // when the connect fails, with the driver's diagnostic records (see OdbcConnectError).
    TOdbcConnection(const QString &connectString, int loginTimeoutSeconds);
    ~TOdbcConnection();
    TOdbcConnection(const TOdbcConnection &) = delete;
    TOdbcConnection &operator=(const TOdbcConnection &) = delete;

    void *Handle() const { return m_connection.Get(); }
    // Whether the driver has given the connection up (the server closed it, stopped answering,
    // or the network dropped): every later call on it fails. Costs no round trip.
    bool Dead() const;

private:
    void Connect(const QString &connectString);

    TOdbcHandle m_environment{OdbcHandleType::Environment};
    TOdbcHandle m_connection{OdbcHandleType::Connection};
    bool m_connected = false;
};

/*
 * Owns one uniquely named entry in Qt SQL's connection registry, registered in the constructor and
 * closed, then removed, in the destructor.
 */
#include "data/QtSqlConnection.h"

#include "base/Exception.h"

#include <atomic>

namespace {
std::atomic<unsigned> g_connectionSerial{0};
}

TQtSqlConnection::TQtSqlConnection(const QString &driver)
    : m_name(QStringLiteral("salesdocs-%1-%2").arg(driver).arg(++g_connectionSerial))
{
    const QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_name);
    if (!db.isValid()) {
        QSqlDatabase::removeDatabase(m_name);
        throw EOleException(QStringLiteral("The Qt SQL driver %1 is not available").arg(driver), ResultCode::Fail);
    }
}

TQtSqlConnection::~TQtSqlConnection()
{
    {
        // The scope around this handle ends it before removeDatabase runs, so no copy of the
        // connection is still alive at removal.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase TQtSqlConnection::Database() const
{
    return QSqlDatabase::database(m_name, false);
}

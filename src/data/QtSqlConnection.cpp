#include "data/QtSqlConnection.h"

#include "base/Exception.h"

#include <atomic>

namespace {

std::atomic<unsigned> g_connectionSerial{0};

// Debian ships each Qt SQL driver in a package of its own.
QString MissingDriverText(const QString &driver)
{
    if (driver == QLatin1String("QSQLITE"))
        return QStringLiteral("未安装 Qt 的 SQLite 数据库驱动(QSQLITE)，无法打开 SQLite 数据库文件。"
                              "请安装软件包 libqt6sql6-sqlite");
    if (driver == QLatin1String("QODBC"))
        return QStringLiteral("未安装 Qt 的 ODBC 数据库驱动(QODBC)，无法连接 SQL Server。"
                              "请安装软件包 libqt6sql6-odbc");
    return QStringLiteral("未安装 Qt 的数据库驱动 %1").arg(driver);
}

}

TQtSqlConnection::TQtSqlConnection(const QString &driver)
    : m_name(QStringLiteral("salesdocs-%1-%2").arg(driver).arg(++g_connectionSerial))
{
    if (!QSqlDatabase::addDatabase(driver, m_name).isValid()) {
        QSqlDatabase::removeDatabase(m_name);
        throw EDriverMissing(MissingDriverText(driver), driver);
    }
}

TQtSqlConnection::~TQtSqlConnection()
{
    {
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

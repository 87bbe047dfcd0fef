#pragma once
// Owns one named connection of Qt SQL's registry: a unique name on creation, closed and removed
// from the registry on destruction.
#include <QSqlDatabase>
#include <QString>

class TQtSqlConnection {
public:
    explicit TQtSqlConnection(const QString &driver);
    ~TQtSqlConnection();
    TQtSqlConnection(const TQtSqlConnection &) = delete;
    TQtSqlConnection &operator=(const TQtSqlConnection &) = delete;

    QSqlDatabase Database() const;

private:
    QString m_name;
};

#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;
class QStackedWidget;
class QLabel;

// Asks the operator for the venue database. Pre-filled from the initial connection string (one
// that cannot be read opens the dialog empty); confirmed, it gives the full connection string,
// password included; cancelled, the initial string unchanged.
QString PromptConnectionString(QWidget *parent, const QString &initial);

class TConnectionDialog : public QDialog {
    Q_OBJECT
public:
    TConnectionDialog(QWidget *parent, const QString &initial);

    // The connection string of the settings as they stand in the dialog.
    QString Result() const;

    enum Provider { SqlServer = 0, SqliteFile = 1 };
    void SetProvider(Provider provider);
    QLineEdit *ServerEdit() const { return m_server; }
    QLineEdit *UserEdit() const { return m_user; }
    QLineEdit *PasswordEdit() const { return m_password; }
    QLineEdit *DatabaseEdit() const { return m_database; }
    QLineEdit *FileEdit() const { return m_file; }

    // Tries the connection as the dialog stands and tells the operator what happened.
    void TestConnection();

private:
    void Prefill(const QString &initial);
    void ChooseFile();

    QString m_initial;
    QComboBox *m_provider;
    QStackedWidget *m_pages;
    QLineEdit *m_server;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLineEdit *m_database;
    QLineEdit *m_file;
};

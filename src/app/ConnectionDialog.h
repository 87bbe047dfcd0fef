#pragma once
#include <QDialog>

#include <memory>

class QLineEdit;

namespace Ui {
class TConnectionDialog;
}

// Asks the operator for the venue database. Pre-filled from the initial connection string (one
// that cannot be read opens the dialog empty); confirmed, it gives the full connection string,
// password included; cancelled, the initial string unchanged.
QString PromptConnectionString(QWidget *parent, const QString &initial);

class TConnectionDialog : public QDialog {
    Q_OBJECT
public:
    TConnectionDialog(QWidget *parent, const QString &initial);
    ~TConnectionDialog() override;

    // The connection string of the settings as they stand in the dialog.
    QString Result() const;

    enum Provider { SqlServer = 0, SqliteFile = 1 };
    void SetProvider(Provider provider);
    QLineEdit *ServerEdit() const;
    QLineEdit *UserEdit() const;
    QLineEdit *PasswordEdit() const;
    QLineEdit *DatabaseEdit() const;
    QLineEdit *FileEdit() const;

    // Tries the connection as the dialog stands and tells the operator what happened.
    void TestConnection();

private:
    void Prefill(const QString &initial);
    void ChooseFile();

    std::unique_ptr<Ui::TConnectionDialog> ui;
    QString m_initial;
};

#pragma once
#include "data/ADOConnection.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TfrmMain;
}
class TDateTimePicker;
class QLineEdit;
class QPushButton;

// The main window: connect, pick the business date, generate the day's sales documents.
// Its handlers stay thin; the work lives in the core.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    void btnCloseClick();
    void btnConnectClick();
    void btnCreateClick();

    TADOConnection &acDavev() { return m_acDavev; }
    TDateTimePicker *dtDate() const;
    QPushButton *btnCreate() const;
    QLineEdit *edtAuditHint() const;

    // The connection string that the connect dialog offers first; the built-in one by default.
    void SetConnectionOffer(const QString &connectionString);

    // Centres the window on the screen it is on, as it is shown the first time.
    void ShowCentred();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ConnectBody();

    std::unique_ptr<Ui::TfrmMain> ui;
    TADOConnection m_acDavev;
    QString m_connectionOffer;
};

extern TfrmMain *frmMain;

#include "app/Mainfrm.h"

#include "app/ConnectionDialog.h"
#include "app/DateTimePicker.h"
#include "app/ExceptionDisplay.h"
#include "app/Skin.h"
#include "app/StartupChecks.h"
#include "app/WindowRunHost.h"
#include "base/Exception.h"
#include "data/MsgBox.h"
#include "datetime/FormatSettings.h"
#include "generate/GenerationRun.h"
#include "ui_Mainfrm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScreen>

TfrmMain *frmMain = nullptr;

namespace {

// Offered by the connect dialog at every connect, unless the program was started with another.
const QString kBuiltInConnectionString = QStringLiteral(
    "Provider=SQLOLEDB;Password=lkjhgfdsazxcv;Persist Security Info=True;User ID=sa;"
    "Initial Catalog=zysys;Data Source=.");

// The connection's initial value; every connect replaces it before anything is opened.
const QString kStoredConnectionString = QStringLiteral(
    "Provider=SQLOLEDB.1;Password=lkjhgfdsazxcv;Persist Security Info=True;User ID=sa;"
    "Initial Catalog=DaVev;Data Source=.");

// Clears the window's run state on every way out of a run, exceptions included.
class RunStateGuard {
public:
    explicit RunStateGuard(TfrmMain &window) : m_window(window) {}
    ~RunStateGuard()
    {
        m_window.btnCreate()->setEnabled(true);
        m_window.edtAuditHint()->clear();
    }

private:
    TfrmMain &m_window;
};

}

TfrmMain::TfrmMain(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::TfrmMain>()),
      m_connectionOffer(kBuiltInConnectionString)
{
    if (!frmMain)
        frmMain = this;
    ui->setupUi(this);
    setFixedSize(483, 230);

    InstallCjkFontSubstitutes();
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // The skin's rules name the four skinned controls; everything else keeps the platform's look.
    setStyleSheet(BlueSkinStyleSheet());

    m_acDavev.SetConnectionString(kStoredConnectionString);

    connect(ui->btnClose, &QPushButton::clicked, this, &TfrmMain::btnCloseClick);
    connect(ui->btnConnect, &QPushButton::clicked, this, &TfrmMain::btnConnectClick);
    connect(ui->btnCreate, &QPushButton::clicked, this, &TfrmMain::btnCreateClick);
    setFocusProxy(ui->dtDate);
}

TfrmMain::~TfrmMain()
{
    if (frmMain == this)
        frmMain = nullptr;
}

TDateTimePicker *TfrmMain::dtDate() const { return ui->dtDate; }
QPushButton *TfrmMain::btnCreate() const { return ui->btnCreate; }
QLineEdit *TfrmMain::edtAuditHint() const { return ui->edtAuditHint; }

void TfrmMain::SetConnectionOffer(const QString &connectionString)
{
    m_connectionOffer = connectionString;
}

void TfrmMain::ShowCentred()
{
    if (QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    activateWindow();
    ui->dtDate->setFocus(Qt::ActiveWindowFocusReason);
}

void TfrmMain::btnCloseClick()
{
    close();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // The window stays on screen until shutdown destroys it; closing only ends the message loop.
    event->ignore();
    QCoreApplication::quit();
}

void TfrmMain::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange) {
        // From the process locale, as at start-up: Qt's default locale may have been set apart
        // from it, and the formatter and the picker must not follow two sources.
        ReloadRegionalSettings();
        ui->dtDate->UpdateDisplayFormat();
    }
    QWidget::changeEvent(event);
}

void TfrmMain::btnConnectClick()
{
    ShowingExceptions([this] { ConnectBody(); });
}

void TfrmMain::ConnectBody()
{
    if (m_acDavev.Connected())
        m_acDavev.SetConnected(false);
    const QString connectionString = PromptConnectionString(this, m_connectionOffer);
    m_acDavev.SetConnectionString(connectionString);
    ui->btnCreate->setEnabled(true);
    try {
        m_acDavev.SetConnected(true);
    } catch (const EDriverMissing &) {
        // Not a failed attempt but a missing part of the installation: the display names the
        // package to install, which the fixed message would hide.
        throw;
    } catch (const std::exception &) {
        // The cause is deliberately not shown: the operator gets the one fixed message.
        MsgBox(QStringLiteral("连接数据库失败!"), 0);
    }
}

void TfrmMain::btnCreateClick()
{
    ShowingExceptions([this] {
        ui->btnCreate->setEnabled(false);
        RunStateGuard restore(*this);
        TWindowRunHost host(*ui->dtDate, *ui->edtAuditHint);
        RunGeneration(m_acDavev, host);
    });
}

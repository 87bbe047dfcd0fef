/*
 * Edits a connection string in a modal dialog that has a SQL Server page and a SQLite file page.
 * The provider combo box picks the page: its index drives the stacked widget. Prefill reads the
 * initial string into the fields. Result parses the same initial string again and lays the fields
 * over it, so keys the dialog does not show survive. The test button and the confirmed dialog both
 * build their string through Result, so the string that was tested is the one returned.
 */
#include "app/ConnectionDialog.h"

#include "data/ADOConnection.h"
#include "data/ConnectionString.h"
#include "base/Exception.h"
#include "data/MsgBox.h"

#include "ui_ConnectionDialog.h"

#include <QFileDialog>
#include <QPushButton>

namespace {

const QString kProvider = QStringLiteral("Provider");
const QString kDataSource = QStringLiteral("Data Source");
const QString kUser = QStringLiteral("User ID");
const QString kPassword = QStringLiteral("Password");
const QString kCatalog = QStringLiteral("Initial Catalog");

// Only the provider name decides this; any other value, or none, is treated as SQL Server.
bool IsSqlite(const QString &provider)
{
    return provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

}

QString PromptConnectionString(QWidget *parent, const QString &initial)
{
    TConnectionDialog dialog(parent, initial);
    // Cancelling returns the initial text as given, even one that could not be parsed.
    if (dialog.exec() != QDialog::Accepted)
        return initial;
    return dialog.Result();
}

TConnectionDialog::TConnectionDialog(QWidget *parent, const QString &initial)
    : QDialog(parent), ui(std::make_unique<Ui::TConnectionDialog>()), m_initial(initial)
{
    ui->setupUi(this);
    // A form stores only standard buttons, which come with the style's icons and words; these
    // two carry the dialog's own words and no icon.
    ui->buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ui->buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);

    // The combo's item order and the page order must match the Provider enum, since SetProvider
    // sets the index directly and this signal turns the page.
    connect(ui->provider, &QComboBox::currentIndexChanged, ui->pages, &QStackedWidget::setCurrentIndex);
    connect(ui->browse, &QPushButton::clicked, this, &TConnectionDialog::ChooseFile);
    connect(ui->test, &QPushButton::clicked, this, &TConnectionDialog::TestConnection);
    connect(ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Prefill runs after the connections so that a change of provider index also turns the stacked
    // page.
    Prefill(initial);
}

TConnectionDialog::~TConnectionDialog() = default;

QLineEdit *TConnectionDialog::ServerEdit() const { return ui->server; }
QLineEdit *TConnectionDialog::UserEdit() const { return ui->user; }
QLineEdit *TConnectionDialog::PasswordEdit() const { return ui->password; }
QLineEdit *TConnectionDialog::DatabaseEdit() const { return ui->database; }
QLineEdit *TConnectionDialog::FileEdit() const { return ui->file; }

void TConnectionDialog::SetProvider(Provider provider)
{
    ui->provider->setCurrentIndex(provider);
}

void TConnectionDialog::Prefill(const QString &initial)
{
    TConnectionString cs;
    try {
        cs = TConnectionString::Parse(initial);
    } catch (const Exception &) {
        return;  // a string it cannot read opens the dialog without values
    }
    if (IsSqlite(cs.Value(kProvider))) {
        SetProvider(SqliteFile);
        ui->file->setText(cs.Value(kDataSource));
        return;
    }
    SetProvider(SqlServer);
    ui->server->setText(cs.Value(kDataSource));
    ui->user->setText(cs.Value(kUser));
    ui->password->setText(cs.Value(kPassword));
    ui->database->setText(cs.Value(kCatalog));
}

QString TConnectionDialog::Result() const
{
    // Keys the dialog does not show (Persist Security Info, time-outs, ...) are kept from the
    // initial string as long as the provider stays the same.
    TConnectionString cs;
    try {
        // An unreadable initial string leaves cs empty, so the result is built from the fields
        // alone.
        cs = TConnectionString::Parse(m_initial);
    } catch (const Exception &) {
    }
    const bool wasSqlite = IsSqlite(cs.Value(kProvider));
    if (ui->provider->currentIndex() == SqliteFile) {
        // Switching from SQL Server to a file drops every kept key, so User ID, Password and the
        // rest do not carry over.
        if (!wasSqlite)
            cs = TConnectionString();
        cs.SetValue(kProvider, QStringLiteral("SQLite"));
        cs.SetValue(kDataSource, ui->file->text().trimmed());
        return cs.Compose();
    }
    // A string without a Provider key is rebuilt from scratch with SQLOLEDB.1; one that has a
    // provider keeps its other keys.
    if (wasSqlite || !cs.Contains(kProvider)) {
        cs = TConnectionString();
        cs.SetValue(kProvider, QStringLiteral("SQLOLEDB.1"));
    }
    // The password is stored exactly as typed, while the other fields are trimmed.
    cs.SetValue(kPassword, ui->password->text());
    cs.SetValue(kUser, ui->user->text().trimmed());
    cs.SetValue(kCatalog, ui->database->text().trimmed());
    cs.SetValue(kDataSource, ui->server->text().trimmed());
    return cs.Compose();
}

void TConnectionDialog::ChooseFile()
{
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("选择数据库文件"), ui->file->text(),
        QStringLiteral("SQLite 数据库 (*.db *.sqlite *.sqlite3);;所有文件 (*)"));
    if (!file.isEmpty())
        ui->file->setText(file);
}

void TConnectionDialog::TestConnection()
{
    QString outcome;
    try {
        // The probe lives only in this scope, apart from any connection held elsewhere.
        TADOConnection probe;
        probe.SetConnectionString(Result());
        probe.SetConnected(true);
        outcome = QStringLiteral("测试连接成功。");
    } catch (const EOleException &error) {
        // EOleException is caught before Exception so its code is shown, as eight zero-padded hex
        // digits: a code of 255 shows as 0x000000ff.
        outcome = QStringLiteral("测试连接失败：%1 (0x%2)")
                      .arg(error.Message())
                      .arg(error.ErrorCode(), 8, 16, QLatin1Char('0'));
    } catch (const Exception &error) {
        // Any other Exception shows its message without a code; other exception types are not
        // caught here.
        outcome = QStringLiteral("测试连接失败：%1").arg(error.Message());
    }
    MsgBox(outcome, 0);
}

#include "app/ConnectionDialog.h"

#include "data/ADOConnection.h"
#include "data/ConnectionString.h"
#include "base/Exception.h"
#include "data/MsgBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString kProvider = QStringLiteral("Provider");
const QString kDataSource = QStringLiteral("Data Source");
const QString kUser = QStringLiteral("User ID");
const QString kPassword = QStringLiteral("Password");
const QString kCatalog = QStringLiteral("Initial Catalog");

bool IsSqlite(const QString &provider)
{
    return provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

}

QString PromptConnectionString(QWidget *parent, const QString &initial)
{
    TConnectionDialog dialog(parent, initial);
    if (dialog.exec() != QDialog::Accepted)
        return initial;
    return dialog.Result();
}

TConnectionDialog::TConnectionDialog(QWidget *parent, const QString &initial)
    : QDialog(parent), m_initial(initial)
{
    setWindowTitle(QStringLiteral("数据库连接属性"));
    setAutoFillBackground(true);
    setModal(true);

    m_provider = new QComboBox(this);
    m_provider->addItem(QStringLiteral("SQL Server"));
    m_provider->addItem(QStringLiteral("SQLite 数据库文件"));

    auto *serverPage = new QWidget(this);
    auto *serverForm = new QFormLayout(serverPage);
    m_server = new QLineEdit(serverPage);
    m_server->setPlaceholderText(QStringLiteral("服务器名，如 . 或 主机\\实例 或 主机,端口"));
    m_user = new QLineEdit(serverPage);
    m_password = new QLineEdit(serverPage);
    m_password->setEchoMode(QLineEdit::Password);
    m_database = new QLineEdit(serverPage);
    serverForm->addRow(QStringLiteral("服务器:"), m_server);
    serverForm->addRow(QStringLiteral("用户名:"), m_user);
    serverForm->addRow(QStringLiteral("密码:"), m_password);
    serverForm->addRow(QStringLiteral("数据库:"), m_database);

    auto *filePage = new QWidget(this);
    auto *fileForm = new QFormLayout(filePage);
    auto *fileRow = new QHBoxLayout;
    m_file = new QLineEdit(filePage);
    auto *browse = new QPushButton(QStringLiteral("浏览..."), filePage);
    fileRow->addWidget(m_file);
    fileRow->addWidget(browse);
    fileForm->addRow(QStringLiteral("数据库文件:"), fileRow);

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(serverPage);
    m_pages->addWidget(filePage);

    auto *test = new QPushButton(QStringLiteral("测试连接"), this);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);

    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("数据提供程序:"), m_provider);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(test);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pages);
    layout->addLayout(bottom);
    setMinimumWidth(420);

    connect(m_provider, &QComboBox::currentIndexChanged, m_pages, &QStackedWidget::setCurrentIndex);
    connect(browse, &QPushButton::clicked, this, &TConnectionDialog::ChooseFile);
    connect(test, &QPushButton::clicked, this, &TConnectionDialog::TestConnection);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    Prefill(initial);
}

void TConnectionDialog::SetProvider(Provider provider)
{
    m_provider->setCurrentIndex(provider);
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
        m_file->setText(cs.Value(kDataSource));
        return;
    }
    SetProvider(SqlServer);
    m_server->setText(cs.Value(kDataSource));
    m_user->setText(cs.Value(kUser));
    m_password->setText(cs.Value(kPassword));
    m_database->setText(cs.Value(kCatalog));
}

QString TConnectionDialog::Result() const
{
    // Keys the dialog does not show (Persist Security Info, time-outs, ...) are kept from the
    // initial string as long as the provider stays the same.
    TConnectionString cs;
    try {
        cs = TConnectionString::Parse(m_initial);
    } catch (const Exception &) {
    }
    const bool wasSqlite = IsSqlite(cs.Value(kProvider));
    if (m_provider->currentIndex() == SqliteFile) {
        if (!wasSqlite)
            cs = TConnectionString();
        cs.SetValue(kProvider, QStringLiteral("SQLite"));
        cs.SetValue(kDataSource, m_file->text().trimmed());
        return cs.Compose();
    }
    if (wasSqlite || !cs.Contains(kProvider)) {
        cs = TConnectionString();
        cs.SetValue(kProvider, QStringLiteral("SQLOLEDB.1"));
    }
    cs.SetValue(kPassword, m_password->text());
    cs.SetValue(kUser, m_user->text().trimmed());
    cs.SetValue(kCatalog, m_database->text().trimmed());
    cs.SetValue(kDataSource, m_server->text().trimmed());
    return cs.Compose();
}

void TConnectionDialog::ChooseFile()
{
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("选择数据库文件"), m_file->text(),
        QStringLiteral("SQLite 数据库 (*.db *.sqlite *.sqlite3);;所有文件 (*)"));
    if (!file.isEmpty())
        m_file->setText(file);
}

void TConnectionDialog::TestConnection()
{
    QString outcome;
    try {
        TADOConnection probe;
        probe.SetConnectionString(Result());
        probe.SetConnected(true);
        outcome = QStringLiteral("测试连接成功。");
    } catch (const EOleException &error) {
        outcome = QStringLiteral("测试连接失败：%1 (0x%2)")
                      .arg(error.Message())
                      .arg(error.ErrorCode(), 8, 16, QLatin1Char('0'));
    } catch (const Exception &error) {
        outcome = QStringLiteral("测试连接失败：%1").arg(error.Message());
    }
    MsgBox(outcome, 0);
}

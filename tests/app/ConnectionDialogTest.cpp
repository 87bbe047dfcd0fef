#include "app/ConnectionDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace {

const QString kBuiltIn = QStringLiteral(
    "Provider=SQLOLEDB;Password=lkjhgfdsazxcv;Persist Security Info=True;User ID=sa;Initial Catalog=zysys;Data Source=.");

// The label that a form row shows beside a field.
QString RowLabel(QWidget *field)
{
    for (auto *form : field->window()->findChildren<QFormLayout *>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem *fieldItem = form->itemAt(row, QFormLayout::FieldRole);
            const bool holds = fieldItem
                && (fieldItem->widget() == field || (fieldItem->layout() && fieldItem->layout()->indexOf(field) >= 0));
            if (!holds)
                continue;
            auto *label = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget());
            return label ? label->text() : QString();
        }
    }
    return QStringLiteral("<no row>");
}

TEST(ConnectionDialogTest, TheFormShowsItsFieldsWithTheirWords)
{
    TConnectionDialog dialog(nullptr, kBuiltIn);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("数据库连接属性"));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.minimumWidth(), 420);

    auto *provider = dialog.findChild<QComboBox *>();
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(RowLabel(provider), QStringLiteral("数据提供程序:"));
    ASSERT_EQ(provider->count(), 2);
    EXPECT_EQ(provider->itemText(0), QStringLiteral("SQL Server"));
    EXPECT_EQ(provider->itemText(1), QStringLiteral("SQLite 数据库文件"));

    const struct {
        QLineEdit *field;
        const char *label;
        const char *value;
    } rows[] = {
        {dialog.ServerEdit(), "服务器:", "."},
        {dialog.UserEdit(), "用户名:", "sa"},
        {dialog.PasswordEdit(), "密码:", "lkjhgfdsazxcv"},
        {dialog.DatabaseEdit(), "数据库:", "zysys"},
        {dialog.FileEdit(), "数据库文件:", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(RowLabel(row.field), QString::fromUtf8(row.label));
        EXPECT_EQ(row.field->text(), QString::fromUtf8(row.value));
    }
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.ServerEdit()->placeholderText(), QStringLiteral("服务器名，如 . 或 主机\\实例 或 主机,端口"));

    // The provider chooses the page.
    auto *pages = dialog.findChild<QStackedWidget *>();
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->currentWidget()->isAncestorOf(dialog.ServerEdit()));
    dialog.SetProvider(TConnectionDialog::SqliteFile);
    EXPECT_TRUE(pages->currentWidget()->isAncestorOf(dialog.FileEdit()));

    QStringList buttons;
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        buttons << button->text();
        EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
    }
    buttons.sort();
    QStringList expected{QStringLiteral("浏览..."), QStringLiteral("测试连接"), QStringLiteral("确定"), QStringLiteral("取消")};
    expected.sort();
    EXPECT_EQ(buttons, expected);
}

TEST(ConnectionDialogTest, TheButtonBoxConfirmsAndCancels)
{
    TConnectionDialog dialog(nullptr, kBuiltIn);
    auto *box = dialog.findChild<QDialogButtonBox *>();
    ASSERT_NE(box, nullptr);
    for (QAbstractButton *button : box->buttons()) {
        const bool confirms = box->buttonRole(button) == QDialogButtonBox::AcceptRole;
        EXPECT_EQ(button->text(), confirms ? QStringLiteral("确定") : QStringLiteral("取消"));
        dialog.setResult(-1);
        button->click();
        EXPECT_EQ(dialog.result(), confirms ? QDialog::Accepted : QDialog::Rejected);
    }
    EXPECT_EQ(box->buttons().size(), 2);
}

}

/*
 * Tests build a TConnectionDialog from a fixed SQL Server connection string and check several
 * things: the form rows and provider pages, how the button box sets the dialog result, and that
 * PromptConnectionString hands back the offered string when it is confirmed unchanged. They also
 * check that the test button reports through a recording presenter while the dialog stays open.
 * RowLabel finds a field's label by scanning every form layout in the field's window. The prompt
 * test queues its answer on a zero timer before calling, because the call blocks in the dialog's
 * modal loop until the dialog closes.
 */
#include "app/ConnectionDialog.h"
#include "support/RecordingPresenter.h"
#include "support/VenueDb.h"

#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The string every dialog here starts from. The form test expects its Data Source, User ID,
// password and Initial Catalog values in the matching fields. The prompt test expects it back
// whole, including keys the form never shows.
const QString kBuiltIn = QStringLiteral(
    "Provider=SQLOLEDB;Password=lkjhgfdsazxcv;Persist Security Info=True;User ID=sa;Initial Catalog=zysys;Data Source=.");

// The label that a form row shows beside a field.
QString RowLabel(QWidget *field)
{
    for (auto *form : field->window()->findChildren<QFormLayout *>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem *fieldItem = form->itemAt(row, QFormLayout::FieldRole);
            // A field belongs to a row when it is the row's own widget or sits inside a layout
            // placed in the row's field cell, such as a field laid out beside another widget.
            const bool holds = fieldItem
                && (fieldItem->widget() == field || (fieldItem->layout() && fieldItem->layout()->indexOf(field) >= 0));
            if (!holds)
                continue;
            // A row whose label is not a QLabel yields an empty string, while a field found in no
            // form yields the "<no row>" marker, so a failed expectation tells the two cases
            // apart.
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

    // findChild returns the first combo box, so this expects the dialog to hold only the provider
    // box.
    auto *provider = dialog.findChild<QComboBox *>();
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(RowLabel(provider), QStringLiteral("数据提供程序:"));
    ASSERT_EQ(provider->count(), 2);
    EXPECT_EQ(provider->itemText(0), QStringLiteral("SQL Server"));
    EXPECT_EQ(provider->itemText(1), QStringLiteral("SQLite 数据库文件"));

    // Each line edit with its expected row label and the value read from the built-in string; the
    // file field starts empty because that string names SQL Server.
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
    // A SQL Server string opens on the page holding the server field, and choosing SqliteFile must
    // bring the file field's page to the front.
    EXPECT_TRUE(pages->currentWidget()->isAncestorOf(dialog.ServerEdit()));
    dialog.SetProvider(TConnectionDialog::SqliteFile);
    EXPECT_TRUE(pages->currentWidget()->isAncestorOf(dialog.FileEdit()));

    // The button box's buttons are QPushButtons too, so they are collected here along with browse
    // and test; both lists are sorted so layout order does not matter.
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
        // Resetting to -1 before each click makes sure the result checked comes from this button
        // and not from the previous one.
        dialog.setResult(-1);
        button->click();
        EXPECT_EQ(dialog.result(), confirms ? QDialog::Accepted : QDialog::Rejected);
    }
    EXPECT_EQ(box->buttons().size(), 2);
}

// Confirmed without a change, the dialog gives back exactly the string it was offered: the
// built-in one whole, its password and the keys the dialog does not show included.
TEST(ConnectionDialogTest, ConfirmedUnchangedGivesBackTheBuiltInStringWhole)
{
    bool confirmed = false;
    // The zero timer fires inside the modal loop that PromptConnectionString runs. It looks among
    // top-level widgets for the visible dialog and clicks its accept-role button.
    QTimer::singleShot(0, [&confirmed] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<TConnectionDialog *>(widget);
            auto *box = dialog && dialog->isVisible() ? dialog->findChild<QDialogButtonBox *>() : nullptr;
            if (!box)
                continue;
            for (QAbstractButton *button : box->buttons()) {
                if (box->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                    button->click();
                    confirmed = true;
                    return;
                }
            }
            // A visible dialog with no accept button is rejected, so the prompt returns instead of
            // blocking the test.
            dialog->reject();
        }
    });
    EXPECT_EQ(PromptConnectionString(nullptr, kBuiltIn), kBuiltIn);
    EXPECT_TRUE(confirmed);
}

// The test button runs from a click signal: whatever it meets is shown there, the dialog stays.
TEST(ConnectionDialogTest, TheTestButtonShowsItsOutcomeAndTheDialogStaysOpen)
{
    TVenueDb venue;
    // A path under directories that do not exist, so the SQLite file cannot be created and the
    // test must fail.
    const QString missingDir = venue.DirPath() + QStringLiteral("/no/such/dir/venue.db");
    const struct {
        const char *name;
        QString file;
        QString text;       // the start of the text shown
        QString caption;
        int style;
    } cases[] = {
        {"a venue file", venue.Path(), QStringLiteral("测试连接成功。"), QStringLiteral("系统提示"),
         MessageStyle::IconInformation},
        {"a file that cannot be made", missingDir, QStringLiteral("测试连接失败："), QCoreApplication::applicationName(),
         MessageStyle::IconError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty connection string; the case then sets the provider and file itself.
        TConnectionDialog dialog(nullptr, QString());
        dialog.show();
        dialog.SetProvider(TConnectionDialog::SqliteFile);
        dialog.FileEdit()->setText(c.file);
        TRecordingPresenter boxes;
        auto *test = dialog.findChild<QPushButton *>(QStringLiteral("test"));
        ASSERT_NE(test, nullptr);
        test->click();
        // Exactly one box per click, captured by the presenter created just before the click.
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_TRUE(boxes.Messages()[0].text.startsWith(c.text)) << boxes.Messages()[0].text.toStdString();
        EXPECT_EQ(boxes.Messages()[0].caption, c.caption);
        // The mask keeps only the bits that carry the icon, so the button flags in the style do
        // not affect the comparison.
        EXPECT_EQ(boxes.Messages()[0].style & 0xF0, c.style);
        // The dialog must still be shown after the box, so the outcome was reported without
        // closing it.
        EXPECT_TRUE(dialog.isVisible());
    }
}

}

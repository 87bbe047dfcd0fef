/*
 * Tests the presenter that shows a modal QMessageBox for a numeric style and returns which button
 * was pressed. Each case arms Press on a zero-delay timer before calling Show, so the press runs
 * inside the box's own event loop once the box is the active modal widget, and reports back the
 * icon and button texts the box offered. A second test checks that the box's parent is the owner
 * given to the presenter, whichever window is active.
 */
#include "app/MessageBoxPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Presses the button labelled `label` on the next box once it is up; records what it offered.
void Press(const QString &label, QString *icon, QStringList *labels)
{
    // Must be armed before Show, because Show blocks until a button is clicked; the pointers it
    // writes through must outlive the box.
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A failing ASSERT here returns from the lambda only, not from the test.
        ASSERT_NE(box, nullptr);
        *icon = QString::number(int(box->icon()));
        QAbstractButton *pressed = nullptr;
        for (QAbstractButton *b : box->buttons()) {
            labels->append(b->text());
            if (b->text() == label)
                pressed = b;
        }
        ASSERT_NE(pressed, nullptr);
        pressed->click();
    });
}

TEST(MessageBoxPresenterTest, StyleBitsChooseTheButtonsAndTheResult)
{
    const struct {
        int style;
        const char *press;
        int result;
        QMessageBox::Icon icon;
        int buttons;
    } cases[] = {
        {64, "确定", DialogResult::Ok, QMessageBox::Information, 1},
        {36, "是(&Y)", DialogResult::Yes, QMessageBox::Question, 2},
        {36, "否(&N)", DialogResult::No, QMessageBox::Question, 2},
        {48, "确定", DialogResult::Ok, QMessageBox::Warning, 1},
        {16 | 1, "取消", DialogResult::Cancel, QMessageBox::Critical, 2},
        {2, "重试(&R)", DialogResult::Retry, QMessageBox::NoIcon, 3},
        {3, "取消", DialogResult::Cancel, QMessageBox::NoIcon, 3},
        {5, "重试(&R)", DialogResult::Retry, QMessageBox::NoIcon, 2},
    };
    TMessageBoxPresenter presenter;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style);
        QString icon;
        QStringList labels;
        Press(QString::fromUtf8(c.press), &icon, &labels);
        EXPECT_EQ(presenter.Show(QStringLiteral("文本"), QStringLiteral("系统提示"), c.style), c.result);
        EXPECT_EQ(icon, QString::number(int(c.icon)));
        EXPECT_EQ(labels.size(), c.buttons);
    }
}

TEST(MessageBoxPresenterTest, TheMainWindowOwnsEveryBoxWhicheverWindowIsActive)
{
    QWidget mainWindow;
    mainWindow.show();
    QWidget other;
    other.show();

    TMessageBoxPresenter presenter;
    // Before the window exists (a start-up failure) a box has no owner.
    const struct {
        const char *name;
        QWidget *owner;
        QWidget *active;
    } cases[] = {
        {"no owner yet", nullptr, nullptr},
        {"another window active", &mainWindow, &other},
        {"no window active", &mainWindow, nullptr},
        {"the main window active", &mainWindow, &mainWindow},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The owner given to the presenter, not the active window, must become the box's parent in
        // every case.
        presenter.SetOwner(c.owner);
        QApplication::setActiveWindow(c.active);
        // Any widget but the expected owner, so a box that never showed leaves a mismatch rather
        // than a chance pass.
        QWidget *parent = &other;  // anything but the expected owner
        QTimer::singleShot(0, [&parent] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            parent = box->parentWidget();
            box->accept();
        });
        presenter.Show(QStringLiteral("文本"), QStringLiteral("系统提示"), 64);
        EXPECT_EQ(parent, c.owner);
    }
}

}

#include "app/Mainfrm.h"
#include "app/ConnectionDialog.h"
#include "app/DateTimePicker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFontMetrics>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <gtest/gtest.h>

namespace {

QImage Picture(QWidget &widget)
{
    widget.ensurePolished();
    return widget.grab().toImage();
}

// The window's buttons have the fixed size of the form; their texts must not be cut.
TEST(SkinTest, EveryButtonTextFitsInsideItsBorderAndPadding)
{
    TfrmMain window;
    window.show();
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        SCOPED_TRACE(button->objectName().toStdString());
        button->ensurePolished();
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QFontMetrics metrics(button->font());
        EXPECT_EQ(button->size(), QSize(89, 25));
        EXPECT_LE(metrics.horizontalAdvance(button->text()), contents.width()) << button->text().toStdString();
        EXPECT_LE(metrics.height(), contents.height());
    }
}

// The skin is for the three buttons and the status text box. Anything else under the window
// draws exactly as the same widget outside it.
TEST(SkinTest, ReachesTheButtonsAndTheStatusBoxOnly)
{
    TfrmMain window;
    window.show();
    QApplication::processEvents();

    // The same widgets under a top-level with the window's font and a style sheet that names
    // nothing, so that fonts reach them by the same way and only the skin's rules differ.
    QWidget plain;
    plain.setFont(window.font());
    plain.setStyleSheet(QStringLiteral("#nothing { color: red; }"));
    plain.show();

    QPushButton plainButton(window.btnCreate()->text(), &plain);
    plainButton.setEnabled(false);
    plainButton.resize(window.btnCreate()->size());
    EXPECT_NE(Picture(*window.btnCreate()), Picture(plainButton)) << "the skin reaches the generate button";

    TDateTimePicker plainPicker(&plain);
    plainPicker.setFont(window.font());
    plainPicker.resize(window.dtDate()->size());
    plainPicker.show();
    // Compared as they stand without the focus, which draws a frame of its own.
    QApplication::setActiveWindow(&window);
    plainPicker.clearFocus();
    window.dtDate()->clearFocus();
    EXPECT_EQ(Picture(*window.dtDate()), Picture(plainPicker)) << "the picker's field";

    QCalendarWidget *calendar = window.dtDate()->calendarWidget();
    QCalendarWidget *plainCalendar = plainPicker.calendarWidget();
    calendar->setFixedSize(240, 170);
    plainCalendar->setFixedSize(240, 170);
    EXPECT_EQ(Picture(*calendar), Picture(*plainCalendar)) << "the picker's calendar";

    TConnectionDialog owned(&window, QString());
    TConnectionDialog unowned(&plain, QString());
    unowned.resize(owned.size());
    EXPECT_EQ(Picture(owned), Picture(unowned)) << "the connection dialog";

    QMessageBox ownedBox(QMessageBox::Information, QStringLiteral("系统提示"), QStringLiteral("数据生成完成！"),
                         QMessageBox::Ok, &window);
    QMessageBox unownedBox(QMessageBox::Information, QStringLiteral("系统提示"), QStringLiteral("数据生成完成！"),
                           QMessageBox::Ok, &plain);
    ownedBox.adjustSize();
    unownedBox.resize(ownedBox.size());
    EXPECT_EQ(Picture(ownedBox), Picture(unownedBox)) << "a message box";
}

}

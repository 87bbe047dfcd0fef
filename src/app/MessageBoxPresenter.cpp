#include "app/MessageBoxPresenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

QMessageBox::Icon IconOf(int style)
{
    switch (style & 0xF0) {
    case MessageStyle::IconError: return QMessageBox::Critical;
    case MessageStyle::IconQuestion: return QMessageBox::Question;
    case MessageStyle::IconWarning: return QMessageBox::Warning;
    case MessageStyle::IconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

}

int TMessageBoxPresenter::Show(const QString &text, const QString &caption, int style)
{
    QPointer<QWidget> active = QApplication::activeWindow();
    QMessageBox box(IconOf(style), caption, text, QMessageBox::NoButton, active);
    box.setWindowModality(Qt::ApplicationModal);
    const bool yesNo = (style & 0x0F) == MessageStyle::YesNo;
    if (yesNo) {
        box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
    } else {
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    }
    box.exec();
    int result = DialogResult::Ok;
    if (yesNo)
        result = box.buttonRole(box.clickedButton()) == QMessageBox::YesRole ? DialogResult::Yes
                                                                             : DialogResult::No;
    if (active) {
        active->activateWindow();
    }
    return result;
}

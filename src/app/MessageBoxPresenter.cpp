/*
 * Turns a message style into an application-modal QMessageBox and returns the DialogResult of the
 * button pressed. Bits 0xF0 of the style pick the icon through IconOf, and bits 0x0F pick one of
 * six button sets. The box is parented to the window given to SetOwner, and the window that was
 * active before it gets activation back afterwards.
 */
#include "app/MessageBoxPresenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <vector>

namespace {

// Only bits 0xF0 of the style count here; a value that matches none of the four icon constants
// shows no icon.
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
    // The button sets of the style's low bits, each button with the result it gives.
    struct Choice {
        const char *label;
        QMessageBox::ButtonRole role;
        int result;
    };
    // Entry i of this table is the button set for low bits i. Each set's last button is the result
    // of closing the box without pressing a button.
    static const std::vector<Choice> sets[] = {
        {{"确定", QMessageBox::AcceptRole, DialogResult::Ok}},
        {{"确定", QMessageBox::AcceptRole, DialogResult::Ok}, {"取消", QMessageBox::RejectRole, DialogResult::Cancel}},
        {{"中止(&A)", QMessageBox::RejectRole, DialogResult::Abort},
         {"重试(&R)", QMessageBox::AcceptRole, DialogResult::Retry},
         {"忽略(&I)", QMessageBox::AcceptRole, DialogResult::Ignore}},
        {{"是(&Y)", QMessageBox::YesRole, DialogResult::Yes},
         {"否(&N)", QMessageBox::NoRole, DialogResult::No},
         {"取消", QMessageBox::RejectRole, DialogResult::Cancel}},
        {{"是(&Y)", QMessageBox::YesRole, DialogResult::Yes}, {"否(&N)", QMessageBox::NoRole, DialogResult::No}},
        {{"重试(&R)", QMessageBox::AcceptRole, DialogResult::Retry},
         {"取消", QMessageBox::RejectRole, DialogResult::Cancel}},
    };
    const int set = style & 0x0F;
    // A set number past the table, for example 9, falls back to set 0, which has a single OK
    // button.
    const std::vector<Choice> &choices = sets[set < int(std::size(sets)) ? set : 0];

    // QPointer turns null if that window is destroyed while the box is up, so the reactivation
    // below then skips it.
    QPointer<QWidget> active = QApplication::activeWindow();
    QMessageBox box(IconOf(style), caption, text, QMessageBox::NoButton, m_owner.data());
    box.setWindowModality(Qt::ApplicationModal);
    std::vector<QAbstractButton *> buttons;
    for (const Choice &choice : choices)
        buttons.push_back(box.addButton(QString::fromUtf8(choice.label), choice.role));
    box.exec();
    int result = choices.back().result;  // closed without a button: the last, cancelling one
    // Buttons were pushed in the same order as the choices, so index i pairs them. For example, in
    // set 3, pressing 否 (the second button) gives DialogResult::No.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            result = choices[i].result;
    if (active)
        active->activateWindow();
    return result;
}

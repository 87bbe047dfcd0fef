#pragma once
#include "data/MsgBox.h"

#include <QPointer>
#include <QWidget>

// Shows the program's message boxes as application-modal Qt boxes owned by the main window:
// every window of the program is blocked while one is up, the box stands over the main window
// whichever window was active, and the active window gets the focus back when it closes.
class TMessageBoxPresenter : public IMessagePresenter {
public:
    // The window that owns every box from now on. Before it exists (a start-up failure) a box
    // has no owner.
    void SetOwner(QWidget *owner) { m_owner = owner; }

    int Show(const QString &text, const QString &caption, int style) override;

private:
    QPointer<QWidget> m_owner;
};

#pragma once
#include "data/MsgBox.h"

// Shows the program's message boxes as application-modal Qt boxes: every window of the program
// is blocked while one is up, and the active window gets the focus back when it closes.
class TMessageBoxPresenter : public IMessagePresenter {
public:
    int Show(const QString &text, const QString &caption, int style) override;
};

#include "app/WindowRunHost.h"

#include "app/DateTimePicker.h"
#include "data/MsgBox.h"

#include <QLineEdit>

TDateTime TWindowRunHost::BusinessDate() const
{
    return m_picker.DateTime();
}

void TWindowRunHost::ShowMessage(const QString &text)
{
    MsgBox(text, 0);
}

void TWindowRunHost::SetStatusText(const QString &text)
{
    m_status.setText(text);
    // The run holds the window's thread; let the operator see the status before it goes on.
    m_status.repaint();
}

#pragma once
#include "generate/RunHost.h"

class TDateTimePicker;
class QLineEdit;

// The window's side of a generation run: the picker's date, the message box, the status text.
class TWindowRunHost : public IRunHost {
public:
    TWindowRunHost(const TDateTimePicker &picker, QLineEdit &status) : m_picker(picker), m_status(status) {}

    TDateTime BusinessDate() const override;
    void ShowMessage(const QString &text) override;
    void SetStatusText(const QString &text) override;

private:
    const TDateTimePicker &m_picker;
    QLineEdit &m_status;
};

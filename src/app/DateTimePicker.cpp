#include "app/DateTimePicker.h"

#include "generate/BusinessDate.h"

#include <QKeyEvent>
#include <QLocale>

TDateTimePicker::TDateTimePicker(QWidget *parent) : QDateEdit(parent), m_value(InitialBusinessDate())
{
    setCalendarPopup(true);
    // The picker has no lowest or highest date of its own beyond the calendar's years.
    setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    UpdateDisplayFormat();
    connect(this, &QDateEdit::dateChanged, this, &TDateTimePicker::OnDatePicked);
    SetDateTime(m_value);
}

void TDateTimePicker::SetDateTime(TDateTime value)
{
    m_value = value;
    const DateTimeFields fields = DecodeDateTime(value);
    m_settingValue = true;
    setDate(QDate(fields.year, fields.month, fields.day));
    m_settingValue = false;
}

void TDateTimePicker::UpdateDisplayFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A two-digit year makes a business date ambiguous on screen; show the year whole.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    setDisplayFormat(format);
}

void TDateTimePicker::OnDatePicked(const QDate &date)
{
    if (m_settingValue || !date.isValid())
        return;
    m_value = PickDay(m_value, date.year(), date.month(), date.day());
}

bool TDateTimePicker::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

void TDateTimePicker::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    QDateEdit::keyPressEvent(event);
}

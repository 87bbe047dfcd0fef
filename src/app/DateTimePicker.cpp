#include "app/DateTimePicker.h"

#include "datetime/FormatSettings.h"
#include "generate/BusinessDate.h"

#include <QKeyEvent>
#include <QSignalBlocker>

#include <algorithm>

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
    // The value set is kept exactly; it is not the operator's pick, so the day is shown without
    // going through OnDatePicked.
    const QSignalBlocker quiet(this);
    setDate(QDate(fields.year, fields.month, fields.day));
}

void TDateTimePicker::UpdateDisplayFormat()
{
    setDisplayFormat(PickerDisplayFormat(*FormatSettings()));
}

QString PickerDisplayFormat(const TFormatSettings &settings)
{
    // The regional short date pattern in Qt's letters. Time elements are left out (the picker
    // edits a day), and a two-digit year is shown whole, since it makes a business date ambiguous.
    const QString pattern = QString::fromUtf8(settings.shortDateFormat);
    QString format;
    QString literal;
    auto flushLiteral = [&] {
        if (!literal.isEmpty())
            format += QLatin1Char('\'') + literal + QLatin1Char('\'');
        literal.clear();
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c)
            ++run;
        if (c == u'y' || c == u'm' || c == u'd') {
            flushLiteral();
            if (c == u'y')
                format += QLatin1String("yyyy");
            else
                format += QString(int(std::min<qsizetype>(run, 4)), c == u'm' ? QLatin1Char('M') : QLatin1Char('d'));
            i += run;
        } else if (c == u'/') {
            if (settings.dateSeparator)
                literal += QLatin1Char(settings.dateSeparator);
            ++i;
        } else if (c == u'\'' || c == u'"') {
            const qsizetype close = pattern.indexOf(pattern[i], i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            literal += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c.isLetter()) {
            i += run;  // time and era elements have no place in a day picker
        } else {
            literal += pattern[i];
            ++i;
        }
    }
    flushLiteral();
    return format.trimmed().isEmpty() ? QStringLiteral("yyyy/M/d") : format;
}

void TDateTimePicker::OnDatePicked(const QDate &date)
{
    if (!date.isValid())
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

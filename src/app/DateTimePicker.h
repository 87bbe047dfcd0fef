#pragma once
#include "datetime/DateTime.h"

#include <QDateEdit>

struct TFormatSettings;

// Qt's display format for the picker from the regional short date pattern.
QString PickerDisplayFormat(const TFormatSettings &settings);

// The business-date picker. It shows a day with a drop-down calendar but holds a full date-time
// value: picking a day replaces the whole days and keeps the time of day it holds, so every
// business date carries the same stored time of day.
class TDateTimePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit TDateTimePicker(QWidget *parent = nullptr);

    TDateTime DateTime() const { return m_value; }
    void SetDateTime(TDateTime value);

    // Follows the regional settings' short date pattern for what it shows.
    void UpdateDisplayFormat();

protected:
    // Tab leaves the picker, as it does for every other control, instead of walking its sections.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void OnDatePicked(const QDate &date);

    TDateTime m_value;
};

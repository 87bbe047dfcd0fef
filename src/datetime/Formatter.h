#pragma once
// The date-time formatter: renders a value by a pattern of letters, with the names, patterns
// and separators of the regional settings. Output is in the system 8-bit code page (UTF-8),
// at most 256 bytes, never splitting a character; an empty pattern formats as "c".
// A value that DecodeDateTime rejects raises its EConvertError.
#include "datetime/DateTime.h"
#include "datetime/FormatSettings.h"

#include <QByteArray>
#include <QString>

constexpr int MaxFormattedLength = 256;

QByteArray FormatDateTime(const QByteArray &pattern, TDateTime value, const TFormatSettings &settings);
// With the regional settings in force.
QByteArray FormatDateTime(const QByteArray &pattern, TDateTime value);
QString FormatDateTimeText(const QString &pattern, TDateTime value);

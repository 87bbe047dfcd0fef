#pragma once
// The conversions behind field reads and assignments. Reads follow the data-set rules the
// generation relies on: NULL reads as 0 or empty text, a fraction read as an integer rounds to
// nearest with halves to even, text read as a number must be one.
#include <QString>
#include <QDateTime>
#include <QVariant>
#include <cstdint>

// What a column holds, from its declared type.
enum class ColumnKind { Integer, Real, Text, DateTime, Other };

// Classifies a declared type of either backend: "INTEGER", "int", "NUMERIC(18,4)", "nvarchar",
// "DATETIME" and so on. Unknown or empty types give Other, whose values pass unchanged.
ColumnKind ClassifyDeclaredType(const QString &declaredType);

// Rounds to the nearest whole number, a half going to the even neighbour (2.5 -> 2, -3.5 -> -4).
double RoundHalfEven(double value);

// Decimal text of an integer: optional blanks, an optional sign, digits, optional blanks.
// Throws EConvertError "'<text>' is not a valid integer value" for anything else or when the
// number does not fit in 64 bits.
int64_t ParseIntegerText(const QString &text);
// The same, limited to the range of a 32-bit signed integer.
int32_t ParseInteger32Text(const QString &text);
// A decimal number with '.' as separator and an optional exponent, blanks allowed around it.
double ParseFloatText(const QString &text);

int64_t VariantToLargeInt(const QVariant &value);
int32_t VariantToInteger(const QVariant &value);
// NULL and empty values give empty text, never a null QString, so that the text written back is
// text and not NULL.
QString VariantToString(const QVariant &value);
// The shortest text that reads back as the same double, without an exponent for ordinary values.
QString FloatToText(double value);
// A date-time as text, yyyy-MM-dd HH:mm:ss.zzz: the form SQLite venues store.
QString DateTimeToText(const QDateTime &value);

// The value as the column stores it: an integer column takes integers (text must be an integer
// text, a fraction rounds as on reading), a real column doubles, a text column text, a date-time
// column a date-time (a date at its midnight; text stays text). NULL stays NULL. Throws
// EConvertError when the value does not fit the column.
QVariant ConvertForColumn(const QVariant &value, ColumnKind kind);

/*
 * Turns one QVariant into what a statement marker is bound with: the value's bytes in an ODBC C
 * type, the SQL type it is declared as, and a column size and digit count. OdbcParameterFor picks
 * a maker by the variant's meta type. Each maker copies the value into a QByteArray that the
 * result owns, and declares a size that is the same for every value of its kind up to the
 * long-value limits.
 */
#include "data/sqlserver/OdbcParameter.h"

#include <QDateTime>
#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <type_traits>

static_assert(std::is_same_v<SQLULEN, std::uint64_t>, "column sizes are kept as 64-bit unsigned numbers");

namespace {

// Text of more than this many UTF-16 units goes as nvarchar(max) rather than nvarchar(n).
constexpr qsizetype LongTextUnits = 4000;
constexpr qsizetype LongBinaryBytes = 8000;

template <typename T>
QByteArray BytesOf(const T &value)
{
    // Copies the object's bytes in native layout, which is what the matching ODBC C type reads; it
    // is used only on plain scalars and ODBC structs.
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

OdbcParameter Bit(bool value)
{
    // SQL_C_BIT reads a single unsigned char holding 0 or 1, so the bool is not copied as it
    // stands.
    const unsigned char bit = value ? 1 : 0;
    return {false, BytesOf(bit), SQL_C_BIT, SQL_BIT, 1, 0};
}

OdbcParameter BigInt(qlonglong value)
{
    const SQLBIGINT number = value;
    // 19 is the digit count of the largest bigint, 9223372036854775807, which is the column size
    // ODBC gives bigint.
    return {false, BytesOf(number), SQL_C_SBIGINT, SQL_BIGINT, 19, 0};
}

OdbcParameter Double(double value)
{
    return {false, BytesOf(value), SQL_C_DOUBLE, SQL_DOUBLE, 15, 0};
}

// The fields are taken as the QDateTime holds them, with no time-zone conversion.
OdbcParameter Timestamp(const QDateTime &moment)
{
    SQL_TIMESTAMP_STRUCT stamp{};
    stamp.year = SQLSMALLINT(moment.date().year());
    stamp.month = SQLUSMALLINT(moment.date().month());
    stamp.day = SQLUSMALLINT(moment.date().day());
    stamp.hour = SQLUSMALLINT(moment.time().hour());
    stamp.minute = SQLUSMALLINT(moment.time().minute());
    stamp.second = SQLUSMALLINT(moment.time().second());
    // ODBC counts the fraction in nanoseconds, so 250 ms becomes 250000000. Size 23 with 3 digits
    // declares "yyyy-mm-dd hh:mm:ss.fff", which keeps milliseconds.
    stamp.fraction = SQLUINTEGER(moment.time().msec()) * 1000000u;
    return {false, BytesOf(stamp), SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3};
}

// Up to the longest (n)var... the declared size is that longest, whatever the value's length: the
// server keeps a plan per statement and declared types, and one declaration per column keeps one
// plan (and lets a statement bound once stay bound, see OdbcBoundParameters).
OdbcParameter Binary(const QByteArray &bytes)
{
    // A 100-byte array is declared varbinary(8000); a 9000-byte one is declared as long binary of
    // size 9000.
    const bool isLong = bytes.size() > LongBinaryBytes;
    return {false, bytes, SQL_C_BINARY, SQLSMALLINT(isLong ? SQL_LONGVARBINARY : SQL_VARBINARY),
            SQLULEN(isLong ? bytes.size() : LongBinaryBytes), 0};
}

OdbcParameter Text(const QString &text)
{
    // Sizes count UTF-16 units, so a character outside the BMP counts as two: 4000 units stay
    // nvarchar(4000) and 4001 go long with size 4001.
    const bool isLong = text.size() > LongTextUnits;
    return {false, QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t))), SQL_C_WCHAR,
            SQLSMALLINT(isLong ? SQL_WLONGVARCHAR : SQL_WVARCHAR), SQLULEN(isLong ? text.size() : LongTextUnits), 0};
}

} // namespace

OdbcParameter OdbcParameterFor(const QVariant &value)
{
    const int type = value.metaType().id();
    // isNull does not look at the QString inside the variant, so a null string is tested on its
    // own. NULL is declared like short text, so NULL and short text in one column share a
    // declaration.
    if (value.isNull() || (type == QMetaType::QString && value.toString().isNull()))
        return {true, {}, SQL_C_WCHAR, SQL_WVARCHAR, SQLULEN(LongTextUnits), 0};
    switch (type) {
    case QMetaType::Bool:
        return Bit(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return BigInt(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Double(value.toDouble());
    case QMetaType::QDateTime:
        return Timestamp(value.toDateTime());
    case QMetaType::QByteArray:
        return Binary(value.toByteArray());
    default:
        // Every other type goes as its toString() text.
        return Text(value.toString());
    }
}

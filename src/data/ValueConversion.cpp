/*
 * Converts between the values that results and rows carry. Text becomes 64-bit integers, 32-bit
 * integers or doubles, with exact range checks. Numbers, booleans and dates become text, and a
 * value becomes whatever kind the column's declared type calls for. ClassifyDeclaredType maps a
 * declared type to a ColumnKind, and ConvertForColumn uses that kind to reach the integer, float
 * and text conversions. VariantToLargeInt is the shared path for integers. Failures throw
 * EConvertError.
 */
#include "data/ValueConversion.h"

#include "base/Exception.h"

#include <QDateTime>
#include <cmath>
#include <limits>

namespace {

bool IsBlank(QChar c)
{
    // Only space and tab are trimmed, so a text ending in a line break is rejected by
    // ParseIntegerText.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QStringView WithoutBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return QStringView(text).mid(begin, end - begin);
}

[[noreturn]] void ThrowNotInteger(const QString &text)
{
    throw EConvertError(QStringLiteral("'%1' 不是有效的整数值").arg(text));
}

[[noreturn]] void ThrowOutOfRange(const QString &shownValue)
{
    throw EConvertError(QStringLiteral("数值 %1 超出 32 位整数的范围").arg(shownValue));
}

// ULongLong is left out so that its range can be checked; Bool is handled on its own as 0 or 1.
bool IsIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool IsFloatType(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

bool IsTextType(int typeId)
{
    return typeId == QMetaType::QString || typeId == QMetaType::QByteArray || typeId == QMetaType::QChar;
}

int64_t DoubleToLargeInt(double value)
{
    if (!std::isfinite(value))
        throw EConvertError(QStringLiteral("数值 %1 不是整数").arg(value));
    // Ties go to the even integer: 2.5 becomes 2 and 3.5 becomes 4.
    const double rounded = RoundHalfEven(value);
    // 2^63 is exactly representable; every double below it converts without overflow.
    if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0)
        throw EConvertError(QStringLiteral("数值 %1 超出 64 位整数的范围").arg(FloatToText(value)));
    return static_cast<int64_t>(rounded);
}

} // namespace

QString DateTimeToText(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

ColumnKind ClassifyDeclaredType(const QString &declaredType)
{
    // The tests run in order on the trimmed upper-case type. DATETIME2 is a date, BIGINT an
    // integer, NVARCHAR(20) text and DECIMAL(10,2) real. BIT matches only when exact, so BIT(1)
    // falls through to Other.
    const QString type = declaredType.trimmed().toUpper();
    if (type.isEmpty())
        return ColumnKind::Other;
    // TIMESTAMP is a row version on SQL Server, not a date, so it stays Other.
    if (type.startsWith(QLatin1String("DATE")) || type.contains(QLatin1String("DATETIME")))
        return ColumnKind::DateTime;
    if (type.contains(QLatin1String("INT")) || type == QLatin1String("BIT"))
        return ColumnKind::Integer;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT")))
        return ColumnKind::Text;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) || type.contains(QLatin1String("DOUB"))
        || type.startsWith(QLatin1String("NUMERIC")) || type.startsWith(QLatin1String("DECIMAL"))
        || type.contains(QLatin1String("MONEY")))
        return ColumnKind::Real;
    return ColumnKind::Other;
}

double RoundHalfEven(double value)
{
    // Example: -2.5 has floor -3 and fraction 0.5, and fmod(-3, 2) is -1, so the result is -2, the
    // even neighbour.
    const double down = std::floor(value);
    const double fraction = value - down;
    if (fraction < 0.5)
        return down;
    if (fraction > 0.5)
        return down + 1.0;
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

int64_t ParseIntegerText(const QString &text)
{
    const QStringView body = WithoutBlanks(text);
    qsizetype pos = 0;
    bool negative = false;
    if (pos < body.size() && (body[pos] == QLatin1Char('+') || body[pos] == QLatin1Char('-'))) {
        negative = body[pos] == QLatin1Char('-');
        ++pos;
    }
    // An empty text, or a sign with nothing after it, is no integer.
    if (pos == body.size())
        ThrowNotInteger(text);
    // Accumulate as a negative number: its range reaches one further than the positive one.
    int64_t value = 0;
    constexpr int64_t minimum = std::numeric_limits<int64_t>::min();
    for (; pos < body.size(); ++pos) {
        const QChar c = body[pos];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            ThrowNotInteger(text);
        const int digit = c.unicode() - '0';
        // Checked before multiplying, so that value * 10 - digit stays at or above the minimum.
        // Example: after -922337203685477580, digit 8 passes and reaches the minimum exactly,
        // while digit 9 fails, because (minimum + 9) / 10 truncates to -922337203685477579.
        if (value < (minimum + digit) / 10)
            ThrowNotInteger(text);
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so 9223372036854775808 is rejected while
        // -9223372036854775808 is accepted.
        if (value == minimum)
            ThrowNotInteger(text);
        value = -value;
    }
    return value;
}

int32_t ParseInteger32Text(const QString &text)
{
    const int64_t value = ParseIntegerText(text);
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        ThrowNotInteger(text);
    return static_cast<int32_t>(value);
}

double ParseFloatText(const QString &text)
{
    const QStringView body = WithoutBlanks(text);
    bool ok = false;
    // An empty body leaves ok false and is rejected. QLocale::c() reads the dot as the decimal
    // separator whatever the system locale, and isfinite turns away inf and nan.
    const double value = body.isEmpty() ? 0.0 : QLocale::c().toDouble(body, &ok);
    if (!ok || !std::isfinite(value))
        throw EConvertError(QStringLiteral("'%1' 不是有效的浮点数值").arg(text));
    return value;
}

int64_t VariantToLargeInt(const QVariant &value)
{
    const int typeId = value.metaType().id();
    // The integers that results hold, read without a conversion call.
    if (typeId == QMetaType::LongLong && !value.isNull())
        return *static_cast<const qlonglong *>(value.constData());
    // A null of any type reads as 0.
    if (value.isNull())
        return 0;
    if (typeId == QMetaType::ULongLong) {
        // Values above the largest signed 64-bit integer are rejected before the cast.
        const qulonglong unsignedValue = value.toULongLong();
        if (unsignedValue > static_cast<qulonglong>(std::numeric_limits<int64_t>::max()))
            throw EConvertError(QStringLiteral("数值 %1 超出 64 位整数的范围").arg(unsignedValue));
        return static_cast<int64_t>(unsignedValue);
    }
    if (IsIntegerType(typeId))
        return value.toLongLong();
    if (typeId == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    // Doubles are rounded half to even, so 2.5 gives 2; a value beyond the 64-bit range throws.
    if (IsFloatType(typeId))
        return DoubleToLargeInt(value.toDouble());
    if (IsTextType(typeId))
        return ParseIntegerText(value.toString());
    throw EConvertError(QStringLiteral("%1 类型的值不能作为整数读取").arg(QString::fromLatin1(value.typeName())));
}

int32_t VariantToInteger(const QVariant &value)
{
    // Text goes straight to the 32-bit parser, so the message names the text.
    if (!value.isNull() && IsTextType(value.metaType().id()))
        return ParseInteger32Text(value.toString());
    const int64_t wide = VariantToLargeInt(value);
    // Example: a LongLong of 3000000000 fails here with the range message.
    if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max())
        ThrowOutOfRange(VariantToString(value));
    return static_cast<int32_t>(wide);
}

QString FloatToText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Plain notation covers magnitudes from 1e-6 up to 1e15 and exponent form anything outside
    // that, each with the shortest digits that read back as the same double: 0.5 gives 0.5 and
    // 1e20 gives 1e+20.
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0 || (magnitude >= 1e-6 && magnitude < 1e15))
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

namespace {

// Empty text that is no null QString: Qt's SQL drivers, and the SQL Server backend, bind a null
// QString as NULL.
QString NonNullText(QString text)
{
    return text.isNull() ? QString(0, QChar()) : text;
}

} // namespace

QString VariantToString(const QVariant &value)
{
    // A null of any type gives empty text that is not a null QString.
    if (value.isNull())
        return NonNullText(QString());
    const int typeId = value.metaType().id();
    if (IsFloatType(typeId))
        return FloatToText(value.toDouble());
    if (typeId == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (typeId == QMetaType::QDateTime)
        return DateTimeToText(value.toDateTime());
    if (typeId == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (typeId == QMetaType::QByteArray)
        return NonNullText(QString::fromUtf8(value.toByteArray()));
    return NonNullText(value.toString());
}

QVariant ConvertForColumn(const QVariant &value, ColumnKind kind)
{
    // A null stays null for every kind, as an invalid QVariant.
    if (value.isNull())
        return QVariant();
    const int typeId = value.metaType().id();
    switch (kind) {
    case ColumnKind::Integer:
        // Already the 64-bit integer that the conversion would make: kept as it is.
        if (typeId == QMetaType::LongLong)
            return value;
        return QVariant(static_cast<qlonglong>(VariantToLargeInt(value)));
    case ColumnKind::Real:
        if (IsTextType(typeId))
            return QVariant(ParseFloatText(value.toString()));
        if (IsFloatType(typeId))
            return QVariant(value.toDouble());
        // Other values go through the integer reading: true gives 1.0, and a type that reading
        // cannot handle throws.
        return QVariant(static_cast<double>(VariantToLargeInt(value)));
    case ColumnKind::Text:
        return QVariant(VariantToString(value));
    case ColumnKind::DateTime:
        // Kept a date-time: a backend binds it as one (SQL Server, where text would be read by
        // the login's DATEFORMAT) or stores its own text form of it (SQLite).
        if (typeId == QMetaType::QDate)
            return QVariant(value.toDate().startOfDay());
        return value;
    // Values for an Other column pass through unchanged.
    case ColumnKind::Other:
        break;
    }
    return value;
}

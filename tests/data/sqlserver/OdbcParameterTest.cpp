// What each kind of value is bound as: the C type its bytes are in, the SQL type the server takes
// them as, and where a value must stay NULL or must not become NULL.
#include "data/sqlserver/OdbcParameter.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <sql.h>
#include <sqlext.h>

#include <cstring>

namespace {

// A value paired with what binding it must produce: the null flag, C type, SQL type, declared
// column size and the byte length of the data buffer.
struct ParameterCase : NamedCase {
    QVariant value;
    bool isNull;
    short cType;
    short sqlType;
    unsigned long columnSize;
    qsizetype bytes;
};

const QString kChinese = QStringLiteral("青岛😀"); // three characters, four UTF-16 units

// A null QString, and a QVariant holding nothing, are bound as NULL text; an empty string is bound
// as an empty value. Past 4000 characters, text goes as long text with its own length as the size:
// 4001 characters take 8002 UTF-16 bytes. An int widens to bigint with 19 digits. Bytes are
// declared varbinary(8000) up to 8000 and long varbinary above that.
const ParameterCase parameterCases[] = {
    // Texts are declared nvarchar(4000) whatever their length: one plan for the statement.
    {"no value", QVariant(), true, SQL_C_WCHAR, SQL_WVARCHAR, 4000, 0},
    {"null text", QVariant(QString()), true, SQL_C_WCHAR, SQL_WVARCHAR, 4000, 0},
    {"empty text is no NULL", QVariant(QStringLiteral("")), false, SQL_C_WCHAR, SQL_WVARCHAR, 4000, 0},
    {"Chinese text in UTF-16 units", QVariant(kChinese), false, SQL_C_WCHAR, SQL_WVARCHAR, 4000, 8},
    {"longest nvarchar(n)", QVariant(QString(4000, u'x')), false, SQL_C_WCHAR, SQL_WVARCHAR, 4000, 8000},
    {"longer text goes as nvarchar(max)", QVariant(QString(4001, u'x')), false, SQL_C_WCHAR, SQL_WLONGVARCHAR, 4001, 8002},
    {"flag", QVariant(true), false, SQL_C_BIT, SQL_BIT, 1, 1},
    {"int as bigint", QVariant(7), false, SQL_C_SBIGINT, SQL_BIGINT, 19, 8},
    {"key beyond 32 bits", QVariant(qlonglong(1) << 40), false, SQL_C_SBIGINT, SQL_BIGINT, 19, 8},
    {"double", QVariant(2.5), false, SQL_C_DOUBLE, SQL_DOUBLE, 15, 8},
    {"date-time to the millisecond", QVariant(QDateTime(QDate(2018, 12, 3), QTime(12, 58, 30, 475))), false, SQL_C_TYPE_TIMESTAMP,
     SQL_TYPE_TIMESTAMP, 23, qsizetype(sizeof(SQL_TIMESTAMP_STRUCT))},
    {"bytes", QVariant(QByteArray(8000, 'b')), false, SQL_C_BINARY, SQL_VARBINARY, 8000, 8000},
    {"a few bytes are declared varbinary(8000)", QVariant(QByteArray(3, 'b')), false, SQL_C_BINARY, SQL_VARBINARY, 8000, 3},
    {"more bytes go as varbinary(max)", QVariant(QByteArray(8001, 'b')), false, SQL_C_BINARY, SQL_LONGVARBINARY, 8001, 8001},
};

class OdbcParameterTable : public testing::TestWithParam<ParameterCase> {};

TEST_P(OdbcParameterTable, BoundAs)
{
    const ParameterCase &c = GetParam();
    const OdbcParameter parameter = OdbcParameterFor(c.value);
    EXPECT_EQ(parameter.isNull, c.isNull);
    EXPECT_EQ(parameter.cType, c.cType);
    EXPECT_EQ(parameter.sqlType, c.sqlType);
    EXPECT_EQ(parameter.columnSize, c.columnSize);
    EXPECT_EQ(parameter.data.size(), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Values, OdbcParameterTable, testing::ValuesIn(parameterCases), CaseName());

TEST(OdbcParameterFor, BytesHoldTheValue)
{
    // 2^40 + 3 needs more than 32 bits. Copying the buffer back into a SQLBIGINT shows the data
    // holds the 64-bit integer's own bytes.
    const OdbcParameter key = OdbcParameterFor(QVariant((qlonglong(1) << 40) + 3));
    SQLBIGINT number = 0;
    ASSERT_EQ(key.data.size(), qsizetype(sizeof number));
    std::memcpy(&number, key.data.constData(), sizeof number);
    EXPECT_EQ(number, (SQLBIGINT(1) << 40) + 3);

    const OdbcParameter moment = OdbcParameterFor(QVariant(QDateTime(QDate(2018, 12, 3), QTime(12, 58, 30, 475))));
    SQL_TIMESTAMP_STRUCT stamp{};
    ASSERT_EQ(moment.data.size(), qsizetype(sizeof stamp));
    std::memcpy(&stamp, moment.data.constData(), sizeof stamp);
    EXPECT_EQ(stamp.year, 2018);
    EXPECT_EQ(stamp.month, 12u);
    EXPECT_EQ(stamp.day, 3u);
    EXPECT_EQ(stamp.hour, 12u);
    EXPECT_EQ(stamp.minute, 58u);
    EXPECT_EQ(stamp.second, 30u);
    // 475 milliseconds become 475,000,000, because the ODBC timestamp fraction counts nanoseconds.
    EXPECT_EQ(stamp.fraction, 475000000u);

    const OdbcParameter text = OdbcParameterFor(QVariant(kChinese));
    // The data holds UTF-16 units with no terminator. size / 2 units, four for kChinese, rebuild
    // the whole text.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(text.data.constData()), text.data.size() / 2), kChinese);
}

} // namespace

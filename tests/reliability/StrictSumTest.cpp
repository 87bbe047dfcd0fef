// SUM on a SQLite venue: SQLite's own SUM reads a text that is no number as 0, which would drop
// quantities from the documents without a word, and adds binary fractions. Through the data layer
// it refuses such a text with the conversion code and adds the decimals exactly, as SQL Server
// adds the venue's decimal quantities.
#include "data/ADOConnection.h"
#include "data/ADOQuery.h"
#include "base/Exception.h"
#include "data/Field.h"
#include "support/VenueDb.h"

#include <gtest/gtest.h>

namespace {

struct SumCase {
    const char *values;   // rows for a one-column table, as an SQL VALUES list
    QVariant expected;    // the sum as the data layer reads it; invalid: the sum must fail
    const char *error;    // part of the failure's message
};

// The rows summed name the case in the test list.
void PrintTo(const SumCase &sum, std::ostream *out)
{
    *out << (*sum.values ? sum.values : "no rows");
}

class StrictSumTest : public ::testing::TestWithParam<SumCase> {};

TEST_P(StrictSumTest, AddsNumbersAndRefusesTextThatIsNoNumber)
{
    TVenueDb venue;
    venue.Exec(QStringLiteral("CREATE TABLE Q (V NUMERIC(18,4))"));
    if (*GetParam().values)
        venue.Exec(QStringLiteral("INSERT INTO Q (V) VALUES ") + QString::fromUtf8(GetParam().values));
    TADOConnection connection;
    connection.SetConnectionString(venue.ConnectionString());
    TADOQuery query(&connection);
    query.SetSQLText(QStringLiteral("SELECT SUM(V) S FROM Q"));
    if (!GetParam().expected.isValid()) {
        try {
            query.Open();
            ADD_FAILURE() << "the sum did not fail";
        } catch (const EOleException &error) {
            EXPECT_EQ(error.ErrorCode(), ResultCode::Conversion);
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(GetParam().error))) << error.what();
        }
        return;
    }
    query.Open();
    const QVariant sum = query.FieldByName(QStringLiteral("S")).Value();
    EXPECT_EQ(sum.isNull(), GetParam().expected.isNull());
    if (!sum.isNull()) {
        EXPECT_EQ(sum.typeId(), GetParam().expected.typeId()) << sum.typeName();
        EXPECT_EQ(sum, GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sums, StrictSumTest,
    ::testing::Values(
        SumCase{"", QVariant(QMetaType(QMetaType::LongLong)), nullptr},
        SumCase{"(NULL), (NULL)", QVariant(QMetaType(QMetaType::LongLong)), nullptr},
        SumCase{"(2), (NULL), (3)", QVariant(qlonglong(5)), nullptr},
        SumCase{"(2), (0.5)", QVariant(2.5), nullptr},
        SumCase{"('2'), (' 3 ')", QVariant(qlonglong(5)), nullptr},
        SumCase{"(9223372036854775807), (-1), (1)", QVariant(qlonglong(9223372036854775807LL)), nullptr},
        SumCase{"(2), ('two')", QVariant(), "'two' is not a valid number for SUM"},
        SumCase{"(X'00ff'), (1)", QVariant(), "is not a valid number for SUM"},
        SumCase{"(9223372036854775807), (1)", QVariant(), "integer overflow"},
        // Each stored double counts as the decimal its shortest text shows, added exactly.
        SumCase{"(0.2), (2.7), (-2.9)", QVariant(0.0), nullptr},
        SumCase{"(1.2), (2.2), (-2.9)", QVariant(0.5), nullptr},
        SumCase{"(0.2), (4.6), (5.1), (5.6)", QVariant(15.5), nullptr},
        SumCase{"(0.1), (0.2)", QVariant(0.3), nullptr},
        SumCase{"(0.1), (2), ('0.2')", QVariant(2.3), nullptr},
        SumCase{"(1e300), (1e-300), (-1e300)", QVariant(1e-300), nullptr},
        SumCase{"(9223372036854775807), (0.5), (9223372036854775807)", QVariant(18446744073709551615.0), nullptr},
        SumCase{"(1e308), (1e308), (-1e308)", QVariant(1e308), nullptr},
        SumCase{"(2), ('1e999')", QVariant(), "is not a valid number for SUM"}));

}

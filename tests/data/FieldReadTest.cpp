/*
 * Reads one-column results through TField and pins its conversions: AsInteger, AsString and
 * AsLargeInt on SQLite integers, reals, texts and NULL, and the text of the EConvertError that a
 * failed integer read raises. Each case opens its own query on the fixture's connection.
 */
#include "DataTestSupport.h"

#include "data/Field.h"

#include <optional>

namespace {

struct ReadCase {
    const char *expression;        // a SQLite expression read through a query
    std::optional<int32_t> asInteger; // nullopt: AsInteger raises EConvertError
    const char *asString;
};

// Reals round half to even, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Texts convert only when
// they hold a whole number in the 32-bit range, with surrounding spaces and a sign allowed, so '
// 12 ' gives 12 but '2.5' and '' fail. NULL reads as 0 and as empty text.
const ReadCase readCases[] = {
    {"NULL", 0, ""},
    {"42", 42, "42"},
    {"-7", -7, "-7"},
    {"2.5", 2, "2.5"},
    {"3.5", 4, "3.5"},
    {"-2.5", -2, "-2.5"},
    {"-3.5", -4, "-3.5"},
    {"0.5", 0, "0.5"},
    {"1.5", 2, "1.5"},
    {"2.4999", 2, "2.4999"},
    {"100.0", 100, "100"},
    {"0.1", 0, "0.1"},
    {"2147483647", 2147483647, "2147483647"},
    {"-2147483648", INT32_MIN, "-2147483648"},
    {"2147483648", std::nullopt, "2147483648"},
    {"4294898806", std::nullopt, "4294898806"},
    {"1e20", std::nullopt, "1e+20"},
    {"'12'", 12, "12"},
    {"' 12 '", 12, " 12 "},
    {"'+7'", 7, "+7"},
    {"'-12'", -12, "-12"},
    {"''", std::nullopt, ""},
    {"'   '", std::nullopt, "   "},
    {"'abc'", std::nullopt, "abc"},
    {"'2.5'", std::nullopt, "2.5"},
    {"'12abc'", std::nullopt, "12abc"},
    {"'2147483648'", std::nullopt, "2147483648"},
    {"'-'", std::nullopt, "-"},
};

} // namespace

class FieldReadTest : public VenueFixture {};

TEST_F(FieldReadTest, ReadsFollowTheRoundingAndNullRules)
{
    for (const ReadCase &c : readCases) {
        SCOPED_TRACE(c.expression);
        const auto query = OpenQuery(QStringLiteral("select %1 as V").arg(QString::fromUtf8(c.expression)));
        // The alias is V but the lookup uses v, so names match whatever their case.
        const TField field = query->FieldByName(QStringLiteral("v"));
        if (c.asInteger)
            EXPECT_EQ(field.AsInteger(), *c.asInteger);
        else
            EXPECT_THROW(field.AsInteger(), EConvertError);
        EXPECT_EQ(field.AsString(), QString::fromUtf8(c.asString));
    }
}

TEST_F(FieldReadTest, ConversionErrorsQuoteTheText)
{
    const auto query = OpenQuery(QStringLiteral("select '' as Empty, 'x1' as Bad"));
    try {
        query->FieldByName(QStringLiteral("Empty")).AsInteger();
        FAIL() << "no error";
    } catch (const EConvertError &error) {
        // The offending text is quoted in the message even when it is empty.
        EXPECT_EQ(error.Message(), QStringLiteral("'' 不是有效的整数值"));
    }
    try {
        query->FieldByName(QStringLiteral("Bad")).AsInteger();
        FAIL() << "no error";
    } catch (const EConvertError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("'x1' 不是有效的整数值"));
    }
}

TEST_F(FieldReadTest, LargeIntegersReadWhole)
{
    const auto query = OpenQuery(QStringLiteral("select 4294898806 as V, -9223372036854775808 as M, NULL as N"));
    EXPECT_EQ(query->FieldByName(QStringLiteral("V")).AsLargeInt(), 4294898806LL);
    EXPECT_EQ(query->FieldByName(QStringLiteral("M")).AsLargeInt(), INT64_MIN);
    // A NULL reads as 0 here too, and only IsNull tells it apart from a stored 0.
    EXPECT_EQ(query->FieldByName(QStringLiteral("N")).AsLargeInt(), 0);
    EXPECT_TRUE(query->FieldByName(QStringLiteral("N")).IsNull());
    EXPECT_FALSE(query->FieldByName(QStringLiteral("V")).IsNull());
}

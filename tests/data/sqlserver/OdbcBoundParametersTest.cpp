// When a statement's markers must be bound again: FreeTDS prepares the statement again at every
// new binding, so values of the same types go into the buffers bound before, and only a new type,
// a value too long for its buffer or another count of values binds anew.
#include "data/sqlserver/OdbcBoundParameters.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <cstring>

namespace {

struct Step {
    const char *what;
    QVector<QVariant> values;
    bool reset;
    std::vector<size_t> bind;
};

TEST(OdbcBoundParameters, BindsAnewOnlyWhatNeedsIt)
{
    const QString name = QStringLiteral("青岛啤酒");
    const Step steps[] = {
        {"the first values bind every marker", {qlonglong(1), name, QVariant()}, true, {0, 1, 2}},
        {"values of the same types go into the buffers", {qlonglong(2), QStringLiteral("百威"), QVariant()}, false, {}},
        {"a NULL keeps its marker's type", {QVariant(), QVariant(QString()), QVariant()}, false, {}},
        {"a NULL marker takes text of its type", {qlonglong(3), name, QStringLiteral("12")}, false, {}},
        {"a number where there was text", {qlonglong(3), name, qlonglong(12)}, false, {2}},
        {"a text longer than its buffer", {qlonglong(4), QString(300, u'啤'), qlonglong(12)}, false, {1}},
        {"text past nvarchar(4000) is nvarchar(max)", {qlonglong(5), QString(4500, u'酒'), qlonglong(12)}, false, {1}},
        {"a marker of nvarchar(max) takes short text as it is", {qlonglong(6), name, qlonglong(12)}, false, {}},
        {"a double where there was a whole number", {2.5, name, qlonglong(12)}, false, {0}},
        {"another count of values binds them all", {qlonglong(7), name}, true, {0, 1}},
    };
    TOdbcBoundParameters parameters;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const TOdbcBoundParameters::Binding binding = parameters.Assign(step.values);
        EXPECT_EQ(binding.reset, step.reset);
        EXPECT_EQ(binding.bind, step.bind);
        // Every buffer holds its value as its indicator says.
        for (qsizetype i = 0; i < step.values.size(); ++i) {
            const TOdbcBoundParameters::Slot &slot = parameters.At(size_t(i));
            const OdbcParameter value = OdbcParameterFor(step.values.at(i));
            if (value.isNull) {
                EXPECT_EQ(slot.indicator, SQL_NULL_DATA);
                continue;
            }
            ASSERT_EQ(slot.indicator, long(value.data.size()));
            EXPECT_EQ(QByteArray(slot.buffer.constData(), value.data.size()), value.data);
            EXPECT_GE(slot.buffer.size(), value.data.size());
        }
    }
}

TEST(OdbcBoundParameters, TextsAreDeclaredAtTheSizeOfTheirTypeNotOfTheirLength)
{
    TOdbcBoundParameters parameters;
    parameters.Assign({QStringLiteral("a"), QString(4000, u'b'), QVariant()});
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(parameters.At(i).declared.sqlType, SQL_WVARCHAR);
        EXPECT_EQ(parameters.At(i).declared.columnSize, 4000u);
    }
}

} // namespace

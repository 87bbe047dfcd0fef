#include "generate/BusinessDate.h"
#include "generate/RunStatements.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The one golden copy of a statement: tests/generate/golden/NAME, the text on one line.
QString Golden(const char *name)
{
    QFile file(QStringLiteral(SALESDOCS_SOURCE_DIR "/tests/generate/golden/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read the golden copy " << name;
        return {};
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// Every text is sent byte for byte as it stands: the goldens hold the statements of a run for
// 2018-12-03, the aggregation query for the outlet O'1 (its date three times, the outlet twice
// with the quote doubled).
TEST(RunStatements, EachTextIsItsGoldenCopy)
{
    const TDateTime day = InitialBusinessDate();
    const struct {
        const char *golden;
        QString text;
    } cases[] = {
        {"parameter_check.sql", RunStatements::kParameterCheck},
        {"business_data_check.sql", RunStatements::BusinessDataCheck(SqlDateText(day))},
        {"existing_document_check.sql", RunStatements::ExistingDocumentCheck(DateTimeToUnixTime(day))},
        {"site_query.sql", RunStatements::kSiteQuery},
        {"detail_table_query.sql", RunStatements::kDetailTableQuery},
        {"outlet_query.sql", RunStatements::kOutletQuery},
        {"master_table_query.sql", RunStatements::kMasterTableQuery},
        {"outlet_sales_query.sql", RunStatements::OutletSalesQuery(SqlDateText(day), QStringLiteral("O'1"))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.text.toStdString(), Golden(c.golden).toStdString()) << c.golden;
}

TEST(RunStatements, TheDocumentStampIsUnsignedDigits)
{
    // 1969-12-31 wraps below zero; the check shows the unsigned 32 bits.
    EXPECT_TRUE(RunStatements::ExistingDocumentCheck(4294898806u).endsWith(QStringLiteral(".CKYYXS_Date=4294898806")));
}

} // namespace

// How stored documents and recomputed ones are paired and where they are said to differ.
#include "generate/DocumentComparison.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Every row gets the same fixed fields, so two rows can differ only in item code, item number,
// name and the ten quantities.
DetailRow Row(const char *itemNo, const char *name, std::array<int32_t, 10> quantities, int32_t itemCode = 1)
{
    return DetailRow{3, 0, itemCode, QString::fromUtf8(itemNo), QString::fromUtf8(name), quantities, 0};
}

// The stored side passes an empty outlet number and the recomputed side "01", yet "the same" case
// finds nothing. The outlet number is not compared: the expected lines show the recomputed one.
SalesDocument Document(const char *warehouse, const char *outlet, std::vector<DetailRow> rows)
{
    SalesDocument d;
    d.outlet.number = QString::fromUtf8(outlet);
    d.master = MasterRow{QStringLiteral("3"), QString::fromUtf8(warehouse), 1705294710u};
    d.details = std::move(rows);
    return d;
}

// Each difference becomes outlet|warehouse|item|column|stored|now. A null value prints as "null",
// so a value missing on one side shows apart from empty text.
QStringList Lines(const std::vector<DocumentDifference> &differences)
{
    QStringList lines;
    for (const DocumentDifference &d : differences)
        lines << QStringList{d.outletNo, d.warehouseId, d.itemNo, ColumnName(d.column),
                             d.stored.isNull() ? QStringLiteral("null") : d.stored.toString(),
                             d.now.isNull() ? QStringLiteral("null") : d.now.toString()}
                     .join(QLatin1Char('|'));
    return lines;
}

// Index 0 is the sales column and index 8 the outbound total, so a change from two sold to three
// sold shows in both columns.
const std::array<int32_t, 10> kTwoSold{2, 0, 0, 0, 0, 0, 0, 0, 2, 0};
const std::array<int32_t, 10> kThreeSold{3, 0, 0, 0, 0, 0, 0, 0, 3, 0};
const std::array<int32_t, 10> kNothing{};

}

// The differences are joined in order and compared as one text, so a case fails if the comparison
// lists the right differences in another order.
TEST(DocumentComparisonTest, PairsDocumentsAndRowsAndListsWhatDiffers)
{
    struct Case {
        const char *name;
        std::vector<SalesDocument> stored;
        std::vector<SalesDocument> now;
        QStringList expected;
    } cases[] = {
        {"the same", {Document("5", "", {Row("1", "啤酒", kTwoSold)})}, {Document("5", "01", {Row("1", "啤酒", kTwoSold)})}, {}},
        {"a changed quantity",
         {Document("5", "", {Row("1", "啤酒", kTwoSold)})},
         {Document("5", "01", {Row("1", "啤酒", kThreeSold)})},
         {"01|5|1|CKYYXSMX_XiaoShou|2|3", "01|5|1|CKYYXSMX_ChuKuHeJi|2|3"}},
        // A stored number column keeps no leading zeros: "007" is warehouse 7.
        {"a warehouse id as the column holds it",
         {Document("7", "", {Row("1", "啤酒", kTwoSold)})},
         {Document("007", "01", {Row("1", "啤酒", kTwoSold)})},
         {}},
        // Two outlets of one warehouse pair in the order they were written.
        {"two documents of one warehouse",
         {Document("5", "", {Row("1", "啤酒", kTwoSold)}), Document("5", "", {Row("2", "红酒", kTwoSold)})},
         {Document("5", "01", {Row("1", "啤酒", kTwoSold)}), Document("5", "02", {Row("2", "红酒", kThreeSold)})},
         {"02|5|2|CKYYXSMX_XiaoShou|2|3", "02|5|2|CKYYXSMX_ChuKuHeJi|2|3"}},
        // A row only on one side: its name and the quantities that are not 0, so that a row of
        // zeros still shows by its name.
        {"a row of zeros only now",
         {Document("5", "", {})},
         {Document("5", "01", {Row("9", "可乐", kNothing)})},
         {"01|5|9|CKYYXSMX_FoodName|null|可乐"}},
        {"a document only now, without rows",
         {},
         {Document("6", "02", {})},
         {"02|6||CKY_YingYeXiaoShou|null|0"}},
        {"an item code and a name",
         {Document("5", "", {Row("1", "啤酒", kTwoSold, 9)})},
         {Document("5", "01", {Row("1", "扎啤", kTwoSold, 19)})},
         {"01|5|1|CKHP_ID|9|19", "01|5|1|CKYYXSMX_FoodName|啤酒|扎啤"}},
    };
    for (const Case &c : cases) {
        // Names the case in any failure message, since every case runs under one test.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lines(CompareDocuments(c.stored, c.now)).join(QLatin1Char('\n')).toStdString(),
                  c.expected.join(QLatin1Char('\n')).toStdString());
    }
}

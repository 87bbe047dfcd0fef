/*
 * Writes one sales document's rows and converts their text values. WriteMasterRow reopens the
 * document query on the master table, inserts a row and returns the key the database generated.
 * The caller puts that key into DetailContext, and WriteDetailRow then inserts one detail row on
 * the already open detail query for each current row of the aggregation query. SiteIdAsInteger and
 * TrimControlAndBlank are the text conversions these writes rely on.
 */
#include "generate/DocumentRows.h"

#include "data/ADOQuery.h"
#include "data/Field.h"
#include "data/Tables.h"
#include "base/Exception.h"
#include "generate/RunStatements.h"

#include <limits>

int32_t SiteIdAsInteger(const QString &siteId)
{
    qsizetype i = 0;
    bool negative = false;
    // Only one leading sign is accepted; a leading blank leaves no digits and fails.
    if (i < siteId.size() && (siteId[i] == u'+' || siteId[i] == u'-'))
        negative = siteId[i++] == u'-';
    int64_t value = 0;
    const qsizetype firstDigit = i;
    // The loop stops once the value exceeds 2^32, which keeps int64 from overflowing. Any digits
    // left over leave i short of the end, so "99999999999" fails.
    for (; i < siteId.size() && siteId[i] >= u'0' && siteId[i] <= u'9' && value <= (int64_t(1) << 32); ++i)
        value = value * 10 + (siteId[i].unicode() - u'0');
    if (negative)
        value = -value;
    // "-2147483648" passes as int32 minimum, while "2147483648" fails the range check.
    if (i == firstDigit || i != siteId.size() || value < std::numeric_limits<int32_t>::min()
        || value > std::numeric_limits<int32_t>::max())
        throw EConvertError(QStringLiteral("'%1' 不是有效的整数值").arg(siteId));
    return static_cast<int32_t>(value);
}

QString TrimControlAndBlank(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Code 32 or less covers the space and control characters but not other Unicode blanks such as
    // U+00A0; all-blank text gives an empty string.
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

int32_t WriteMasterRow(TADOQuery &documentQuery, const MasterRow &row)
{
    // Reopening on the master table query gives each call a fresh result, whatever the query held
    // before.
    documentQuery.Close();
    documentQuery.SetSQLText(RunStatements::kMasterTableQuery);
    documentQuery.Open();
    documentQuery.Insert();
    namespace M = Tables::CKY_YingYeXiaoShou;
    documentQuery.FieldByName(QLatin1String(M::CS_ID)).SetAsString(row.siteId);
    documentQuery.FieldByName(QLatin1String(M::CK_ID)).SetAsString(row.warehouseId);
    // Widening to int64 keeps stamps above the int32 maximum positive.
    documentQuery.FieldByName(QLatin1String(M::CKYYXS_Date)).SetAsInteger(int64_t(row.businessDateStamp));
    documentQuery.Post();
    // Every detail row points to this key; a table that generates none would have them all point
    // to 0 and hide the documents from the existence check, so the run stops instead.
    const TField key = documentQuery.FieldByName(QLatin1String(M::CKYYXS_ID));
    if (key.IsNull())
        throw EDatabaseError(QStringLiteral("数据库没有为 CKY_YingYeXiaoShou.CKYYXS_ID 生成键值"));
    const int32_t documentId = key.AsInteger();
    // Closing frees the query, because the caller reuses it for the outlet's aggregation query.
    documentQuery.Close();
    return documentId;
}

DetailRow WriteDetailRow(TADOQuery &detailQuery, TADOQuery &aggregationRow, const DetailContext &context)
{
    namespace D = Tables::CKY_YingYeXiaoShouMingXi;
    namespace A = RunStatements::OutletSales;
    // Aggregation column -> detail column, in the order in which they are assigned. Names are
    // made once: the run writes a row for every item of every outlet.
    static const struct {
        QString source;
        QString target;
    } quantities[] = {
        {QLatin1String(A::XS), QLatin1String(kDetailQuantityColumns[0])},
        {QLatin1String(A::TCP), QLatin1String(kDetailQuantityColumns[1])},
        {QLatin1String(A::GSS), QLatin1String(kDetailQuantityColumns[2])},
        {QLatin1String(A::JLS), QLatin1String(kDetailQuantityColumns[3])},
        {QLatin1String(A::HYKS), QLatin1String(kDetailQuantityColumns[4])},
        {QLatin1String(A::HYCZS), QLatin1String(kDetailQuantityColumns[5])},
        {QLatin1String(A::JFDH), QLatin1String(kDetailQuantityColumns[6])},
        {QLatin1String(A::CJDH), QLatin1String(kDetailQuantityColumns[7])},
        {QLatin1String(A::ShuLiang), QLatin1String(kDetailQuantityColumns[8])},
        {QLatin1String(A::CunJiuKuCun), QLatin1String(kDetailQuantityColumns[9])},
    };
    // The table must cover every element of DetailRow::quantities, in the same order.
    static_assert(std::size(quantities) == std::tuple_size_v<decltype(DetailRow::quantities)>);
    static const QString siteColumn = QLatin1String(D::CS_ID);
    static const QString documentColumn = QLatin1String(D::CKYYXS_ID);
    static const QString itemCodeColumn = QLatin1String(D::CKHP_ID);
    static const QString itemNoColumn = QLatin1String(D::CKYYXSMX_FoodNo);
    static const QString itemNameColumn = QLatin1String(D::CKYYXSMX_FoodName);
    static const QString createdColumn = QLatin1String(D::CKYYXSMX_CreateTime);
    static const QString interfaceCodeSource = QLatin1String(A::FD_WaveInterFaceCode);
    static const QString itemNoSource = QLatin1String(A::FD_No);
    static const QString itemNameSource = QLatin1String(A::FD_Name);

    // Fields are looked up by name on each access, on whichever row the queries are currently on.
    auto source = [&](const QString &name) { return aggregationRow.FieldByName(name); };
    auto target = [&](const QString &name) { return detailQuery.FieldByName(name); };

    // Each value is kept as it is assigned, in the order of assignment, so that the first
    // failing conversion is the one it always was.
    DetailRow row;
    detailQuery.Insert();
    // A site id that fails conversion throws here, after Insert and before any other field is set.
    target(siteColumn).SetAsInteger(row.siteId = SiteIdAsInteger(context.siteId));
    target(documentColumn).SetAsInteger(row.documentId = context.documentId);
    target(itemCodeColumn).SetAsInteger(row.itemCode = source(interfaceCodeSource).AsInteger());
    target(itemNoColumn).SetAsString(row.itemNo = source(itemNoSource).AsString());
    target(itemNameColumn).SetAsString(row.itemName = source(itemNameSource).AsString());
    for (std::size_t i = 0; i < std::size(quantities); ++i)
        target(quantities[i].target).SetAsInteger(row.quantities[i] = source(quantities[i].source).AsInteger());
    // Handed on as the signed 32-bit value that the same bits make.
    target(createdColumn).SetAsInteger(row.createdTime = static_cast<int32_t>(context.createdTime));
    detailQuery.Post();
    return row;
}

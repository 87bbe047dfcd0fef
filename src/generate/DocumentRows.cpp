#include "generate/DocumentRows.h"

#include "data/ADOQuery.h"
#include "data/Exception.h"

#include <limits>

int32_t SiteIdAsInteger(const QString &siteId)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < siteId.size() && (siteId[i] == u'+' || siteId[i] == u'-'))
        negative = siteId[i++] == u'-';
    int64_t value = 0;
    const qsizetype firstDigit = i;
    for (; i < siteId.size() && siteId[i] >= u'0' && siteId[i] <= u'9' && value <= (int64_t(1) << 32); ++i)
        value = value * 10 + (siteId[i].unicode() - u'0');
    if (negative)
        value = -value;
    if (i == firstDigit || i != siteId.size() || value < std::numeric_limits<int32_t>::min()
        || value > std::numeric_limits<int32_t>::max())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(siteId));
    return static_cast<int32_t>(value);
}

QString TrimControlAndBlank(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

int32_t WriteMasterRow(TADOQuery &documentQuery, const MasterRow &row)
{
    documentQuery.Close();
    documentQuery.SetSQLText(QStringLiteral("select top 0 * from CKY_YingYeXiaoShou"));
    documentQuery.Open();
    documentQuery.Insert();
    documentQuery.FieldByName(QStringLiteral("CS_ID")).SetAsString(row.siteId);
    documentQuery.FieldByName(QStringLiteral("CK_ID")).SetAsString(row.warehouseId);
    documentQuery.FieldByName(QStringLiteral("CKYYXS_Date")).SetAsInteger(int64_t(row.businessDateStamp));
    documentQuery.Post();
    const int32_t documentId = documentQuery.FieldByName(QStringLiteral("CKYYXS_ID")).AsInteger();
    documentQuery.Close();
    return documentId;
}

void WriteDetailRow(TADOQuery &detailQuery, TADOQuery &aggregationRow, const DetailContext &context)
{
    // Aggregation column -> detail column, in the order in which they are assigned. Names are
    // made once: the run writes a row for every item of every outlet.
    static const struct {
        QString source;
        QString target;
    } quantities[] = {
        {QStringLiteral("XS"), QStringLiteral("CKYYXSMX_XiaoShou")},
        {QStringLiteral("TCP"), QStringLiteral("CKYYXSMX_TaoCanPei")},
        {QStringLiteral("GSS"), QStringLiteral("CKYYXSMX_GongSiSong")},
        {QStringLiteral("JLS"), QStringLiteral("CKYYXSMX_JingLiSong")},
        {QStringLiteral("HYKS"), QStringLiteral("CKYYXSMX_HuiYuanKaSong")},
        {QStringLiteral("HYCZS"), QStringLiteral("CKYYXSMX_HuiYuanChongZhiSong")},
        {QStringLiteral("JFDH"), QStringLiteral("CKYYXSMX_JiFenDuiHuan")},
        {QStringLiteral("CJDH"), QStringLiteral("CKYYXSMX_CunJiuDuiHuan")},
        {QStringLiteral("ShuLiang"), QStringLiteral("CKYYXSMX_ChuKuHeJi")},
        {QStringLiteral("CunJiuKuCun"), QStringLiteral("CKYYXSMX_CunJiuShu")},
    };
    static const QString siteColumn = QStringLiteral("CS_ID");
    static const QString documentColumn = QStringLiteral("CKYYXS_ID");
    static const QString itemCodeColumn = QStringLiteral("CKHP_ID");
    static const QString itemNoColumn = QStringLiteral("CKYYXSMX_FoodNo");
    static const QString itemNameColumn = QStringLiteral("CKYYXSMX_FoodName");
    static const QString createdColumn = QStringLiteral("CKYYXSMX_CreateTime");
    static const QString interfaceCodeSource = QStringLiteral("FD_WaveInterFaceCode");
    static const QString itemNoSource = QStringLiteral("FD_No");
    static const QString itemNameSource = QStringLiteral("FD_Name");

    auto source = [&](const QString &name) { return aggregationRow.FieldByName(name); };
    auto target = [&](const QString &name) { return detailQuery.FieldByName(name); };

    detailQuery.Insert();
    target(siteColumn).SetAsInteger(SiteIdAsInteger(context.siteId));
    target(documentColumn).SetAsInteger(context.documentId);
    target(itemCodeColumn).SetAsInteger(source(interfaceCodeSource).AsInteger());
    target(itemNoColumn).SetAsString(source(itemNoSource).AsString());
    target(itemNameColumn).SetAsString(source(itemNameSource).AsString());
    for (const auto &q : quantities)
        target(q.target).SetAsInteger(source(q.source).AsInteger());
    // Handed on as the signed 32-bit value that the same bits make.
    target(createdColumn).SetAsInteger(static_cast<int32_t>(context.createdTime));
    detailQuery.Post();
}

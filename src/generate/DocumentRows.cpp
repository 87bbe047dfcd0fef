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
    // Aggregation column -> detail column, in the order in which they are assigned.
    static const struct {
        const char *source;
        const char *target;
    } quantities[] = {
        {"XS", "CKYYXSMX_XiaoShou"},        {"TCP", "CKYYXSMX_TaoCanPei"},
        {"GSS", "CKYYXSMX_GongSiSong"},     {"JLS", "CKYYXSMX_JingLiSong"},
        {"HYKS", "CKYYXSMX_HuiYuanKaSong"}, {"HYCZS", "CKYYXSMX_HuiYuanChongZhiSong"},
        {"JFDH", "CKYYXSMX_JiFenDuiHuan"},  {"CJDH", "CKYYXSMX_CunJiuDuiHuan"},
        {"ShuLiang", "CKYYXSMX_ChuKuHeJi"}, {"CunJiuKuCun", "CKYYXSMX_CunJiuShu"},
    };
    auto source = [&](const char *name) { return aggregationRow.FieldByName(QLatin1String(name)); };
    auto target = [&](const char *name) { return detailQuery.FieldByName(QLatin1String(name)); };

    detailQuery.Insert();
    target("CS_ID").SetAsInteger(SiteIdAsInteger(context.siteId));
    target("CKYYXS_ID").SetAsInteger(context.documentId);
    target("CKHP_ID").SetAsInteger(source("FD_WaveInterFaceCode").AsInteger());
    target("CKYYXSMX_FoodNo").SetAsString(source("FD_No").AsString());
    target("CKYYXSMX_FoodName").SetAsString(source("FD_Name").AsString());
    for (const auto &q : quantities)
        target(q.target).SetAsInteger(source(q.source).AsInteger());
    // Handed on as the signed 32-bit value that the same bits make.
    target("CKYYXSMX_CreateTime").SetAsInteger(static_cast<int32_t>(context.createdTime));
    detailQuery.Post();
}

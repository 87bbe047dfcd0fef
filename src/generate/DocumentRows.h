#pragma once
#include "data/Tables.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TADOQuery;

// The site id of the detail rows: the decimal text of a 32-bit integer, optional sign.
// Empty text or anything else fails with a conversion error.
int32_t SiteIdAsInteger(const QString &siteId);

// Removes leading and trailing characters whose code is 32 or less.
QString TrimControlAndBlank(const QString &text);

struct MasterRow {
    QString siteId;       // CS_ID, assigned as text
    QString warehouseId;  // CK_ID, assigned as text
    uint32_t businessDateStamp;
};

// Writes one master row on the document query and gives the key the database generated for it.
// The query is left closed.
int32_t WriteMasterRow(TADOQuery &documentQuery, const MasterRow &row);

struct DetailContext {
    QString siteId;  // converted for each row, so an empty site id fails at the first detail row
    int32_t documentId;
    uint32_t createdTime;
};

// The values of one detail row as they were assigned.
struct DetailRow {
    int32_t siteId;
    int32_t documentId;
    int32_t itemCode;
    QString itemNo;
    QString itemName;
    // Sales, package components, company gifts, manager gifts, member-card gifts, member top-up
    // gifts, points redemptions, stored-liquor redemptions, total issued, stored liquor held.
    std::array<int32_t, 10> quantities;
    int32_t createdTime;
};

// The detail columns of DetailRow::quantities, in its order.
inline constexpr std::array<const char *, 10> kDetailQuantityColumns = {
    Tables::CKY_YingYeXiaoShouMingXi::CKYYXSMX_XiaoShou,
    Tables::CKY_YingYeXiaoShouMingXi::CKYYXSMX_TaoCanPei,
    Tables::CKY_YingYeXiaoShouMingXi::CKYYXSMX_GongSiSong,
    Tables::CKY_YingYeXiaoShouMingXi::CKYYXSMX_JingLiSong,
    Tables::CKY_YingYeXiaoShouMingXi::CKYYXSMX_HuiYuanKaSong,
    Tables::CKY_YingYeXiaoShouMingXi::CKYYXSMX_HuiYuanChongZhiSong,
    Tables::CKY_YingYeXiaoShouMingXi::CKYYXSMX_JiFenDuiHuan,
    Tables::CKY_YingYeXiaoShouMingXi::CKYYXSMX_CunJiuDuiHuan,
    Tables::CKY_YingYeXiaoShouMingXi::CKYYXSMX_ChuKuHeJi,
    Tables::CKY_YingYeXiaoShouMingXi::CKYYXSMX_CunJiuShu,
};

// Writes one detail row on the open empty detail result from the current aggregation row and
// gives what it wrote.
DetailRow WriteDetailRow(TADOQuery &detailQuery, TADOQuery &aggregationRow, const DetailContext &context);

// The outlet that a document is written for.
struct Outlet {
    QString number;  // PFS_No, trimmed
    QString name;    // PFS_Name where the venue has that column; empty otherwise
};

// One sales document: the master row with the key the database gave it, and its detail rows in
// the order they were written.
struct SalesDocument {
    int32_t documentId = 0;
    Outlet outlet;  // empty for a document read back from the database, which does not store it
    MasterRow master;
    std::vector<DetailRow> details;
};

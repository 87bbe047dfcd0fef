#pragma once
#include <QString>
#include <array>
#include <cstdint>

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

// Writes one detail row on the open empty detail result from the current aggregation row and
// gives what it wrote.
DetailRow WriteDetailRow(TADOQuery &detailQuery, TADOQuery &aggregationRow, const DetailContext &context);

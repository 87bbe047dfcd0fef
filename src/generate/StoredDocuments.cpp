/*
 * Reads back the stored documents of one date in two passes over a single query object on the
 * caller's connection. The first pass reads the master rows and indexes each by its document id.
 * The second pass reads the date's detail rows and attaches each one to its master through that
 * index.
 */
#include "generate/StoredDocuments.h"

#include "data/ADOQuery.h"
#include "data/Field.h"
#include "data/Tables.h"
#include "data/uSafeObj.h"
#include "generate/RunStatements.h"

#include <QHash>

namespace {

void Reopen(TADOQuery &query, const QString &sql)
{
    // The query is closed before its text changes, so one object serves both passes.
    query.Close();
    query.SetSQLText(sql);
    query.Open();
}

SalesDocument ReadMasterRow(TADOQuery &query)
{
    namespace M = Tables::CKY_YingYeXiaoShou;
    SalesDocument document;
    document.documentId = query.FieldByName(QLatin1String(M::CKYYXS_ID)).AsInteger();
    document.master.siteId = query.FieldByName(QLatin1String(M::CS_ID)).AsString();
    document.master.warehouseId = query.FieldByName(QLatin1String(M::CK_ID)).AsString();
    // The stamp column is read as a large integer and narrowed to the 32-bit stamp.
    document.master.businessDateStamp =
        static_cast<uint32_t>(query.FieldByName(QLatin1String(M::CKYYXS_Date)).AsLargeInt());
    return document;
}

DetailRow ReadDetailRow(TADOQuery &query)
{
    namespace D = Tables::CKY_YingYeXiaoShouMingXi;
    auto field = [&](const char *name) { return query.FieldByName(QLatin1String(name)); };
    DetailRow row;
    row.siteId = field(D::CS_ID).AsInteger();
    row.documentId = field(D::CKYYXS_ID).AsInteger();
    row.itemCode = field(D::CKHP_ID).AsInteger();
    row.itemNo = field(D::CKYYXSMX_FoodNo).AsString();
    row.itemName = field(D::CKYYXSMX_FoodName).AsString();
    // Quantities are filled index for index from kDetailQuantityColumns, so that list must hold at
    // least as many names as the array, in the same order.
    for (std::size_t i = 0; i < row.quantities.size(); ++i)
        row.quantities[i] = field(kDetailQuantityColumns[i]).AsInteger();
    row.createdTime = field(D::CKYYXSMX_CreateTime).AsInteger();
    return row;
}

}

std::vector<SalesDocument> ReadStoredDocuments(TADOConnection &connection, uint32_t businessDateStamp)
{
    SafeQueryRef handle = NewSafeQuery(&connection);
    TADOQuery &query = *handle->GetQuery();

    std::vector<SalesDocument> documents;
    // Maps each document id to its position in documents. QHash::insert replaces, so a repeated id
    // would keep only its later position.
    QHash<int32_t, std::size_t> byKey;
    for (Reopen(query, RunStatements::StoredMasterRows(businessDateStamp)); !query.Eof(); query.Next()) {
        documents.push_back(ReadMasterRow(query));
        byKey.insert(documents.back().documentId, documents.size() - 1);
    }
    // A detail row whose id is not in the index is skipped rather than failing the read.
    for (Reopen(query, RunStatements::StoredDetailRows(businessDateStamp)); !query.Eof(); query.Next()) {
        DetailRow row = ReadDetailRow(query);
        // The join names only keys of the first read; both run in one transaction.
        if (const auto master = byKey.constFind(row.documentId); master != byKey.constEnd())
            documents[master.value()].details.push_back(std::move(row));
    }
    return documents;
}

#pragma once
// Where a day's stored documents differ from the documents a run would write now.
#include "generate/DocumentRows.h"

#include <QString>
#include <QVariant>
#include <vector>

// What one difference is about: a document as a whole, or one column of a detail row.
enum class DocumentColumn {
    Document,  // a document only on one side; its values are the counts of its detail rows
    ItemCode,
    ItemName,
    FirstQuantity,  // then the ten quantities in the order of DetailRow::quantities
};

// The column of DetailRow::quantities[index].
DocumentColumn QuantityColumn(std::size_t index);
// The table column that a difference names ("CKYYXSMX_XiaoShou"; the master table for a document).
QString ColumnName(DocumentColumn column);
// Its heading in the listings ("销售").
QString ColumnLabel(DocumentColumn column);

struct DocumentDifference {
    QString warehouseId;  // CK_ID, which pairs a stored document with a recomputed one
    QString outletNo;     // the recomputed document's outlet; empty for a document only stored
    QString itemNo;       // empty for a difference of a whole document
    QString itemName;     // the item's name on either side, for reading
    DocumentColumn column = DocumentColumn::Document;
    QVariant stored;  // null when the stored documents lack the document or the row
    QVariant now;     // null when the recomputation lacks it
};

// Documents pair by warehouse id, the k-th stored with the k-th recomputed of the same id, and
// rows within a pair by item number likewise. Of a pair of rows every compared column that
// differs is one difference; a row on one side only gives its name and each quantity that is not
// 0; a document on one side only gives itself, then its rows. In the order of the recomputation,
// then what is only stored in the order it was written.
std::vector<DocumentDifference> CompareDocuments(const std::vector<SalesDocument> &stored,
                                                 const std::vector<SalesDocument> &now);

#pragma once
// The tables that the headless command prints of documents and of their differences.
#include "generate/DocumentComparison.h"
#include "generate/DocumentRows.h"

#include <QDate>
#include <QString>
#include <vector>

// The documents as the demo prints them from the database: the master rows with the outlet and
// its name, then the detail rows.
QString DocumentListing(const std::vector<SalesDocument> &documents);

// One line per difference: day, outlet, warehouse, item number and name, what differs, the
// stored value and the value now; 无 where a side has no such document or row.
QString DifferenceListing(const QDate &day, const std::vector<DocumentDifference> &differences);

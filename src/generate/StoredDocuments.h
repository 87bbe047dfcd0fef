#pragma once
// The sales documents that the database holds for a business date, read back as a run wrote them.
#include "generate/DocumentRows.h"

#include <cstdint>
#include <vector>

class TADOConnection;

// Every master row of the date's Unix time stamp in the order of its key, each with its detail
// rows in the order of theirs; a master row without detail rows comes with none. The outlet of a
// document is not stored and stays empty. Errors leave as exceptions.
std::vector<SalesDocument> ReadStoredDocuments(TADOConnection &connection, uint32_t businessDateStamp);

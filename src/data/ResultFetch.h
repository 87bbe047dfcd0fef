#pragma once
#include "data/Provider.h"

#include <QSqlQuery>

// Copies every remaining row of an executed statement into memory. Returns false when fetching
// failed part-way; the query's lastError() then tells why.
bool ReadAllRows(QSqlQuery &query, ResultSet &result);

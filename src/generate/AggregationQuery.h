#pragma once
#include <QString>

// Doubles every single quote and encloses the text in single quotes: one SQL string literal.
QString QuotedSqlText(const QString &text);

// The per-outlet query: for the business date (its SQL date text, quotes included) and one
// outlet, one row per warehouse-linked item issued there that day or held there as stored
// liquor, with the quantities by kind, their total and the stock.
QString OutletSalesQuery(const QString &sqlDateText, const QString &outletNo);

#pragma once
#include <QString>

// The one table that a plain "SELECT ... FROM <table> [alias] [WHERE ...] [ORDER BY ...]" reads,
// so that rows inserted on its result can be written to that table. Empty when the statement is
// anything else: a join, several tables, a subquery as source, DISTINCT, GROUP BY, UNION.
QString SingleBaseTable(const QString &sql);

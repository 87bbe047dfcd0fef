#pragma once
// The rewrites that TranslateToSqlite runs over a statement, in the order it runs them: the
// spellings, the comparisons, the GROUP BY terms, and last the FULL JOINs, which take the
// rewritten comparisons of their halves as they are. Internal to the SQLite dialect.
#include "data/sqlite/SqliteDialect.h"
#include "data/sqlite/SqliteRewriteStatement.h"

namespace SqliteRewrite {

// SqliteRewriteSyntax.cpp
void TopToLimit(Statement &statement);
void IsNullToIfNull(Statement &statement);
void UnicodeTextPrefix(Statement &statement);
void BracketsWithDoubledClosing(Statement &statement);

// SqliteRewriteComparisons.cpp, with the date forms of SqliteRewriteDates.cpp. Throws
// EOleException(ResultCode::Conversion) when a text compared with a date column is no date.
void Comparisons(Statement &statement, const SqliteColumns &columns);

// SqliteRewriteGroupBy.cpp
void GroupByTerms(Statement &statement, const SqliteColumns &columns);

// SqliteRewriteFullJoin.cpp
void FullJoins(Statement &statement, const SqliteColumns &columns);

} // namespace SqliteRewrite

#pragma once
// Rewrites a statement written in SQL Server's dialect so that SQLite runs it with the same
// meaning. Works on tokens: quoted texts, quoted identifiers and comments pass through unchanged,
// except the date texts named below.
//
//   SELECT [DISTINCT|ALL] TOP n ...   ->  SELECT ... LIMIT n   (LIMIT at the end of that SELECT)
//   ISNULL(a, b)                      ->  IFNULL(a, b)
//   date_column <op> 'date text'      ->  date_column <op> 'YYYY-MM-DD HH:MM:SS.SSS'
//     (either side, <op> one of = <> != < <= > >= !< !>; also BETWEEN ... AND ... and IN (...))
//   N'text'                           ->  'text'
//   [name with ]] inside]             ->  "name with ] inside"
// FULL JOIN is left as it is. A TOP followed by PERCENT or WITH TIES is left for SQLite to reject.
// A statement with an unterminated text, quoted name or comment is returned unchanged.
#include <QSet>
#include <QString>

// dateColumns: lower-case names of the columns declared DATETIME or DATE. A column reference
// matches by its last part (MT.MT_Date matches mt_date), without regard to case.
// Throws EOleException(ResultCode::Conversion) when a text compared with a date column is no date.
QString TranslateToSqlite(const QString &sql, const QSet<QString> &dateColumns);

// Reads a date text as SQL Server reads it into a datetime under its default language
// (us_english, month-day-year) and returns the stored form 'YYYY-MM-DD HH:MM:SS.SSS' (without
// quotes). Forms: yyyy/m/d, yyyy-m-d, yyyy.m.d, m/d/yy, m/d/yyyy, m-d-yyyy, m.d.yyyy, yyyymmdd,
// yymmdd, each optionally followed by blanks (or T after yyyy-mm-dd) and hh:mm[:ss[.fff]].
// Two-digit years 00-49 are 2000-2049, 50-99 are 1950-1999. Years before 1753 are out of range,
// as in SQL Server's datetime. Milliseconds are kept as written (not rounded to 1/300 s).
// Throws EOleException(ResultCode::Conversion), native error 241 for a text of no known form,
// 242 for a date or time out of range (February 30, month 13, hour 24).
QString ParseSqlServerDateText(const QString &text);

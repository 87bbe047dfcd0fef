#pragma once
// Rewrites a statement written in SQL Server's dialect so that SQLite runs it with the same
// meaning. Works on tokens: quoted texts, quoted identifiers and comments pass through unchanged,
// except the texts of the comparisons named below.
//
//   SELECT [DISTINCT|ALL] TOP n ...   ->  SELECT ... LIMIT n   (LIMIT at the end of that SELECT)
//   ISNULL(a, b)                      ->  IFNULL(a, b)
//   N'text'                           ->  'text'
//   [name with ]] inside]             ->  "name with ] inside"
//
// Dates. SQL Server compares the datetimes that a date column and a date text denote; a SQLite
// file holds dates as texts in any of SQLite's forms (2018-12-03, 2018-12-03 00:00,
// 2018-12-03 00:00:00, 2018-12-03 00:00:00.000, the same with T for the blank, one to three
// digits of the fraction). A comparison of a date column with a date text (either side, = <> !=
// < <= > >= !< !>, [NOT] BETWEEN, [NOT] IN a list of texts) becomes a test of the datetime:
//   col = 'text'     ->  (col >= 'YYYY-MM-DD' AND col < 'YYYY-MM-DD~' AND col IN (every form of it))
//   col <= 'text'    ->  (col < 'YYYY-MM-DD~' AND <col in a date form> AND <its datetime> <= '...')
// The range on the stored text lets an index on the column serve; a stored value in no date form
// matches no date.
//
// Trailing blanks. SQL Server compares texts as if the shorter were padded with blanks; SQLite
// compares them as they are. Every comparison of texts (a text column with a text or another
// column, [NOT] IN and BETWEEN of texts) is made with SQLite's RTRIM collation, which ignores
// trailing blanks and nothing else, and so is every column that a GROUP BY names. In a WHERE or
// ON clause an equality keeps the column's index usable by a range that holds every text with
// the same start:
//   col = 'x'        ->  (col >= 'x' AND col < 'x!' AND NOT (col <> 'x' COLLATE RTRIM))
//   a = b            ->  (NOT (a <> b COLLATE RTRIM) AND likelihood(a >= rtrim(b),0.01)
//                          AND likelihood(a < blank_bound(b),0.01) AND the same with b for a)
// (blank_bound(b) is b||'!', a function of the program's own that every connection it opens has:
// see SqliteFunctions.h.)
// (NOT ... <> rather than =: SQLite would serve an = from an automatic index built without the
// collation, and miss rows.)
// where the range on a side is left out when the table that its alias names (in a FROM clause
// of the statement) has no index led by that column: it would only cost time.
// Comparisons with numbers or with numeric columns are left as they are.
//
// FULL JOIN. SQLite 3.40 runs X FULL JOIN Y as a loop over every pair of rows. The shape
//   SELECT list FROM (subquery) a FULL [OUTER] JOIN (subquery) b ON a.c = b.d   (ending the SELECT)
// becomes X left-joined to Y plus the rows of Y that match no row of X (told by a marker column
// of X's rows), with both halves as CTEs; for text columns an rtrim() key of each half lets
// SQLite join them through an automatic index, and the ON test stays to decide. Other FULL
// JOINs are left as they are.
//
// A TOP followed by PERCENT or WITH TIES is left for SQLite to reject.
// A statement with an unterminated text, quoted name or comment is returned unchanged.
#include <QSet>
#include <QString>

// What the rewrite needs to know of a file's columns, by lower-case name. A column reference
// matches by its last part (MT.MT_Date matches mt_date), without regard to case.
struct SqliteColumns {
    QSet<QString> all;     // every column name
    QSet<QString> dates;   // declared as a date (DATETIME, DATE, ...) in some table
    QSet<QString> texts;   // of SQLite's text affinity in every table that has the name
    QSet<QString> numbers; // of a numeric affinity, and no date, in every table that has the name

    QSet<QString> indexed; // "table.column" of every column that leads an index of its table

    // Takes one column of one table (or view) with its declared type.
    void Add(const QString &name, const QString &declaredType);
    // Takes the first column of an index (or a rowid key) of a table.
    void AddIndexed(const QString &table, const QString &column);
};

// Throws EOleException(ResultCode::Conversion) when a text compared with a date column is no date.
// FullJoinForm::AsWritten leaves every FULL JOIN as it is (the benchmark's literal floor).
enum class FullJoinForm { Rewritten, AsWritten };
QString TranslateToSqlite(const QString &sql, const SqliteColumns &columns, FullJoinForm fullJoin = FullJoinForm::Rewritten);

// Reads a date text as SQL Server reads it into a datetime under its default language
// (us_english, month-day-year) and returns the stored form 'YYYY-MM-DD HH:MM:SS.SSS' (without
// quotes). Forms: yyyy/m/d, yyyy-m-d, yyyy.m.d, m/d/yy, m/d/yyyy, m-d-yyyy, m.d.yyyy, yyyymmdd,
// yymmdd, each optionally followed by blanks (or T after yyyy-mm-dd) and hh:mm[:ss[.fff]].
// Two-digit years 00-49 are 2000-2049, 50-99 are 1950-1999. Years before 1753 are out of range,
// as in SQL Server's datetime. Milliseconds are kept as written (not rounded to 1/300 s).
// Throws EOleException(ResultCode::Conversion), native error 241 for a text of no known form,
// 242 for a date or time out of range (February 30, month 13, hour 24).
QString ParseSqlServerDateText(const QString &text);

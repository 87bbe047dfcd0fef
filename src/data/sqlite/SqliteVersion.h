#pragma once
// The translated statements use SQL that older SQLite libraries do not know: the outlet query
// is a FULL JOIN, which SQLite reads from 3.39.0 on. An older library would fail every outlet
// query with a syntax error deep inside a run; the provider asks at open instead.

// The oldest SQLite that runs every translated statement, as sqlite3_libversion_number() counts.
constexpr int kSqliteVersionNeeded = 3039000;

// "3.39.0" for 3039000.
class QString;
QString SqliteVersionText(int versionNumber);

// Throws EOleException(ResultCode::Fail) naming both versions when versionNumber, a library's
// sqlite3_libversion_number(), is older than kSqliteVersionNeeded.
void RequireSqliteVersion(int versionNumber);

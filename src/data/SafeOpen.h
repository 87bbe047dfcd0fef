#pragma once
// Opens a query and turns every failure into false:
// - the query's connection is closed: false at once; nothing is opened, written or shown;
// - a provider failure with the generic code 0x80004005: the statement is written to
//   "SQLError.log" in the current directory (replacing an earlier file; a failure to write is
//   not reported), the connection is closed, false;
// - any other provider failure: false, silently;
// - any other Exception: its message through MsgBox(message, 0), false.
// Exceptions not derived from Exception pass on.

#include <QString>

class TADOQuery;

bool SafeOpen(TADOQuery &query);

// SafeOpen without its message box: the same results, files and closing, except that an
// Exception other than the provider's passes on. A caller that holds a transaction uses it to end
// the transaction before it reports, so that nothing stays locked while the operator reads.
bool OpenGuarded(TADOQuery &query);

// Writes the text to "SQLError.log" in the current directory, replacing an earlier file; a
// failure to write is not reported.
void WriteSqlErrorFile(const QString &text);

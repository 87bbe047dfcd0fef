#pragma once
// SQLite's errors as the provider error of the program: the result code of the table in the
// design note, SQLite's own result code (extended where SQLite gave one) as the native error, and
// texts that name the database file whenever the error is about the file itself.
#include "base/Exception.h"

#include <QString>

// message: SQLite's text, or the program's text that holds it.
EOleException SqliteError(int resultCode, const QString &message);

// True for the errors that concern the database file rather than the statement: it cannot be
// opened, is no database, is damaged, cannot be written, the disk is full, or another process
// holds its lock.
bool IsFileError(int resultCode);

// The program's texts about a database file, each naming the file as the user gave it; `reason`
// is SQLite's text or the program's own.
QString CannotOpenFileText(const QString &file, const QString &reason);
QString FileErrorText(const QString &file, const QString &reason);

#pragma once
// One open SQLite database file, owned: opened with sqlite3_open_v2 in the constructor, closed with
// sqlite3_close_v2 in the destructor. Statements (TSqliteStatement) hold a reference to it and
// must be finalized first, so an owner declares the connection before its statements.
#include "base/Exception.h"

#include <QString>

struct sqlite3;

class TSqliteConnection {
public:
    enum class Access {
        ExistingReadWrite, // a venue database: an existing file, opened for writing, never created
        ReadOnly,          // read only; a missing file is an error
        CreateReadWrite,   // made when missing (the tools, the tests); ":memory:" for a database in memory
    };

    // Throws EOleException(Fail) naming the file when it is missing (ExistingReadWrite, ReadOnly)
    // or cannot be opened; the native error is SQLite's result code.
    TSqliteConnection(const QString &file, Access access, int busyTimeoutMs = 5000);
    ~TSqliteConnection();
    TSqliteConnection(const TSqliteConnection &) = delete;
    TSqliteConnection &operator=(const TSqliteConnection &) = delete;

    sqlite3 *Handle() const noexcept { return m_handle; }
    // As the user gave it.
    const QString &File() const noexcept { return m_file; }

    // The error that SQLite reports on the connection for `resultCode`, with its text; an error
    // about the file names the file.
    EOleException Error(int resultCode) const;

private:
    const QString m_file;
    sqlite3 *m_handle = nullptr;
};

#pragma once
// What a value is bound to a statement's marker as: its bytes in an ODBC C type, and the SQL type
// they reach the server as. Text goes as wide characters (nvarchar(4000), or nvarchar(max) when
// longer), so that no character depends on a code page on the way; bytes as varbinary(8000) or
// varbinary(max); whole numbers as bigint, so that no value is cut to 32 bits; date-times to the
// millisecond. The declared sizes do not follow the value's length.
#include <QByteArray>
#include <QVariant>
#include <cstdint>

struct OdbcParameter {
    bool isNull = false;
    QByteArray data;          // the value's bytes in cType; empty for NULL
    short cType = 0;          // SQL_C_...
    short sqlType = 0;        // SQL_...
    std::uint64_t columnSize = 1; // SQLULEN on every 64-bit platform
    short digits = 0;
};

// A null QVariant and a null QString give NULL (as nvarchar(4000)); an empty text is no NULL.
OdbcParameter OdbcParameterFor(const QVariant &value);

#pragma once
// What a value is bound to a statement's marker as: its bytes in an ODBC C type, and the SQL type
// they reach the server as. Text goes as wide characters (nvarchar, or nvarchar(max) when long),
// so that no character depends on a code page on the way; whole numbers as bigint, so that no
// value is cut to 32 bits; date-times to the millisecond.
#include <QByteArray>
#include <QVariant>

struct OdbcParameter {
    bool isNull = false;
    QByteArray data;          // the value's bytes in cType; empty for NULL
    short cType = 0;          // SQL_C_...
    short sqlType = 0;        // SQL_...
    unsigned long columnSize = 1; // SQLULEN
    short digits = 0;
};

// A null QVariant and a null QString give NULL (as nvarchar); an empty text is no NULL.
OdbcParameter OdbcParameterFor(const QVariant &value);

#pragma once
// A column of a query, read from the query's current row or, while a row is being inserted,
// read from and assigned to that row. A light handle: it lives no longer than the query's result.
#include <QString>
#include <QVariant>
#include <cstdint>

class TADOQuery;

class TField {
public:
    TField(TADOQuery *query, int index);

    // NULL reads as 0; a fraction rounds to nearest, halves to even; text must be the decimal
    // text of an integer (blanks around it allowed). Throws EConvertError otherwise or when the
    // value lies outside 32 bits.
    int32_t AsInteger() const;
    int64_t AsLargeInt() const;
    // NULL reads as empty text; an integer as its decimal digits; a fraction as the shortest text
    // that reads back as the same number.
    QString AsString() const;
    QVariant Value() const;
    bool IsNull() const;

    // Only on a row being inserted (else EDatabaseError). The value is converted to the column's
    // declared type: text given to an integer column must be an integer text, else EConvertError.
    void SetAsString(const QString &value);
    void SetAsInteger(int64_t value);
    void SetValue(const QVariant &value);

private:
    TADOQuery *m_query;
    int m_index;
};

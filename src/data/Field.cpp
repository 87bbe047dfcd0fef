/*
 * A handle that pairs a query with a column index. Every read goes through the query's ValueAt and
 * every write through AssignAt, so reads see the row being inserted or the current row, and may
 * fetch a held-back generated key.
 */
#include "data/Field.h"

#include "data/ADOQuery.h"
#include "data/ValueConversion.h"

TField::TField(TADOQuery *query, int index) : m_query(query), m_index(index) {}

int32_t TField::AsInteger() const
{
    return VariantToInteger(Value());
}

int64_t TField::AsLargeInt() const
{
    return VariantToLargeInt(Value());
}

QString TField::AsString() const
{
    return VariantToString(Value());
}

QVariant TField::Value() const
{
    return m_query->ValueAt(m_index);
}

bool TField::IsNull() const
{
    return Value().isNull();
}

void TField::SetAsString(const QString &value)
{
    m_query->AssignAt(m_index, QVariant(value));
}

void TField::SetAsInteger(int64_t value)
{
    // Passed as qlonglong so the full 64-bit value reaches AssignAt, which converts it to the
    // column's type.
    m_query->AssignAt(m_index, QVariant(static_cast<qlonglong>(value)));
}

void TField::SetValue(const QVariant &value)
{
    m_query->AssignAt(m_index, value);
}

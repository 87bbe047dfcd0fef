#include "data/sqlserver/OdbcBoundParameters.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>

namespace {

bool SameType(const OdbcParameter &a, const OdbcParameter &b)
{
    return a.cType == b.cType && a.sqlType == b.sqlType && a.columnSize == b.columnSize && a.digits == b.digits;
}

bool Widens(const OdbcParameter &bound, const OdbcParameter &value)
{
    return bound.cType == value.cType
           && ((bound.sqlType == SQL_WLONGVARCHAR && value.sqlType == SQL_WVARCHAR)
               || (bound.sqlType == SQL_LONGVARBINARY && value.sqlType == SQL_VARBINARY));
}

// Room for the value and twice as much, so that a column of texts of different lengths is not
// bound again at every longer one; at least room for the common short text, and a valid address
// for NULL and empty values.
QByteArray BufferFor(qsizetype bytes)
{
    return QByteArray(qMax<qsizetype>(2 * bytes, 256), '\0');
}

} // namespace

bool TOdbcBoundParameters::Fill(Slot &slot, const OdbcParameter &value)
{
    if (value.isNull) {
        slot.indicator = SQL_NULL_DATA;
        return true;
    }
    // A marker bound as nvarchar(max) or varbinary(max) takes the shorter ones too.
    bool fits = SameType(slot.declared, value) || Widens(slot.declared, value);
    if (!fits)
        slot.declared = OdbcParameter{false, {}, value.cType, value.sqlType, value.columnSize, value.digits};
    if (value.data.size() > slot.buffer.size()) {
        slot.buffer = BufferFor(value.data.size());
        fits = false;
    }
    std::memcpy(slot.buffer.data(), value.data.constData(), size_t(value.data.size()));
    slot.indicator = std::int64_t(value.data.size());
    return fits;
}

TOdbcBoundParameters::Binding TOdbcBoundParameters::Assign(const QVector<QVariant> &values)
{
    Binding binding;
    if (size_t(values.size()) != m_slots.size()) {
        binding.reset = true;
        m_slots.assign(size_t(values.size()), Slot{});
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        Slot &slot = m_slots[size_t(i)];
        const OdbcParameter value = OdbcParameterFor(values.at(i));
        if (binding.reset) {
            slot.declared = OdbcParameter{false, {}, value.cType, value.sqlType, value.columnSize, value.digits};
            slot.buffer = BufferFor(value.data.size());
        }
        if (!Fill(slot, value) || binding.reset)
            binding.bind.push_back(size_t(i));
    }
    return binding;
}

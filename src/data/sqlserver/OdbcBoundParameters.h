#pragma once
// The values of a statement's markers, bound once. FreeTDS prepares a statement again
// (sp_unprepare and sp_prepexec: two more round trips) whenever one of its markers is bound again,
// so each marker keeps the type it was bound with (its declared size fixed, see OdbcParameterFor)
// and a buffer of its own, and a later execution copies its value into that buffer. A marker is
// bound again only when its value needs another type, or more room than its buffer has.
#include "data/sqlserver/OdbcParameter.h"

#include <QVector>

#include <vector>

class TOdbcBoundParameters {
public:
    struct Slot {
        OdbcParameter declared; // the type, size and digits it is bound with (data unused)
        QByteArray buffer;      // the value's bytes, where the binding points
        std::int64_t indicator = 0; // SQLLEN: the value's length in bytes, or SQL_NULL_DATA
    };
    struct Binding {
        bool reset = false;         // every marker is bound anew: unbind them all first
        std::vector<size_t> bind;   // the markers to bind before the next execution
    };

    // Copies the values into the slots and says which markers to bind. A NULL keeps its marker's
    // type. When the count of values differs from the last, every marker is bound anew.
    Binding Assign(const QVector<QVariant> &values);
    Slot &At(size_t index) { return m_slots[index]; }
    void Clear() { m_slots.clear(); }

private:
    // False when the value does not fit the slot as bound.
    static bool Fill(Slot &slot, const OdbcParameter &value);

    std::vector<Slot> m_slots;
};

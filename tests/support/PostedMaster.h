#pragma once
// A document's master row posted on its query, as the run posts one; its key as the program reads
// it, right after posting.
#include "data/ADOQuery.h"
#include "data/Field.h"

#include <QString>

inline int PostMaster(TADOQuery &master, int warehouse)
{
    master.Insert();
    master.FieldByName(QStringLiteral("CS_ID")).SetAsInteger(12);
    master.FieldByName(QStringLiteral("CK_ID")).SetAsInteger(warehouse);
    master.FieldByName(QStringLiteral("CKYYXS_Date")).SetAsInteger(1705294710);
    master.Post();
    return master.FieldByName(QStringLiteral("CKYYXS_ID")).AsInteger();
}

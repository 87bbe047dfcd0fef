/*
 * A handle makes its query on the connection, closes it on destruction, and lends it out.
 */
#include "data/uSafeObj.h"

TSafeQuery::TSafeQuery(TADOConnection *connection) : m_query(std::make_unique<TADOQuery>(connection)) {}

TSafeQuery::~TSafeQuery()
{
    m_query->Close();
}

TADOQuery *TSafeQuery::GetQuery()
{
    return m_query.get();
}

SafeQueryRef NewSafeQuery(TADOConnection *connection)
{
    return std::make_shared<TSafeQuery>(connection);
}

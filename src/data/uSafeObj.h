#pragma once
// Query handles: a handle owns one query on a connection and frees it when the last reference is
// released, however the scope holding it is left. The connection stays open.
#include "data/ADOQuery.h"

#include <memory>

class TADOConnection;

class ISafeQuery {
public:
    virtual ~ISafeQuery() = default;
    // The owned query, lent: not to be used once the last reference to the handle is gone.
    virtual TADOQuery *GetQuery() = 0;
};

using SafeQueryRef = std::shared_ptr<ISafeQuery>;

class TSafeQuery : public ISafeQuery {
public:
    explicit TSafeQuery(TADOConnection *connection);
    ~TSafeQuery() override;
    TSafeQuery(const TSafeQuery &) = delete;
    TSafeQuery &operator=(const TSafeQuery &) = delete;

    TADOQuery *GetQuery() override;

private:
    std::unique_ptr<TADOQuery> m_query;
};

SafeQueryRef NewSafeQuery(TADOConnection *connection);

#pragma once
#include "generate/RunHost.h"

class TADOConnection;

enum class RunOutcome {
    Written,    // every linked outlet got its document; the transaction is committed
    Refused,    // a check failed and its message was shown; nothing written
    NotOpened,  // the outlet query could not be opened; nothing written, the host told
};

// One generation run for the host's business date, all or nothing: the checks and the writes run
// in one transaction that holds the database's write lock, so a failure leaves nothing behind and
// two runs for one date never both write. Errors leave as exceptions after the rollback.
RunOutcome RunGeneration(TADOConnection &connection, IRunHost &host);

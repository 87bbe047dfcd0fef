#pragma once
#include "generate/RunHost.h"

#include <vector>

class TADOConnection;

enum class RunOutcome {
    Written,    // every linked outlet got its document; the transaction is committed (rolled back in a dry run)
    Refused,    // a check failed and its message was shown; nothing written
    NotOpened,  // the outlet query could not be opened; nothing written, the host told
};

// Which check refused, so that a caller can tell a day that needs nothing (its documents are
// there, it had no closed bill) from a venue that is not set up, without reading the message.
enum class RunRefusal {
    None,
    NoModeSetting,
    NotCloudWarehouse,
    NoBusinessData,
    DocumentsExist,
    NoLinkedOutlet,
};

struct RunOptions {
    // Everything as in a real run, rows included, then a rollback instead of the commit; no
    // completion message.
    bool dryRun = false;
    // A dry run for a date whose documents may be there, to compare them with: the documents
    // stored for the date are read into RunReport::stored inside the transaction before anything
    // is written, and the check for existing documents is left out; every other check stays.
    bool readStored = false;
};

struct RunReport {
    RunOutcome outcome = RunOutcome::Refused;
    RunRefusal refusal = RunRefusal::None;
    int documents = 0;   // master rows written (committed, or rolled back in a dry run)
    int detailRows = 0;
    std::vector<SalesDocument> stored;  // with RunOptions::readStored
};

// One generation run for the host's business date, all or nothing: the checks and the writes run
// in one transaction that holds the database's write lock, so a failure leaves nothing behind and
// two runs for one date never both write. Errors leave as exceptions after the rollback.
RunReport RunGeneration(TADOConnection &connection, IRunHost &host, const RunOptions &options);
// The window's run: a real one, of which only the outcome matters.
RunOutcome RunGeneration(TADOConnection &connection, IRunHost &host);

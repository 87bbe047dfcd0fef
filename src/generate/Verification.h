#pragma once
// Checking a day whose documents were written: are they still what a run would write now?
#include "generate/DocumentComparison.h"
#include "generate/GenerationRun.h"

#include <vector>

class TADOConnection;

enum class VerifyOutcome {
    Match,      // the stored documents are what a run would write now; also when neither has any
    Differs,    // they differ; the differences say where
    Missing,    // no detail row is stored for the date (so a run would not refuse), and a run would
                // write documents
    Refused,    // a check that needs a person refused (its message shown): nothing to compare with
    NotOpened,  // the outlet query could not be opened (the host told)
};

struct VerifyReport {
    VerifyOutcome outcome = VerifyOutcome::Refused;
    RunRefusal refusal = RunRefusal::None;
    std::vector<SalesDocument> stored;
    std::vector<SalesDocument> now;  // as the run would write them, keys and all
    std::vector<DocumentDifference> differences;
};

// For the host's business date: reads the stored documents and computes the documents as a run
// would, in one transaction that it rolls back, and compares them. Every check of a run applies
// except the one for existing documents; a date without closed bills recomputes to no documents.
// Writes nothing that stays. Errors leave as exceptions after the rollback.
VerifyReport VerifyDocuments(TADOConnection &connection, IRunHost &host);

// The number of detail rows of the documents.
int DetailRowCount(const std::vector<SalesDocument> &documents);

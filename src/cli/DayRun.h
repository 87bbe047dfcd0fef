#pragma once
// One business day's run of the headless command and what is reported of it.
#include "generate/DocumentComparison.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

enum class DayOutcome {
    Written,  // the documents were written (in a dry run: would have been, and were rolled back)
    Skipped,  // refused because the day needs nothing: its documents are there, or it had no closed bill
    Refused,  // refused by any other check: the venue needs a person to set it up
    Error,    // an error stopped the run, or the outlet query could not be opened
    // A verification's results besides Refused and Error:
    Match,    // the stored documents are what a run would write now
    Differs,  // they differ
    Missing,  // none are stored, and a run would write some
};

enum class DayMode { Generate, DryRun, Verify };

struct DayResult {
    QDate date;
    DayOutcome outcome = DayOutcome::Error;
    QString message;
    std::optional<uint32_t> resultCode;  // the provider's result code of an error
    int documents = 0;   // written; in a dry run or a verification, what a run would write
    int detailRows = 0;
    double seconds = 0;
    // A verification's: what is stored, and where it differs from what a run would write.
    int storedDocuments = 0;
    int storedDetailRows = 0;
    std::vector<DocumentDifference> differences;
};

struct DaySettings {
    QString connectionString;
    DayMode mode = DayMode::Generate;
    bool json = false;   // standard output carries the JSON lines alone
    bool range = false;  // each line of a day's messages starts with its date
};

// Runs one day on a connection of its own: its own transaction, checks and messages. Every error
// becomes the day's result, so that the days after it still run.
DayResult RunDay(const QDate &day, const DaySettings &settings);

// The exit code of a verification that found a day whose documents differ or are missing.
inline constexpr int kDiffersExitCode = 3;

// 0 written, skipped or matching (nothing to do: a scheduler's service has succeeded); 2 refused
// (a person has to set the venue up); 1 error; 3 differing or missing documents.
int ExitCode(const DayResult &result);
// The highest of the days' codes 1 and 2 (a day that could not be run or checked); else 3 when a
// day's documents differ or are missing; else 0.
int ExitCode(const std::vector<DayResult> &results);

// One compact JSON object, without the line end.
QByteArray DayJson(const DayResult &result, DayMode mode);

// The end table of a range: date, outcome, documents, detail rows (stored ones and the number of
// differences for a verification), seconds.
QString ResultTable(const std::vector<DayResult> &results, DayMode mode);

#pragma once
// One business day's run of the headless command and what is reported of it.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct WrittenDocument;

enum class DayOutcome {
    Written,  // the documents were written (in a dry run: would have been, and were rolled back)
    Skipped,  // refused because the day needs nothing: its documents are there, or it had no closed bill
    Refused,  // refused by any other check: the venue is not set up for it
    Error,    // an error stopped the run, or the outlet query could not be opened
};

struct DayResult {
    QDate date;
    DayOutcome outcome = DayOutcome::Error;
    QString message;
    std::optional<uint32_t> resultCode;  // the provider's result code of an error
    int documents = 0;
    int detailRows = 0;
    double seconds = 0;
};

struct DaySettings {
    QString connectionString;
    bool dryRun = false;
    bool json = false;   // standard output carries the JSON lines alone
    bool range = false;  // each line of a day's messages starts with its date
};

// Runs one day on a connection of its own: its own transaction, checks and messages. Every error
// becomes the day's result, so that the days after it still run.
DayResult RunDay(const QDate &day, const DaySettings &settings);

// 0 written, 2 refused, 1 error. A skipped day is 0 in a range; a single day's run keeps the
// run's own code for every refusal, 2.
int ExitCode(const DayResult &result, bool range);
// The highest code of the days.
int ExitCode(const std::vector<DayResult> &results, bool range);

// One compact JSON object, without the line end.
QByteArray DayJson(const DayResult &result, bool dryRun);

// The end table of a range: date, outcome, documents, detail rows, seconds.
QString ResultTable(const std::vector<DayResult> &results, bool dryRun);

// The documents as the demo prints them from the database: the master rows, then the detail rows.
QString DocumentListing(const std::vector<WrittenDocument> &documents);

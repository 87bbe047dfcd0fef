/*
 * Verifies a day by running the generation with readStored set, through a host wrapper that
 * records every master and detail row the run reports. The recorded rows become the documents a
 * run would write now. They are compared with the stored ones read by the same run. The run's
 * outcome and refusal then decide the verification outcome.
 */
#include "generate/Verification.h"

#include <numeric>

namespace {

// Hands everything on to the caller's host and keeps the rows the run writes.
class TRowKeepingHost : public IRunHost {
public:
    explicit TRowKeepingHost(IRunHost &inner) : m_inner(inner) {}

    TDateTime BusinessDate() const override { return m_inner.BusinessDate(); }
    void ShowMessage(const QString &text) override { m_inner.ShowMessage(text); }
    void ShowCompletion(const QString &text) override { m_inner.ShowCompletion(text); }
    void ShowNotOpened() override { m_inner.ShowNotOpened(); }
    void SetStatusText(const QString &text) override { m_inner.SetStatusText(text); }
    void OutletStarted(int index, int count) override { m_inner.OutletStarted(index, count); }
    void MasterRowWritten(int32_t documentId, const Outlet &outlet, const MasterRow &row) override
    {
        // Each master row opens a new document; the detail rows reported after it belong to it
        // until the next master row.
        documents.push_back({documentId, outlet, row, {}});
        m_inner.MasterRowWritten(documentId, outlet, row);
    }
    void DetailRowWritten(const DetailRow &row) override
    {
        // A detail row reported before any master row has no document to join, so it is only
        // forwarded.
        if (!documents.empty())
            documents.back().details.push_back(row);
        m_inner.DetailRowWritten(row);
    }

    std::vector<SalesDocument> documents;

private:
    IRunHost &m_inner;
};

VerifyOutcome OutcomeOf(const RunReport &run, const VerifyReport &report)
{
    // An outlet query that could not be opened wins over every other outcome, whatever the
    // refusal.
    if (run.outcome == RunOutcome::NotOpened)
        return VerifyOutcome::NotOpened;
    // Without closed bills a run writes nothing: what is stored for the date then differs.
    const bool recomputed = run.outcome == RunOutcome::Written || run.refusal == RunRefusal::NoBusinessData;
    if (!recomputed)
        return VerifyOutcome::Refused;
    // Documents count as there only with a detail row, as for the check that a run makes.
    if (DetailRowCount(report.stored) == 0 && !report.now.empty())
        return VerifyOutcome::Missing;
    return report.differences.empty() ? VerifyOutcome::Match : VerifyOutcome::Differs;
}

}

VerifyReport VerifyDocuments(TADOConnection &connection, IRunHost &host)
{
    // The wrapper lives on this frame, so it outlives the run, which calls it for every row.
    TRowKeepingHost keeping(host);
    RunOptions options;
    options.readStored = true;
    RunReport run = RunGeneration(connection, keeping, options);

    VerifyReport report;
    report.refusal = run.refusal;
    report.stored = std::move(run.stored);
    report.now = std::move(keeping.documents);
    // The comparison runs before the outcome is decided, since OutcomeOf reads its differences.
    report.differences = CompareDocuments(report.stored, report.now);
    report.outcome = OutcomeOf(run, report);
    // Differences are kept only for Match and Differs. For the other outcomes the lists are not a
    // like-for-like comparison.
    if (report.outcome == VerifyOutcome::Missing || report.outcome == VerifyOutcome::Refused
        || report.outcome == VerifyOutcome::NotOpened)
        report.differences.clear();
    return report;
}

int DetailRowCount(const std::vector<SalesDocument> &documents)
{
    // Sums the detail counts from 0 as int; an empty list gives 0.
    return std::accumulate(documents.begin(), documents.end(), 0,
                           [](int sum, const SalesDocument &d) { return sum + int(d.details.size()); });
}

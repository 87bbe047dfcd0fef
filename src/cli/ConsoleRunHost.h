#pragma once
#include "generate/RunHost.h"

#include <QStringList>
#include <cstdio>
#include <vector>

// The headless command's side of one day's run: completion on the completion stream (standard
// output, or standard error when standard output carries JSON), a refusing check, an outlet
// query that could not be opened and errors on standard error, each line after the day's prefix;
// progress on standard error while it is a terminal. It keeps what it said for the day's result,
// and for a dry run the rows written.
class TConsoleRunHost : public IRunHost {
public:
    TConsoleRunHost(TDateTime businessDate, std::FILE *completionStream, QString prefix, bool keepRows);
    ~TConsoleRunHost() override;

    TDateTime BusinessDate() const override { return m_businessDate; }
    void SetBusinessDate(TDateTime value) { m_businessDate = value; }
    void ShowMessage(const QString &text) override;
    void ShowCompletion(const QString &text) override;
    void ShowNotOpened() override;
    // On standard error, after the day's prefix; not one of the run's messages.
    void ShowNote(const QString &text) override;
    void SetStatusText(const QString &text) override;
    void OutletStarted(int index, int count) override;
    void MasterRowWritten(int32_t documentId, const Outlet &outlet, const MasterRow &row) override;
    void DetailRowWritten(const DetailRow &row) override;

    // An error that ended the run, on standard error; not one of the run's messages.
    void ReportError(const QString &text);
    // A line of the command's own on the completion stream, not prefixed.
    void Say(const QString &text);

    // Every message the run showed, in order.
    const QStringList &Messages() const { return m_messages; }
    const std::vector<SalesDocument> &Documents() const { return m_documents; }

private:
    void EndProgressLine();
    void Print(std::FILE *stream, const QString &text);

    TDateTime m_businessDate;
    std::FILE *m_completion;
    QString m_prefix;
    bool m_keepRows;
    bool m_progress;
    bool m_progressShown = false;
    QStringList m_messages;
    std::vector<SalesDocument> m_documents;
};

#pragma once
#include "generate/RunHost.h"

#include <cstdio>

// The headless command's side of a run: completion on standard output, a refusing check and an
// outlet query that could not be opened on standard error, progress on standard error while it
// is a terminal.
class TConsoleRunHost : public IRunHost {
public:
    explicit TConsoleRunHost(TDateTime businessDate);
    ~TConsoleRunHost() override;

    TDateTime BusinessDate() const override { return m_businessDate; }
    void ShowMessage(const QString &text) override;
    void ShowCompletion(const QString &text) override;
    void ShowNotOpened() override;
    void SetStatusText(const QString &text) override;
    void OutletStarted(int index, int count) override;

private:
    void EndProgressLine();
    void Print(std::FILE *stream, const QString &text);

    TDateTime m_businessDate;
    bool m_progress;
    bool m_progressShown = false;
};

/*
 * Prints one day's run to the console and remembers what it printed. Messages, the not-opened line
 * and errors go to standard error, while completions and the command's own lines go to the
 * completion stream; each print is flushed at once. While standard error is a terminal, an outlet
 * counter is redrawn in place on one line, and every later print first ends that line. Messages,
 * completions and the not-opened line are also collected for the day's result, and in a dry run so
 * are the master and detail rows as they are written.
 */
#include "cli/ConsoleRunHost.h"

#include <cstdio>
#include <unistd.h>

namespace {

// The text that ShowNotOpened both prints and records among the run's messages.
const char kOutletQueryNotOpened[] =
    "出品点查询无法打开，未写入任何数据。若为数据库的一般错误 (0x80004005)，"
    "该语句已写入当前目录的 SQLError.log";

}

// Whether progress is drawn is decided once, here: redirecting standard error to a file or pipe
// turns off both the outlet counter and the status lines.
TConsoleRunHost::TConsoleRunHost(TDateTime businessDate, std::FILE *completionStream, QString prefix, bool keepRows)
    : m_businessDate(businessDate),
      m_completion(completionStream),
      m_prefix(std::move(prefix)),
      m_keepRows(keepRows),
      m_progress(isatty(STDERR_FILENO) == 1)
{
}

TConsoleRunHost::~TConsoleRunHost()
{
    // Leaves the cursor on a fresh line if the run ended while the outlet counter was still
    // showing.
    EndProgressLine();
}

void TConsoleRunHost::EndProgressLine()
{
    // Clearing the flag makes later calls write nothing until OutletStarted draws the counter
    // again.
    if (m_progressShown) {
        std::fputc('\n', stderr);
        m_progressShown = false;
    }
}

void TConsoleRunHost::Print(std::FILE *stream, const QString &text)
{
    EndProgressLine();
    // With a range, the prefix is the day and a space, so each line says which day it belongs to.
    // Flushing keeps the order of lines across both streams the same as the order of the calls.
    std::fprintf(stream, "%s\n", (m_prefix + text).toLocal8Bit().constData());
    std::fflush(stream);
}

void TConsoleRunHost::ShowMessage(const QString &text)
{
    m_messages << text;
    Print(stderr, text);
}

void TConsoleRunHost::ShowCompletion(const QString &text)
{
    m_messages << text;
    Print(m_completion, text);
}

void TConsoleRunHost::ShowNote(const QString &text)
{
    // Printed like a message but kept out of Messages, so it never becomes part of the day's
    // result.
    Print(stderr, text);
}

void TConsoleRunHost::ShowNotOpened()
{
    // The window says nothing for the provider's failures here; a script needs a line.
    const QString text = QString::fromUtf8(kOutletQueryNotOpened);
    m_messages << text;
    Print(stderr, text);
}

void TConsoleRunHost::ReportError(const QString &text)
{
    Print(stderr, text);
}

void TConsoleRunHost::Say(const QString &text)
{
    EndProgressLine();
    // No prefix and no line end are added, so the caller supplies its own line feeds.
    std::fputs(text.toLocal8Bit().constData(), m_completion);
    std::fflush(m_completion);
}

void TConsoleRunHost::SetStatusText(const QString &text)
{
    // Status lines appear only on a terminal, and empty status text is ignored.
    if (m_progress && !text.isEmpty()) {
        std::fprintf(stderr, "%s\n", (m_prefix + text).toLocal8Bit().constData());
    }
}

void TConsoleRunHost::OutletStarted(int index, int count)
{
    if (!m_progress)
        return;
    // The index is zero-based but is shown counting from one: index 0 of 5 prints "1 / 5". The
    // carriage return and the missing line feed let the next outlet overwrite this one.
    std::fprintf(stderr, "\r%s出品点 %d / %d", m_prefix.toLocal8Bit().constData(), index + 1, count);
    std::fflush(stderr);
    m_progressShown = true;
}

void TConsoleRunHost::MasterRowWritten(int32_t documentId, const Outlet &outlet, const MasterRow &row)
{
    // Each master row starts a new document with no details yet.
    if (m_keepRows)
        m_documents.push_back({documentId, outlet, row, {}});
}

void TConsoleRunHost::DetailRowWritten(const DetailRow &row)
{
    // A detail row belongs to the most recent master row; one that arrives before any master is
    // dropped.
    if (m_keepRows && !m_documents.empty())
        m_documents.back().details.push_back(row);
}

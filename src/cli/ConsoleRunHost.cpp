#include "cli/ConsoleRunHost.h"

#include <cstdio>
#include <unistd.h>

namespace {

const char kOutletQueryNotOpened[] =
    "出品点查询无法打开，未写入任何数据。若为数据库的一般错误 (0x80004005)，"
    "该语句已写入当前目录的 SQLError.log";

}

TConsoleRunHost::TConsoleRunHost(TDateTime businessDate)
    : m_businessDate(businessDate), m_progress(isatty(STDERR_FILENO) == 1)
{
}

TConsoleRunHost::~TConsoleRunHost()
{
    EndProgressLine();
}

void TConsoleRunHost::EndProgressLine()
{
    if (m_progressShown) {
        std::fputc('\n', stderr);
        m_progressShown = false;
    }
}

void TConsoleRunHost::Print(std::FILE *stream, const QString &text)
{
    EndProgressLine();
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stream);
}

void TConsoleRunHost::ShowMessage(const QString &text)
{
    Print(stderr, text);
}

void TConsoleRunHost::ShowCompletion(const QString &text)
{
    Print(stdout, text);
}

void TConsoleRunHost::ShowNotOpened()
{
    // The window says nothing for the provider's failures here; a script needs a line.
    Print(stderr, QString::fromUtf8(kOutletQueryNotOpened));
}

void TConsoleRunHost::SetStatusText(const QString &text)
{
    if (m_progress && !text.isEmpty()) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
}

void TConsoleRunHost::OutletStarted(int index, int count)
{
    if (!m_progress)
        return;
    std::fprintf(stderr, "\r出品点 %d / %d", index + 1, count);
    std::fflush(stderr);
    m_progressShown = true;
}

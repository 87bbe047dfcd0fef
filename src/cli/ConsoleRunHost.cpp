#include "cli/ConsoleRunHost.h"

#include <cstdio>
#include <unistd.h>

namespace {
const QString kDone = QStringLiteral("数据生成完成！");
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

void TConsoleRunHost::ShowMessage(const QString &text)
{
    EndProgressLine();
    // Completion is the one message that reports success; every other one refuses the run.
    std::FILE *stream = text == kDone ? stdout : stderr;
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stream);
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

#include "cli/ConsoleOutput.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

TConsoleOutput::TConsoleOutput()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // 0 without a console (output to a file or a pipe): then there is nothing to tell.
    m_previousCodePage = GetConsoleOutputCP();
    if (m_previousCodePage != 0 && m_previousCodePage != CP_UTF8)
        SetConsoleOutputCP(CP_UTF8);
}

TConsoleOutput::~TConsoleOutput()
{
    if (m_previousCodePage != 0 && m_previousCodePage != CP_UTF8)
        SetConsoleOutputCP(m_previousCodePage);
}

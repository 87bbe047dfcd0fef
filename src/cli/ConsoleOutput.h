#pragma once
// The command's output is the same bytes on both platforms: texts in the program's 8-bit code page
// (UTF-8), lines ended by a line feed, which a parser of the JSON lines and a file of them see.
// On Windows the C library would turn each line feed into CR LF, and a console shows bytes in a
// code page of its own (936 on a Chinese Windows): for the command's lifetime the standard streams
// are binary and the console is told UTF-8, which it is told back afterwards. Nothing to do on Linux.
class TConsoleOutput {
public:
    TConsoleOutput();
    ~TConsoleOutput();
    TConsoleOutput(const TConsoleOutput &) = delete;
    TConsoleOutput &operator=(const TConsoleOutput &) = delete;

private:
    unsigned m_previousCodePage = 0;
};

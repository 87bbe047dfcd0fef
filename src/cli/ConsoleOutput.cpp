/*
 * Linux build: the standard streams need no change, so nothing is done.
 */
#include "cli/ConsoleOutput.h"

TConsoleOutput::TConsoleOutput() = default;

TConsoleOutput::~TConsoleOutput() = default;

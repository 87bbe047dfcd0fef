/*
 * Fixes the floating-point mode first, then applies the regional format settings.
 */
#include "generate/ProcessStart.h"

#include "base/FloatingPointMode.h"
#include "datetime/FormatSettings.h"

void PrepareProcess()
{
    EnsureFloatingPointMode();
    SetFormatSettings(ReadRegionalSettings());
}

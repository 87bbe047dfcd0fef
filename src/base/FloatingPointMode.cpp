/*
 * Sets round-to-nearest everywhere and, on glibc x86 builds, the x87 precision to extended. The
 * scope saves the rounding mode and the x87 control word before setting them, and puts both back
 * in its destructor.
 */
#include "base/FloatingPointMode.h"

#include <cfenv>

#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
#include <fpu_control.h>
#define SALESDOCS_X87_CONTROL 1
#endif

void EnsureFloatingPointMode()
{
    std::fesetround(FE_TONEAREST);
#ifdef SALESDOCS_X87_CONTROL
    fpu_control_t control;
    _FPU_GETCW(control);
    // Clearing the precision bits and then setting them to extended leaves every other control bit
    // as it was.
    control = static_cast<fpu_control_t>((control & ~_FPU_EXTENDED) | _FPU_EXTENDED);
    _FPU_SETCW(control);
#endif
}

TFloatingPointModeScope::TFloatingPointModeScope() : m_rounding(std::fegetround())
{
#ifdef SALESDOCS_X87_CONTROL
    fpu_control_t control;
    _FPU_GETCW(control);
    m_control = control;
#endif
    EnsureFloatingPointMode();
}

TFloatingPointModeScope::~TFloatingPointModeScope()
{
#ifdef SALESDOCS_X87_CONTROL
    const auto control = static_cast<fpu_control_t>(m_control);
    _FPU_SETCW(control);
#endif
    std::fesetround(m_rounding);
}

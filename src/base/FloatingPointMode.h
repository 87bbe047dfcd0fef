#pragma once
// The floating-point mode that the time stamps are computed in. Every thread that computes them
// (the window's, the log writer's) sets it first, since a library may have changed it.

// Round-to-nearest-even in extended precision. Called at start-up and at the start of every thread.
void EnsureFloatingPointMode();

// Holds that mode for a computation whatever the caller's thread was left in (a library may set
// the x87 unit to 53-bit precision), and gives the caller its own mode back afterwards.
class TFloatingPointModeScope {
public:
    TFloatingPointModeScope();
    ~TFloatingPointModeScope();
    TFloatingPointModeScope(const TFloatingPointModeScope &) = delete;
    TFloatingPointModeScope &operator=(const TFloatingPointModeScope &) = delete;

private:
    int m_rounding;
    unsigned int m_control = 0;
};

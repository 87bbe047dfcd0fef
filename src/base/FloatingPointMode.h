#pragma once
// The floating-point mode that the time stamps are computed in. Every thread that computes them
// (the window's, the log writer's) sets it first, since a library may have changed it.

// Round-to-nearest-even in extended precision. Called at start-up and at the start of every thread.
void EnsureFloatingPointMode();

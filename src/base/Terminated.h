#pragma once
// The application object's terminated flag: set once the message loop has ended. The log
// writer polls it from its own thread; it lives down here so that the window layer sets it
// without reaching into the log unit.
namespace AppState {
void SetTerminated(bool terminated);
bool Terminated();
}

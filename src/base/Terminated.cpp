/*
 * An atomic flag, so the log writer's thread sees what the window's thread stores.
 */
#include "base/Terminated.h"

#include <atomic>

namespace {
std::atomic<bool> g_terminated{false};
}

namespace AppState {
void SetTerminated(bool terminated) { g_terminated.store(terminated); }
bool Terminated() { return g_terminated.load(); }
}

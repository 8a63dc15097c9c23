/*
 * Keeps one atomic counter; raising or lowering it answers the new count.
 */
#include "platform/com/module_lock.h"

#include <atomic>

namespace {
std::atomic<LONG> lock_count{0};
}

LONG ModuleLock() { return ++lock_count; }
LONG ModuleUnlock() { return --lock_count; }
LONG ModuleLockCount() { return lock_count.load(); }

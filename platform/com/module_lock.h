#pragma once

#include "platform/win/win_types.h"

// The server module's lock count: every live object and every LockServer(TRUE) holds one.
// DllCanUnloadNow answers from it. UI thread in practice; the count is atomic anyway.
LONG ModuleLock();
LONG ModuleUnlock();
LONG ModuleLockCount();

#pragma once

#include "platform/win/win_types.h"

// Runs on the dispatching thread after DispatchMessage has called a window's procedure with a
// queued message, whatever the procedure did with it. One observer per process; null removes
// it. Set before any message it cares about is posted.
using DispatchedMessageObserver = void (*)(const MSG& msg);
void SetDispatchedMessageObserver(DispatchedMessageObserver observer);

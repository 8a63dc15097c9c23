#pragma once

// The Win32-shaped message core: types, message numbers, thread queues, the message loop,
// timers and window handles.

#include "platform/win/win_types.h"
#include "platform/win/win_messages.h"
#include "platform/win/message_queue.h"
#include "platform/win/message_loop.h"
#include "platform/win/timers.h"
#include "platform/win/window_table.h"

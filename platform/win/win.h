#pragma once

// The Win32-shaped window layer: types, message numbers, thread queues, the message loop,
// timers, window handles, host windows, input, painting, monitors and dialogs.

#include "platform/win/win_types.h"
#include "platform/win/win_messages.h"
#include "platform/win/window_styles.h"
#include "platform/win/input_constants.h"
#include "platform/win/message_queue.h"
#include "platform/win/message_loop.h"
#include "platform/win/timers.h"
#include "platform/win/window_table.h"
#include "platform/win/window_class.h"
#include "platform/win/host_window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_paint.h"
#include "platform/win/monitors.h"
#include "platform/win/dialog.h"

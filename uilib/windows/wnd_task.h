#pragma once

#include <functional>
#include <memory>

#include "platform/win/win_types.h"
#include "uilib/windows/wnd_messages.h"

// The records that WM_CXRUNTASK and WM_CXSETWINDOWPOS carry. A record is made by the poster,
// registered as live, and taken (unregistered and owned) by the window that handles the
// message, so a handler only ever runs a record this process made and has not run yet: a
// message naming anything else is ignored. UI thread for the handlers; any thread may post.

// Posts fn to run on the window's thread. False (and nothing runs) when the post fails.
bool PostWindowTask(HWND window, std::function<void()> fn);
// Posts a SetWindowPos to run on the window's thread.
bool PostWindowPos(HWND window, const CxWindowPosRecord& record);
// Runs and frees the task named by wParam; false when wParam names no live task.
bool RunWindowTask(WPARAM wParam);
// The position record named by wParam, or null when it names no live record.
std::unique_ptr<CxWindowPosRecord> TakeWindowPosRecord(WPARAM wParam);

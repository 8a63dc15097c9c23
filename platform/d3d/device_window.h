#pragma once

#include "platform/win/win_types.h"

// Client sizes of the windows that Direct3D devices draw for. The window layer records a
// window's client size when it changes (WM_SIZE); devices read it to size and reset their
// back buffers. UI thread only.

void SetDeviceWindowClientSize(HWND window, int width, int height);
void ForgetDeviceWindow(HWND window);
// The client rectangle (0, 0, width, height); FALSE for a window never recorded.
BOOL GetDeviceWindowClientRect(HWND window, RECT* rect);

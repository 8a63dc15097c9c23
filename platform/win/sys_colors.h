#pragma once

#include "platform/win/input_constants.h"
#include "platform/win/win_types.h"

// The desktop's system colours (a light scheme); an unknown index answers 0 (black). Any thread.
DWORD GetSysColor(int index);  // a COLORREF (0x00BBGGRR)

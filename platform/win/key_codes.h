#pragma once

// GDK key values to the platform's virtual-key codes (internal to platform/win).

#include "platform/win/win_types.h"

// VK_* for a key value; 0 for keys without one.
WPARAM VirtualKeyFromKeyval(unsigned keyval);

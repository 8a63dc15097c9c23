/*
 * Gives a constant answer, so callers need no prior setup.
 */
#include "uilib/activex/virtual_keyboard_query.h"

extern "C" __attribute__((visibility("default"))) int IsVirtualKeyboardVisible() { return 0; }

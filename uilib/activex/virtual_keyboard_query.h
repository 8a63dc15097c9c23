#pragma once

// Exported for the other modules of the process: 1 when the desktop's on-screen keyboard is
// shown, else 0. The desktop here offers no input pane to ask, so none is ever shown.
extern "C" int IsVirtualKeyboardVisible();

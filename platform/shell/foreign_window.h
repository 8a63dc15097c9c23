#pragma once

// Windows of other programs on the desktop. UI thread only, after the toolkit has opened its
// display.

// Finds the first top-level window of another client whose WM_CLASS class is `window_class`
// and whose title is `title`, and asks it to close the way a window manager does (a
// WM_DELETE_WINDOW message). A window that does not take that message is left alone; no client
// is ever killed. True when a window was asked.
bool AskForeignWindowToClose(const char* window_class, const char* title);

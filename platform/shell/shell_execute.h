#pragma once

#include "platform/win/win_types.h"

// Opening a web page in the user's browser, the one use the program makes of the shell's
// "open" verb. Only the "open" verb with an http or https address and no parameters is taken;
// anything else is refused, so no text can make this start a program. Answers a value above 32
// when the page was handed to the browser, 2 (file not found) when refused or when no browser
// could take it. UI thread.
HINSTANCE ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                        const char* directory, int show);

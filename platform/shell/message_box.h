#pragma once

#include <string>

// The system's message box with only an OK button, without an owner window, run in the
// program's modal loop (timers and posted messages keep running) until the user closes it. UI
// thread only (the thread that runs GTK). text and caption are UTF-8. True once the box was shown
// and closed; false when no box can be shown (no display).
bool ShowMessageBoxOk(const std::string& text, const std::string& caption);

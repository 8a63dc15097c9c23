#pragma once

#include <string>

#include "platform/win/win_types.h"

// The system's save-file dialog (GTK's file chooser), run in the program's modal loop (timers and
// posted messages keep running); returns when the user has chosen or cancelled. UI thread only (the
// thread that runs GTK). initial_name is offered as the file name; default_extension (without '.',
// may be empty) is appended when the chosen name has none. Only existing folders can be chosen, and
// an existing file is not asked about. Returns the chosen full path, or an empty text when the user
// cancels or no dialog can be shown (no display). With an owner window the dialog is modal to
// it: it stays above the owner, and the owner takes no input until the dialog has closed.
std::wstring GetSaveFileName(const std::wstring& initial_name,
                             const std::wstring& default_extension, HWND owner = nullptr);

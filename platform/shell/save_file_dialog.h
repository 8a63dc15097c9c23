#pragma once

#include <string>

// The system's save-file dialog (GTK's file chooser), run in the program's modal loop (timers and
// posted messages keep running); returns when the user has chosen or cancelled. UI thread only (the
// thread that runs GTK). initial_name is offered as the file name; default_extension (without '.',
// may be empty) is appended when the chosen name has none. Only existing folders can be chosen, and
// an existing file is not asked about. Returns the chosen full path, or an empty text when the user
// cancels or no dialog can be shown (no display).
std::wstring GetSaveFileName(const std::wstring& initial_name,
                             const std::wstring& default_extension);

#pragma once

#include <string>

#include "platform/win/win_types.h"

// Asks where to save an exported log archive. The suggested name is split at its last '.':
// the part before it is offered as the file name and the part after it is the default
// extension ("name.7z" offers "name" and appends ".7z" when the user types no extension).
// UI thread; runs the dialog modally to owner (which takes no input meanwhile). Returns the
// chosen path, or an empty text when the user cancels or no dialog can be shown.
std::wstring ShowSaveLogDialog(const std::wstring& suggested_name, HWND owner);

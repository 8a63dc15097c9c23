/*
 * Turns one suggested name into the stem and extension that the save dialog takes separately.
 */
#include "app/shell/save_log_dialog.h"
#include "platform/shell/save_file_dialog.h"

std::wstring ShowSaveLogDialog(const std::wstring& suggested_name, HWND owner) {
  const size_t dot = suggested_name.rfind(L'.');
  // Without a dot the whole name is offered, with an empty extension.
  if (dot == std::wstring::npos) return GetSaveFileName(suggested_name, L"", owner);
  return GetSaveFileName(suggested_name.substr(0, dot), suggested_name.substr(dot + 1), owner);
}

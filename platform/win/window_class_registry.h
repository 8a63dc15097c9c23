#pragma once

// The registered window classes, as the host windows see them (internal to platform/win).

#include <memory>
#include <string>

#include "platform/win/win_types.h"

// Which built-in behaviour a class brings besides its procedure.
enum class WindowClassKind { kPlain, kEdit, kDialog };

struct WindowClassInfo {
  std::wstring name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  WindowClassKind kind = WindowClassKind::kPlain;
};

// Any thread: the class named by `name` (a string or MAKEINTRESOURCEW(atom)), null when none.
std::shared_ptr<const WindowClassInfo> FindWindowClass(LPCWSTR name);

// The built-in class names.
inline constexpr wchar_t kEditClassName[] = L"EDIT";
inline constexpr wchar_t kDialogClassName[] = L"#32770";

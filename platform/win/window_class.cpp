/*
 * Keeps the process-wide table of window classes and answers lookups by name or by atom.
 * Registration copies the caller's structure into an immutable record that both indexes share, and
 * lookups hand out shared pointers to it. Removal reads the reference count of that record to tell
 * whether the class is still in use. Queries that start from a window take the record from
 * HostWindowClass instead of searching the table.
 */
#include "platform/win/window_class.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <mutex>

#include "platform/win/dialog.h"
#include "platform/win/window_class_registry.h"
#include "platform/win/window_table.h"

// The built-in classes' procedures (edit_control.cpp, dialog.cpp).
LRESULT EditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The host record's class (host_window.cpp).
std::shared_ptr<const WindowClassInfo> HostWindowClass(HWND hwnd);

namespace {

// Class names compare without case, as the platform's do.
std::wstring Folded(const std::wstring& name) {
  // Works on a copy, so the record keeps the spelling it was registered with and only the map key
  // is folded.
  std::wstring folded = name;
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return folded;
}

// The mutex guards both maps and the atom counter. Records are const once stored, so callers may
// read them without the lock.
class ClassRegistry {
 public:
  static ClassRegistry& Get() {
    // The registry is allocated once and never destroyed, so it can still be used while other
    // statics are being torn down.
    static ClassRegistry& registry = *new ClassRegistry;
    return registry;
  }

  // An empty or already used name answers 0 and uses up no atom. The first class added gets
  // 0xC000, the next 0xC001.
  ATOM Add(WindowClassInfo info) {
    std::lock_guard lock(mutex_);
    const std::wstring key = Folded(info.name);
    if (info.name.empty() || by_name_.count(key) != 0) return 0;
    info.atom = next_atom_++;
    auto stored = std::make_shared<const WindowClassInfo>(std::move(info));
    by_name_[key] = stored;
    by_atom_[stored->atom] = stored;
    return stored->atom;
  }

  // Takes no lock: only the constructor calls it, before the object can be reached by other
  // threads.
  ATOM AddBuiltIn(WindowClassInfo info, ATOM atom) {
    info.atom = atom;
    auto stored = std::make_shared<const WindowClassInfo>(std::move(info));
    by_name_[Folded(stored->name)] = stored;
    by_atom_[atom] = stored;
    return atom;
  }

  std::shared_ptr<const WindowClassInfo> Find(LPCWSTR name) const {
    std::lock_guard lock(mutex_);
    if (name == nullptr) return nullptr;
    // A pointer value below 0x10000 is an atom and must not be read as a string:
    // MAKEINTRESOURCEW(0x8002) finds the dialog class.
    if (IS_INTRESOURCE(name)) {
      auto found = by_atom_.find(static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name)));
      return found == by_atom_.end() ? nullptr : found->second;
    }
    auto found = by_name_.find(Folded(name));
    return found == by_name_.end() ? nullptr : found->second;
  }

  bool Remove(LPCWSTR name) {
    // Find locks the mutex itself and the mutex is not recursive, so this call has to come before
    // the lock below.
    std::shared_ptr<const WindowClassInfo> info = Find(name);
    std::lock_guard lock(mutex_);
    // The built-in edit and dialog classes can't be removed.
    if (!info || info->kind != WindowClassKind::kPlain) return false;
    // The two registry entries and `info` hold three references; more are live windows.
    if (info.use_count() > 3) return false;
    by_name_.erase(Folded(info->name));
    by_atom_.erase(info->atom);
    return true;
  }

 private:
  ClassRegistry() {
    WindowClassInfo edit;
    edit.name = kEditClassName;
    edit.proc = &EditWindowProc;
    edit.kind = WindowClassKind::kEdit;
    AddBuiltIn(std::move(edit), 0x0081);
    WindowClassInfo dialog;
    dialog.name = kDialogClassName;
    dialog.proc = &DialogWindowProc;
    dialog.style = 0x0008;  // CS_DBLCLKS
    dialog.kind = WindowClassKind::kDialog;
    AddBuiltIn(std::move(dialog), 0x8002);
  }

  mutable std::mutex mutex_;
  std::map<std::wstring, std::shared_ptr<const WindowClassInfo>> by_name_;
  std::map<ATOM, std::shared_ptr<const WindowClassInfo>> by_atom_;
  ATOM next_atom_ = 0xC000;
};

}  // namespace

std::shared_ptr<const WindowClassInfo> FindWindowClass(LPCWSTR name) {
  return ClassRegistry::Get().Find(name);
}

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (wc == nullptr || wc->lpfnWndProc == nullptr || wc->lpszClassName == nullptr ||
      IS_INTRESOURCE(wc->lpszClassName)) {
    return 0;
  }
  WindowClassInfo info;
  info.name = wc->lpszClassName;
  info.style = wc->style;
  info.proc = wc->lpfnWndProc;
  info.cursor = wc->hCursor;
  info.background = wc->hbrBackground;
  return ClassRegistry::Get().Add(std::move(info));
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  return ClassRegistry::Get().Remove(className) ? TRUE : FALSE;
}

// Writes five fields only; the others, cbSize among them, keep the caller's values.
ATOM GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* wc) {
  std::shared_ptr<const WindowClassInfo> info = FindWindowClass(className);
  if (!info || wc == nullptr) return 0;
  wc->style = info->style;
  wc->lpfnWndProc = info->proc;
  wc->hCursor = info->cursor;
  wc->hbrBackground = info->background;
  // The registry keeps every class record for the process, so the name stays valid.
  wc->lpszClassName = info->name.c_str();
  return info->atom;
}

int GetClassNameW(HWND hwnd, wchar_t* buf, int size) {
  std::shared_ptr<const WindowClassInfo> info = HostWindowClass(hwnd);
  if (!info || buf == nullptr || size <= 0) return 0;
  // One place is kept for the terminator: with size 3, "EDIT" is cut to "ED" and the answer is 2.
  const int count = std::min<int>(size - 1, static_cast<int>(info->name.size()));
  std::copy_n(info->name.begin(), count, buf);
  buf[count] = L'\0';
  return count;
}

DWORD GetClassLongW(HWND hwnd, int index) {
  std::shared_ptr<const WindowClassInfo> info = HostWindowClass(hwnd);
  return info && index == GCL_STYLE ? info->style : 0;
}

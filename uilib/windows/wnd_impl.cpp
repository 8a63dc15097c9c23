/*
 * Ties window handles to C++ objects and routes their messages. Windows created here, windows
 * taken over and dialogs each have their own handle map and window procedure. A procedure looks up
 * the object, offers it the message through ProcessWindowMessage and falls back to default
 * handling, with child notifications sent back to the child on the way. WM_NCDESTROY, the last
 * message of a window, ends the tie. The maps hold plain pointers, so an object has to stay alive
 * while its window can still get messages.
 */
#include "uilib/windows/wnd_impl.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "platform/win/owner_draw.h"
#include "platform/win/win.h"

namespace {

// Windows of the layer by handle (UI thread only). A window being created is bound at its
// first message through the thread's pending object, as the platform's thunks do.
std::unordered_map<HWND, CxWindowImpl*>& Bound() {
  static std::unordered_map<HWND, CxWindowImpl*> windows;
  return windows;
}
thread_local CxWindowImpl* t_creating = nullptr;

// One registered class per implementation, named after its type information.
std::wstring ClassNameFor(const CxWindowImpl& window) {
  char name[64];
  // typeid on a reference to a polymorphic object gives the dynamic type, so objects of one
  // derived class share a name and different classes get different ones.
  std::snprintf(name, sizeof(name), "ATL:%p", static_cast<const void*>(&typeid(window)));
  std::wstring wide(name, name + std::char_traits<char>::length(name));
  static std::set<std::wstring> registered;
  // insert reports true only for a name not seen before, so each class is registered once.
  if (registered.insert(wide).second) {
    WNDCLASSEXW wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = &CxWindowImpl::WindowProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The platform takes a system colour index plus one in place of a brush handle.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = wide.c_str();
    RegisterClassExW(&wc);
  }
  return wide;
}

// The child window a notification came from, or null.
HWND NotifyingChild(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY:
      // The record starts with an NMHDR, whose first field is the sender's handle.
      return lParam != 0 ? *reinterpret_cast<HWND*>(lParam) : nullptr;
    // Owner-draw notifications name their child in their record; the list box ones in lParam.
    case WM_DRAWITEM:
      return lParam != 0 ? reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem : nullptr;
    case WM_MEASUREITEM:
      // This record carries no handle, only the control id, so the child is looked up by it.
      return lParam != 0
                 ? GetDlgItem(hwnd, static_cast<int>(
                                        reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlID))
                 : nullptr;
    case WM_COMPAREITEM:
      return lParam != 0 ? reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam)->hwndItem : nullptr;
    case WM_DELETEITEM:
      return lParam != 0 ? reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)->hwndItem : nullptr;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      return reinterpret_cast<HWND>(lParam);
    case WM_PARENTNOTIFY: {
      const WORD event = LOWORD(wParam);
      if (event == WM_CREATE || event == WM_DESTROY) return reinterpret_cast<HWND>(lParam);
      // In the other events lParam holds cursor coordinates and not a handle.
      return GetDlgItem(hwnd, HIWORD(wParam));
    }
    default:
      return nullptr;
  }
}

}  // namespace

UINT ReflectedOriginal(UINT msg) {
  // OCM__BASE + WM_COMMAND gives WM_COMMAND back, whereas OCM__BASE + WM_PAINT gives 0, since
  // painting is never reflected. 0 can mean "none" because no reflected message has that number.
  if (msg < OCM__BASE) return 0;
  const UINT original = msg - OCM__BASE;
  switch (original) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
      return original;
    default:
      return original >= WM_CTLCOLORMSGBOX && original <= WM_CTLCOLORSTATIC ? original : 0;
  }
}

bool ReflectChildNotification(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // The message was already sent back to this window and not handled, so it gets the default
  // handling of its original. Testing this first keeps it from being reflected again.
  if (const UINT original = ReflectedOriginal(msg)) {
    result = DefWindowProc(hwnd, original, wParam, lParam);
    return true;
  }
  HWND child = NotifyingChild(hwnd, msg, wParam, lParam);
  if (child == nullptr || child == hwnd || !IsWindow(child)) return false;
  // Sent and not posted, since lParam may point to a record of the sender and the result is needed
  // now. True is returned even if the child ignored the message.
  result = SendMessageW(child, OCM__BASE + msg, wParam, lParam);
  return true;
}

CxWindowImpl::~CxWindowImpl() {
  // Later messages for the handle then no longer reach the dead object. The window itself is not
  // destroyed here.
  if (m_hWnd != nullptr) Bound().erase(m_hWnd);
}

HWND CxWindowImpl::Create(HWND parent, const RECT& rect, const wchar_t* title, DWORD style,
                          DWORD exStyle, UINT_PTR menuOrId, void* param) {
  if (m_hWnd != nullptr) return nullptr;
  const std::wstring className = ClassNameFor(*this);
  if (style == 0) style = GetDefaultStyle();
  // CreateWindowExW sends messages before it returns the handle, so the object waits here for
  // WindowProc to bind it.
  CxWindowImpl* outer = std::exchange(t_creating, this);
  HWND hwnd = CreateWindowExW(exStyle, className.c_str(), title != nullptr ? title : L"", style,
                              rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                              parent, reinterpret_cast<HMENU>(menuOrId), nullptr, param);
  // Still being set means that no message came, as when creation fails early. The object is
  // withdrawn, or the next unknown window would be bound to it.
  if (t_creating == this) t_creating = outer;
  return hwnd;
}

CxWindowImpl* CxWindowImpl::FromHandle(HWND hwnd) {
  auto it = Bound().find(hwnd);
  return it != Bound().end() ? it->second : nullptr;
}

LRESULT CxWindowImpl::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CxWindowImpl* window = FromHandle(hwnd);
  if (window == nullptr && t_creating != nullptr) {
    // Taken by the first message whatever it is, as WM_GETMINMAXINFO can arrive before
    // WM_NCCREATE. Emptying the slot lets handlers create further windows.
    window = std::exchange(t_creating, nullptr);
    window->m_hWnd = hwnd;
    Bound()[hwnd] = window;
  }
  if (window == nullptr) return DefWindowProc(hwnd, msg, wParam, lParam);
  LRESULT result = 0;
  if (!window->ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0)) {
    result = window->DefWindowProcImpl(msg, wParam, lParam);
  }
  if (msg == WM_NCDESTROY) {
    Bound().erase(hwnd);
    window->m_hWnd = nullptr;
    // Comes last, with the map entry and m_hWnd already cleared; the object is not touched
    // afterwards, so an override may delete it.
    window->OnFinalMessage(hwnd);
  }
  return result;
}

namespace {

// Windows taken over by SubclassWindow, kept apart from the windows the layer created: a
// window of ours may be taken over as well.
std::unordered_map<HWND, CxWindowImpl*>& Subclassed() {
  static std::unordered_map<HWND, CxWindowImpl*> windows;
  return windows;
}

}  // namespace

bool CxWindowImpl::SubclassWindow(HWND hwnd) {
  // One taker per handle: a second object is refused, as is an object that already has a window.
  if (m_hWnd != nullptr || hwnd == nullptr || !IsWindow(hwnd) || Subclassed().count(hwnd) != 0) {
    return false;
  }
  super_proc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
  m_hWnd = hwnd;
  Subclassed()[hwnd] = this;
  // Installed last, so that SubclassProc finds the map entry and super_proc_ from its first
  // message on.
  SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CxWindowImpl::SubclassProc));
  return true;
}

HWND CxWindowImpl::UnsubclassWindow() {
  // Only a taken-over window has super_proc_ set, so a window made by Create is left alone.
  if (super_proc_ == nullptr) return nullptr;
  HWND hwnd = std::exchange(m_hWnd, nullptr);
  // Put back before the map entry goes; in the reverse order SubclassProc could find no object and
  // skip the original procedure.
  if (IsWindow(hwnd)) SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super_proc_));
  Subclassed().erase(hwnd);
  super_proc_ = nullptr;
  return hwnd;
}

LRESULT CxWindowImpl::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = Subclassed().find(hwnd);
  if (it == Subclassed().end()) return DefWindowProc(hwnd, msg, wParam, lParam);
  CxWindowImpl* window = it->second;
  // Copied before the handler runs, because a handler that calls UnsubclassWindow clears
  // super_proc_ and the message still has to reach the original procedure.
  WNDPROC super = window->super_proc_;
  LRESULT result = 0;
  if (!window->ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0)) {
    result = CallWindowProc(super, hwnd, msg, wParam, lParam);
  }
  if (msg == WM_NCDESTROY) {
    Subclassed().erase(hwnd);
    window->m_hWnd = nullptr;
    window->super_proc_ = nullptr;
  }
  return result;
}

LRESULT CxWindowImpl::DefWindowProcImpl(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Reached only for messages ProcessWindowMessage left unhandled, so a window's own handler comes
  // before reflection.
  if (ReflectChildNotification(m_hWnd, msg, wParam, lParam, result)) return result;
  return DefWindowProc(m_hWnd, msg, wParam, lParam);
}

namespace {

std::unordered_map<HWND, CxDialogImpl*>& BoundDialogs() {
  static std::unordered_map<HWND, CxDialogImpl*> dialogs;
  return dialogs;
}
// Separate from t_creating, so a plain window created meanwhile cannot take the waiting dialog
// object.
thread_local CxDialogImpl* t_creating_dialog = nullptr;

// Messages whose handled result is the dialog procedure's own answer.
bool AnswersDirectly(UINT msg) {
  return msg == WM_INITDIALOG || msg == WM_COMPAREITEM || msg == WM_VKEYTOITEM ||
         msg == WM_CHARTOITEM || msg == 0x0037 /*WM_QUERYDRAGICON*/ ||
         (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC);
}

}  // namespace

CxDialogImpl::~CxDialogImpl() {
  if (m_hWnd != nullptr) BoundDialogs().erase(m_hWnd);
}

INT_PTR CxDialogImpl::DoModalImpl(HWND owner, LPARAM param) {
  CxDialogImpl* outer = std::exchange(t_creating_dialog, this);
  // Returns only after the dialog has ended, with the value given to EndDialog. DialogProc has
  // emptied the slot by then, so dialogs opened from this one bind normally.
  const INT_PTR result = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kDialogTemplateAddress), owner,
                                         &CxDialogImpl::DialogProc, param);
  if (t_creating_dialog == this) t_creating_dialog = outer;
  return result;
}

HWND CxDialogImpl::CreateImpl(HWND owner, LPARAM param) {
  CxDialogImpl* outer = std::exchange(t_creating_dialog, this);
  // Returns while the dialog is still open, so the object has to outlive this call, up to the
  // final message.
  HWND hwnd = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kDialogTemplateAddress), owner,
                                 &CxDialogImpl::DialogProc, param);
  if (t_creating_dialog == this) t_creating_dialog = outer;
  return hwnd;
}

BOOL CxDialogImpl::EndDialog(INT_PTR result) { return ::EndDialog(m_hWnd, result); }

CxDialogImpl* CxDialogImpl::FromHandle(HWND hwnd) {
  auto it = BoundDialogs().find(hwnd);
  return it != BoundDialogs().end() ? it->second : nullptr;
}

INT_PTR CxDialogImpl::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CxDialogImpl* dialog = FromHandle(hwnd);
  if (dialog == nullptr && t_creating_dialog != nullptr) {
    dialog = std::exchange(t_creating_dialog, nullptr);
    dialog->m_hWnd = hwnd;
    BoundDialogs()[hwnd] = dialog;
  }
  if (dialog == nullptr) return FALSE;
  LRESULT result = 0;
  bool handled = dialog->ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0);
  if (!handled) handled = ReflectChildNotification(hwnd, msg, wParam, lParam, result);
  if (msg == WM_NCDESTROY) {
    BoundDialogs().erase(hwnd);
    dialog->m_hWnd = nullptr;
    dialog->OnFinalMessage(hwnd);
    // The answer is FALSE even if a handler took the message, and the dialog object is not touched
    // after OnFinalMessage.
    return FALSE;
  }
  if (!handled) return FALSE;
  // The dialog manager reads these results from the return value itself; for other messages TRUE
  // only means handled and the result travels in DWLP_MSGRESULT.
  if (AnswersDirectly(msg)) return result;
  // Written just before returning, since another message handled in between could overwrite the
  // slot.
  SetWindowLongPtr(hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/engine/msg_box_button.h"
#include "platform/win/win.h"
#include "uilib/windows/dlg_host.h"

// The main window's message boxes and notices (failure messages, the reconnection notice):
// a 264 x 130 white box with a title, a close icon, one centred line of text and one action
// button, modal or modeless over the main window. At most one exists at a time: every new
// message first destroys the one shown. UI thread only.
class MessageHost {
 public:
  // The text of an action button given none: a box is never left with a blank button.
  static constexpr wchar_t kDefaultButtonText[] = L"确 定";

  MessageHost() = default;
  ~MessageHost();
  MessageHost(const MessageHost&) = delete;
  MessageHost& operator=(const MessageHost&) = delete;

  // Runs besides closing the box when its close icon is clicked (the main window hides).
  void SetCloseIconHandler(std::function<void()> handler) { close_icon_ = std::move(handler); }

  // Destroys the box shown, builds a new one over mainWindow and shows it. Modal: waits and
  // answers the box's end code. Modeless: shows it centred and topmost and answers non-zero
  // when shown. The action button closes the box, then runs button's handler (when any).
  INT_PTR ShowMessage(HWND mainWindow, const std::wstring& title, const std::wstring& text,
                      bool modal, const MsgBoxButton* button);
  // Destroys the box shown, if any (also one running modally: its wait ends).
  void Destroy();
  // The window of the box shown, null when none.
  HWND GetHwnd() const;

 private:
  void Build(CxDlgHost& host, HWND mainWindow, const std::wstring& title, const std::wstring& text,
             const MsgBoxButton* button);

  std::shared_ptr<CxDlgHost> host_;
  std::function<void()> close_icon_;
};

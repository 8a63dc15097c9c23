#pragma once

#include <memory>
#include <string>

#include "app/shell/address_field_rules.h"
#include "platform/win/win.h"
#include "uilib/controls/button.h"
#include "uilib/windows/core_dlg.h"
#include "uilib/controls/menu.h"
#include "uilib/controls/menu_callback.h"

// The modal "设备添加" dialog: the user types the IPv4 address of a receiver discovery did not
// find, or picks a remembered one from the arrow's list. The address field (the template's
// EDIT 1004) runs the address checks on every change; "确认" is enabled only while four valid
// octets stand. UI thread only; made on the caller's stack for one run.
class AddDeviceWnd : public CxCoreDlg, public IMenuCallBack {
 public:
  static constexpr int kFieldId = 1004;
  // Id of a remembered-device item in the history menu.
  static constexpr int kHistoryItemId = 0xF001;

  AddDeviceWnd();
  ~AddDeviceWnd() override;

  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override;
  LRESULT OnMenuNotify(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

  // The window told of clicks, focus and the mouse (host notices 1425 to 1429); none when null.
  void SetNotifyWnd(HWND window) { notify_window_ = window; }
  // After IDOK: the confirmed address, dotted decimal, UTF-8.
  std::string GetAddress() const;

  // What the checks last left (for the window's own tests).
  const AddressFieldState& FieldState() const { return field_; }
  HWND GetField() const { return edit_; }

 private:
  LRESULT OnInitDialog(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPaint(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCtlColorEdit(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMouseMoveNotice(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMouseLeaveNotice(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnKillFocusNotice(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnListNotice(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);

  void CreateControls();
  void SetupField();
  void OnAddressChanged();
  void OnFieldFocus(bool focused);
  void OnConfirm();
  void OnShowHistory();
  void ShowCheckedState();
  void SetFieldText(const std::wstring& text);
  void Notify(UINT code, WPARAM wParam, LPARAM lParam);
  // Draws the whole window into the paint buffer.
  void PaintDialog(HDC memory, const RECT& client);

  struct FontDeleter {
    void operator()(HFONT font) const;
  };

  HWND notify_window_ = nullptr;
  HWND edit_ = nullptr;
  bool mouse_inside_ = false;
  bool focused_ = false;
  // Our own writes to the field are already checked: their change notices are skipped.
  bool writing_ = false;
  CxButton confirm_;
  CxButton hint_;
  AddressFieldState field_;
  std::wstring address_;
  std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter> font_;
  CxMenu history_;
};

// Sets the dialog up as the main window runs it (notify window, border, drag, 240 x 157) and
// runs it modally over parent: IDOK after a confirm, IDCANCEL after the close button.
INT_PTR RunAddDeviceDialog(AddDeviceWnd& dialog, HWND parent);

// The main window's add button: runs the dialog over parent and answers the confirmed address
// (UTF-8, dotted decimal), or an empty text when the user closed the dialog.
std::string AskDeviceAddress(HWND parent);

#pragma once

#include <functional>
#include <string>

#include "uilib/controls/button.h"
#include "uilib/controls/static_label.h"
#include "uilib/windows/tooltip_window.h"
#include "uilib/windows/ui_host.h"

// Mode bits of CxPoPupMenu::SetMode.
inline constexpr uint32_t kPopupLayered = 2;
inline constexpr uint32_t kPopupLabel = 4;
inline constexpr uint32_t kPopupCloseButton = 8;

// A small popup that builds its own content when its window is created: a markup label and,
// optionally, a row of up to four text buttons and a close button, on a white ground. A button
// click reports the button's text and closes the popup; a click on its bare surface reports an
// empty text. It can close itself when the mouse leaves it. The control tooltip is one, made
// with only the label and no activation; linking this class in gives controls their tooltips.
// UI thread only.
class CxPoPupMenu : public CxUiHost, public CxToolTipWindow {
 public:
  CxPoPupMenu();
  ~CxPoPupMenu() override;

  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override;
  // Paints the content for WM_PRINTCLIENT, as the window shows it.
  void OnPrintClient(HDC dc, const RECT& rect) override;

  // Label left and top, an unused value, and the label's bottom (the button row's offset), all
  // in 96-DPI units.
  void SetMargins(int left, int top, int third, int bottom);
  // A text with a line feed lays the label out over several lines. Sizes an existing window
  // to the label, without moving it.
  void SetText(const std::wstring& text);
  // Bit n shows item button n + 1.
  void SetFlags(uint32_t flags) { button_flags_ = flags; }
  void SetMode(uint32_t mode) { mode_ = mode; }
  void SetCloseOnMouseLeave(bool on) { close_on_mouse_leave_ = on; }
  void SetBackColor(COLORREF colour) { back_color_ = colour; }
  void SetLineColor(COLORREF colour) { line_color_ = colour; }
  void SetClickCallback(std::function<void(const std::wstring&)> callback) {
    click_callback_ = std::move(callback);
  }
  void SetDestroyCallback(std::function<void()> callback) {
    destroy_callback_ = std::move(callback);
  }

  void SetToolTipText(const std::wstring& text) override { SetText(text); }
  void CloseToolTip() override;
  HWND GetToolTipHwnd() override { return m_hWnd; }

  CxStatic& GetLabel() { return label_; }
  CxButton& GetButton(int index) { return buttons_[index]; }
  CxButton& GetCloseButton() { return close_button_; }

 private:
  void Build();
  void OnItemClick(CxAncestor* control);
  void OnCloseClick();
  void PostClose();

  LRESULT OnPopupCreate(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPopupClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPopupDestroy(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPopupPaint(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPopupMouseLeave(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPopupMouseMove(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);

  std::function<void(const std::wstring&)> click_callback_;
  uint32_t mode_ = 1;
  CxButton buttons_[4];
  CxButton close_button_;
  uint32_t button_flags_ = 15;
  std::function<void()> destroy_callback_;
  COLORREF back_color_ = 0xFFFFFF;
  COLORREF line_color_ = 0xE6CA95;
  CxStatic label_;
  int label_left_ = 0;
  int label_top_ = 0;
  int label_third_ = 0;
  int label_bottom_ = 0;
  bool close_on_mouse_leave_ = true;
  POINT close_margin_{5, 10};
  POINT row_origin_{0, 0};
};

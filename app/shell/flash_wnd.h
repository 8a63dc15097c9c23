#pragma once

#include <functional>
#include <memory>

#include "app/shell/ui_base.h"
#include "uilib/render/img.h"

// The splash shown while the program starts: a borderless 300 x 180 popup with the splash
// background and two pictures on it. The main window creates it (CreateSplash) and closes it
// with WM_CLOSE; the object lives on until the main window goes. UI thread only.
class FlashWnd : public UiBase {
 public:
  // The splash window's title.
  static constexpr wchar_t kTitle[] = L"Orvane无线投屏启动";
  // WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU.
  static constexpr DWORD kStyle = 0x96080000;

  explicit FlashWnd(HINSTANCE module);
  ~FlashWnd() override;

  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override;

  // Creates the visible splash owned by owner, 300 x 180 scaled, and centres it (on the work
  // area while the owner is hidden). Null on failure.
  HWND CreateSplash(HWND owner);
  // Runs once, right after the splash's first paint has been put to the screen.
  void SetOnFirstPaint(std::function<void()> done) { on_first_paint_ = std::move(done); }

 private:
  LRESULT OnCreate(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPaint(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  // Draws the whole window into the paint buffer.
  void PaintSplash(HDC memory, const RECT& client);

  HINSTANCE module_;
  // Released before the resource modules are unloaded.
  std::unique_ptr<CxImg> background_ = std::make_unique<CxImg>();
  std::function<void()> on_first_paint_;
};

#pragma once

#include <string>

#include "tests/uilib/richedit/demo/demo_content.h"
#include "uilib/windows/ui_host.h"
#include "uilib/richedit/rich_edit.h"

// A window on a white background hosting one rich edit filled with the demo's content. UI
// thread.
class RichEditDemoWindow : public CxUiHost {
 public:
  static constexpr int kWidth = 520;
  static constexpr int kHeight = 360;
  static constexpr int kEditInset = 10;

  RichEditDemoWindow();
  ~RichEditDemoWindow() override;

  // Opens the window at (x, y) and fills its control with the demo's content (or leaves it
  // empty); false when the window or the control's text services could not be made.
  bool Open(int x, int y, bool withContent = true);
  // Focuses the window and its control, so that keys reach the control.
  void FocusEdit();
  // The control's rectangle in screen pixels.
  RECT EditScreenRect();

  CxRichEdit& edit() { return edit_; }
  const StDemoContent& content() const { return content_; }

 private:
  CxRichEdit edit_;
  StDemoContent content_;
};

// Waits until the screen shows the window, then writes what it shows as a PNG at `path`; false when
// it was never painted or the file could not be written.
bool SaveDemoScreenshot(HWND window, const std::string& path);

#pragma once

#include <memory>
#include <vector>

#include "tests/uilib/controls/demo/demo_windows.h"
#include "uilib/controls/button.h"
#include "uilib/controls/static_label.h"
#include "uilib/controls/tab.h"

// A layered window with the library's buttons and labels, each kind in every state: text
// buttons, image buttons, icon buttons (normal, hover, pressed, disabled) and labels (plain,
// markup with a link, several lines, disabled), and a row container sharing its width among
// three buttons. UI thread.
class DemoControlsWindow : public DemoLayeredWindow {
 public:
  DemoControlsWindow() = default;
  ~DemoControlsWindow() override;
  // Builds the controls and opens the window at (x, y); false when it could not be made.
  bool Open(int x, int y);

  // Rows of four buttons, one per state 0 to 3.
  std::vector<std::unique_ptr<CxButton>> text_buttons;
  std::vector<std::unique_ptr<CxButton>> image_buttons;
  std::vector<std::unique_ptr<CxButton>> icon_buttons;
  std::vector<std::unique_ptr<CxStatic>> labels;
  std::unique_ptr<CxTab> row;
};

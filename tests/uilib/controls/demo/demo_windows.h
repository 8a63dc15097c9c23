#pragma once

#include <memory>
#include <vector>

#include "tests/uilib/controls/demo/demo_tile.h"
#include "uilib/windows/core_dlg.h"
#include "uilib/windows/core_ui.h"
#include "uilib/windows/dlg_host.h"
#include "uilib/windows/ui_host.h"

// Tiles laid out in a grid of `columns` inside (left, top, right, bottom), one per caption;
// the caller's window gets them (not owned) and the caller keeps them.
std::vector<std::unique_ptr<DemoTile>> AddTileGrid(CxContainer& window, int count, int columns,
                                                   const CxRect& area);
// Puts tiles 1 to 4 of a row into hover, pressed, disabled and selected (tile 0 stays normal).
void ShowEveryState(const std::vector<std::unique_ptr<DemoTile>>& tiles);

// A layered top-level window with a white rounded background under its tiles.
class DemoLayeredWindow : public CxCoreUi {
 public:
  DemoLayeredWindow() { SetLayered(true); }
  void OnPrePaint(CxGraphics& g) override;
};

// A layered dialog painted the same way.
class DemoLayeredDialog : public CxCoreDlg {
 public:
  DemoLayeredDialog() { SetLayered(true); }
  void OnPrePaint(CxGraphics& g) override;
};

// One window of each kind, with tiles in every state: a layered window (298 x 423), a popup
// host, a layered modeless dialog and a dialog host. UI thread.
class DemoWindows {
 public:
  DemoWindows() = default;
  ~DemoWindows();
  // Opens them all; false when one could not be made.
  bool Open();

  DemoLayeredWindow main;
  CxUiHost popup;
  DemoLayeredDialog dialog;
  CxDlgHost dialog_host;
  // The layered window's 30 tiles come first, the first five in every state.
  const std::vector<std::unique_ptr<DemoTile>>& tiles() const { return tiles_; }

 private:
  std::vector<std::unique_ptr<DemoTile>> tiles_;
};

#pragma once

#include "uilib/windows/core_ui.h"

class CxGraphics;

// The base of the program's own top-level windows (main, about, splash): the library's window
// with three paint hooks a window may fill to draw over its controls. UI thread only.
class UiBase : public CxCoreUi {
 public:
  UiBase() = default;
  ~UiBase() override = default;

  // Map id 0 only; creation, destruction and dialog start always reach the library's window.
  bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override;

  // Hooks run after the controls are painted; empty here.
  virtual void OnPaintGraphics(CxGraphics& /*g*/) {}
  virtual void OnPaintDC(HDC* /*dc*/) {}
  using CxContainer::OnPaintDC;
  virtual void OnPaintOverlay(CxGraphics& /*g*/) {}

  // Runs the three hooks on *dc; a window calls it from its paint after its controls.
  void PaintHooks(HDC* dc, const RECT& rect);

  using CxWindowImpl::Create;
};

#include "app/shell/ui_base.h"

#include "uilib/render/cx_graphics.h"

bool UiBase::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                  LRESULT& result, DWORD mapId) {
  if (mapId != 0) return false;
  // WM_CREATE, WM_DESTROY and WM_INITDIALOG have no handler of their own here: they go on.
  return CxCoreUi::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0);
}

void UiBase::PaintHooks(HDC* dc, const RECT& rect) {
  OnPaintDC(dc);
  if (dc == nullptr || *dc == nullptr) return;
  CxGraphics g(*dc, rect);
  OnPaintGraphics(g);
  OnPaintOverlay(g);
}

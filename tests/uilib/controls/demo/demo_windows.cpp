/*
 * Builds four windows, fills each with a grid of tiles and puts tiles of each grid into different
 * states. Open adds a window's tiles before creating the window and keeps ownership of them in
 * tiles_. The main window comes first because the other three are created with its handle. When a
 * window cannot be made, Open returns at once and the destructor closes those already open.
 */
#include "tests/uilib/controls/demo/demo_windows.h"

#include <string>

#include "platform/win/win.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/draw_primitives.h"

std::vector<std::unique_ptr<DemoTile>> AddTileGrid(CxContainer& window, int count, int columns,
                                                   const CxRect& area) {
  std::vector<std::unique_ptr<DemoTile>> tiles;
  // Rounds up, so a partly filled last row gets its height too. For 30 tiles in 3 columns on 274 x
  // 399, rows = 32 / 3 = 10, w = 262 / 3 = 87 and h = 345 / 10 = 34. count and columns must be at
  // least 1, since rows and columns are divisors.
  const int rows = (count + columns - 1) / columns;
  const int gap = 6;
  const int w = (area.Width() - gap * (columns - 1)) / columns;
  const int h = (area.Height() - gap * (rows - 1)) / rows;
  for (int i = 0; i < count; ++i) {
    auto tile = std::make_unique<DemoTile>(L"按钮 " + std::to_wstring(i + 1));
    const int x = area.left + (i % columns) * (w + gap);
    const int y = area.top + (i / columns) * (h + gap);
    tile->PlaceAt(x, y, x + w, y + h);
    window.AddControl(tile.get(), false);
    tiles.push_back(std::move(tile));
  }
  return tiles;
}

void ShowEveryState(const std::vector<std::unique_ptr<DemoTile>>& tiles) {
  if (tiles.size() < 5) return;
  tiles[1]->SetHover(true);
  const int pressed = kStatePressed;
  tiles[2]->SetState(&pressed);
  tiles[3]->SetEnable(false);
  tiles[4]->SetSelected(true);
}

namespace {

void FillWhite(CxGraphics& g) {
  const Gdiplus::Color white(255, 255, 255, 255);
  const CxRect rect = g.GetPaintRect();
  FillRectColor(g, &rect, &white);
}

}  // namespace

void DemoLayeredWindow::OnPrePaint(CxGraphics& g) { FillWhite(g); }
void DemoLayeredDialog::OnPrePaint(CxGraphics& g) { FillWhite(g); }

DemoWindows::~DemoWindows() {
  // The main window goes last, because destroying an owner also destroys the windows it owns and
  // would leave the other handles stale.
  for (HWND hwnd : {dialog_host.m_hWnd, dialog.m_hWnd, popup.m_hWnd, main.m_hWnd}) {
    if (hwnd != nullptr) DestroyWindow(hwnd);
  }
}

bool DemoWindows::Open() {
  auto take = [this](std::vector<std::unique_ptr<DemoTile>> tiles) {
    // Runs on each grid before its tiles are appended to tiles_, because it picks tiles by their
    // index in the grid.
    ShowEveryState(tiles);
    for (auto& tile : tiles) tiles_.push_back(std::move(tile));
  };
  take(AddTileGrid(main, 30, 3, CxRect(12, 12, 286, 411, true)));
  if (main.Create(nullptr, RECT{40, 40, 338, 463}, L"layered window", WS_POPUP | WS_VISIBLE, 0) ==
      nullptr) {
    return false;
  }
  popup.SetBkColor(Gdiplus::Color(254, 250, 250, 250));
  take(AddTileGrid(popup, 6, 2, CxRect(8, 8, 192, 152, true)));
  if (popup.Create(main.m_hWnd, RECT{380, 40, 580, 200}, L"popup host", WS_POPUP | WS_VISIBLE,
                   WS_EX_TOOLWINDOW) == nullptr) {
    return false;
  }
  dialog.SetWindowSize(CxSize(240, 157), true);
  take(AddTileGrid(dialog, 6, 3, CxRect(10, 10, 230, 147, true)));
  if (dialog.CreateModeless(main.m_hWnd) == nullptr) return false;
  SetWindowPos(dialog.m_hWnd, nullptr, 380, 240, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(dialog.m_hWnd, SW_SHOWNOACTIVATE);
  dialog_host.SetWindowSize(CxSize(240, 157), true);
  dialog_host.SetBkColor(Gdiplus::Color(254, 245, 248, 252));
  take(AddTileGrid(dialog_host, 6, 3, CxRect(10, 10, 230, 147, true)));
  if (dialog_host.CreateModeless(main.m_hWnd) == nullptr) return false;
  SetWindowPos(dialog_host.m_hWnd, nullptr, 640, 240, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(dialog_host.m_hWnd, SW_SHOWNOACTIVATE);
  return true;
}

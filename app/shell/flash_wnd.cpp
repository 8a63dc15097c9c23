/*
 * Builds and paints the start-up splash. WM_CREATE adds the picture labels and loads the
 * background; each WM_PAINT composes background and controls in an off-screen buffer, and the
 * first one then runs a one-time callback.
 */
#include "app/shell/flash_wnd.h"

#include "app/shell/buffered_paint.h"
#include "app/shell/control_place.h"
#include "app/shell/window_centre.h"
#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/window_dc.h"
#include "uilib/base/dpi.h"
#include "uilib/controls/static_label.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/pool_image.h"

namespace {

// Size and position are in 96-DPI design units, png is a resource number: the second entry is 175
// wide from left 65, so it ends at 240 of the window's 300.
struct SplashPicture {
  int width, height, left, top, png;
};

// The logo mark, then the product name.
constexpr SplashPicture kPictures[] = {{54, 33, 10, 15, 126}, {175, 35, 65, 73, 127}};
constexpr int kBackgroundPng = 125;

}  // namespace

FlashWnd::FlashWnd(HINSTANCE module) : module_(module) {}

FlashWnd::~FlashWnd() {
  if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
  // Reset by hand, because members are destroyed only after this body, which would be after the
  // modules are freed.
  background_.reset();
  FreeImageResourceModules();
}

bool FlashWnd::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                    LRESULT& result, DWORD mapId) {
  if (mapId == 0) {
    CxMsgMap map(msg, wParam, lParam, result);
    if (map.On(WM_CREATE, this, &FlashWnd::OnCreate) || map.On(WM_PAINT, this, &FlashWnd::OnPaint))
      return true;
  }
  return UiBase::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}

HWND FlashWnd::CreateSplash(HWND owner) {
  const RECT size{0, 0, ScaleByDpi(300), ScaleByDpi(180)};
  // Made visible at its centred place: mapped anywhere else first, it would be drawn twice.
  return Create(owner, CentredRect(owner, size), kTitle, kStyle, 0);
}

LRESULT FlashWnd::OnCreate(UINT, WPARAM, LPARAM, bool& handled) {
  for (const SplashPicture& picture : kPictures) {
    auto* label = new CxStatic();
    label->Create(m_hWnd, CxRect(0, 0, picture.width, picture.height), 0);
    Place(label, picture.left, picture.top);
    label->SetBkImages(picture.png, L"PNG", -1, L"", -1, L"", -1, L"");
    label->SetImageMode(2);
    label->SetMarkup(true);
    AddControl(label, true);
  }
  background_->LoadResource(module_, L"PNG", kBackgroundPng);
  handled = false;
  return 0;
}

LRESULT FlashWnd::OnPaint(UINT, WPARAM, LPARAM, bool&) {
  PaintBuffered(m_hWnd, [this](HDC buffer, const RECT& client) { PaintSplash(buffer, client); });
  if (on_first_paint_) {
    // Moved out and cleared before the call, so a paint that happens while the callback runs
    // cannot start it again.
    std::function<void()> done = std::move(on_first_paint_);
    on_first_paint_ = nullptr;
    done();
  }
  return 0;
}

void FlashWnd::PaintSplash(HDC memory, const RECT& client) {
  {
    // The inner block ends the life of g before PaintHooks is given the same DC.
    CxGraphics g(memory, client);
    const CxRect whole(client, true);
    background_->DrawInRect(g, &whole);
    PaintControls(g);
  }
  PaintHooks(&memory, client);
}

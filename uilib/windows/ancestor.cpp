/*
 * Gives a windowless control its default behaviour: many handlers and setters do nothing until a
 * derived control overrides them, while flags, selection, font and repainting work on the object's
 * own fields. The control borrows its window handle and core through SetOwnerWindow, and repaint
 * requests end at that core, or nowhere while it is null. Some setters repaint at once through
 * RepaintIfVisible; others, such as the font setters, leave that to the caller. Teardown order
 * matters, because the core, the signal bus and the tooltip popup can all refer back to the
 * control.
 */
#include "uilib/windows/ancestor.h"

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/system_font.h"
#include "uilib/base/bus_registry.h"
#include "uilib/base/control_timer.h"
#include "uilib/base/dpi.h"
#include "uilib/windows/wnd_container.h"
#include "uilib/windows/wnd_core.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/image_slots.h"

CxAncestor::CxAncestor() {
  GetIconTitleLogFont(&font_);
  // A negative lfHeight selects by character height rather than cell height, so the sign has to
  // stay. The face and the other attributes come from the icon title font.
  font_.lfHeight = -PointsToPixelsAbs(9);
}

CxAncestor::~CxAncestor() {
  // Subscriptions go first: releasing the hover below raises the leave signal, which a modal
  // window would deliver at once to handlers of a control that is half destroyed.
  BusDropOwner(this);
  // A filter registered under this control must not run once it is gone, nor may its window's
  // teardown detach it later.
  if (wndCore_ != nullptr) {
    wndCore_->RemoveMessageFilter(this);
    if (CxContainer* list = wndCore_->GetControlList()) list->Forget(this);
  }
  // The qualified call spells out what a destructor does anyway: derived parts are gone, so only
  // the base version can run. It needs wndCore_, which is why that field is cleared further down.
  CxAncestor::ReleaseTracking();
  // A control deleted while still holding the process-wide capture or focus must not leave
  // them pointing at freed memory, with or without a window core.
  if (CxWndCore::IsCaptured(this)) CxWndCore::ReleaseCapture(this);
  CxWndCore::ClearFocusIf(this);
  wndCore_ = nullptr;
  FreeStateImages();
  RemoveControlTimer(this);
}

void CxAncestor::GifFlush() { RepaintIfVisible(); }

bool CxAncestor::IsInteractive() { return true; }

void CxAncestor::ReleaseTracking() {
  ShowToolTip(false);
  if (wndCore_ != nullptr) wndCore_->ReleaseControl(this);
}

std::string CxAncestor::GetClassName() { return "Ancestor"; }

int CxAncestor::Paint(CxGraphics*, const CxRect&, const RECT&, CxSize*) { return 0; }

void CxAncestor::OnWindowState(int) {}

int CxAncestor::Create(HWND, CxRect rect, int) {
  SetRect(&rect, true);
  return 0;
}

int CxAncestor::CreateEx(HWND owner, CxRect rect, int flags) { return Create(owner, rect, flags); }

void CxAncestor::ApplyFont() {}

void CxAncestor::ModifyTextStyle(UINT, UINT) {}

int CxAncestor::OnLButtonDown(WPARAM, LPARAM, int*) { return 0; }
int CxAncestor::OnLButtonDblClk(WPARAM, LPARAM, int*) { return 0; }
int CxAncestor::OnLButtonUp(WPARAM, LPARAM, int*) { return 0; }
int CxAncestor::OnRButtonDown(WPARAM, LPARAM, int*) { return 0; }
int CxAncestor::OnRButtonUp(WPARAM, LPARAM, int*) { return 0; }
int CxAncestor::OnMouseMove(WPARAM, LPARAM, int*) { return 0; }
int CxAncestor::OnTimer(WPARAM, LPARAM, int*) { return 1; }
int CxAncestor::OnMouseWheel(WPARAM, LPARAM, int*) { return 0; }
int CxAncestor::OnSetCursor(WPARAM, LPARAM, int*) { return 0; }

// Detach cuts the links while the id is still set. SetOwnerWindow is virtual, so ownerWindow_ is
// also cleared here directly, which makes IsShown false whatever an override did.
int CxAncestor::OnDestroy(WPARAM, LPARAM, int*) {
  FreeStateImages();
  Detach();
  SetId(0);
  ownerWindow_ = nullptr;
  return 0;
}

int CxAncestor::OnMouseHover(WPARAM, LPARAM, int*) { return ShowToolTip(true) ? 1 : 0; }

CxRect CxAncestor::GetFitRect() { return *GetRect(); }

// flags_ starts at 1, so ModifyFlags(4, 0) gives 5, ModifyFlags(1, 1) then gives 4, and
// ModifyFlags(2, 2) leaves just 2.
void CxAncestor::ModifyFlags(uint32_t bits, int op) {
  switch (op) {
    case 0:
      flags_ |= bits;
      break;
    case 1:
      flags_ &= ~bits;
      break;
    case 2:
      flags_ = bits;
      break;
    default:
      break;
  }
}

uint32_t CxAncestor::GetFlags() { return flags_; }

void CxAncestor::AddChild(CxAncestor*, bool) {}

// Window and core are stored as a pair and not owned. Detach passes null for both, after which
// repaints are dropped and IsShown answers false.
void CxAncestor::SetOwnerWindow(HWND window, CxWndCore* core) {
  ownerWindow_ = window;
  wndCore_ = core;
}

HWND CxAncestor::GetOwnerHwnd() { return ownerWindow_; }

void CxAncestor::SetChildrenParent(CxAncestor*) {}

std::wstring CxAncestor::GetText() { return std::wstring(); }
void CxAncestor::SetTextFormat(UINT) {}
void CxAncestor::SetText(const std::wstring&, bool) {}
void CxAncestor::SetTextRect(CxRect, bool) {}
void CxAncestor::SetTextOffset(int, int) {}
void CxAncestor::SetTextColors(const StStateColors&) {}
void CxAncestor::OnChildSetFocus(CxAncestor*) {}
void CxAncestor::OnChildKillFocus(CxAncestor*) {}

// A control with left 10 and right 20 can be hit for x from 10 to 19, so neighbours that share an
// edge do not both claim a point on it. An empty rectangle is never hit.
CxAncestor* CxAncestor::HitTest(const POINT* point, bool) {
  if (point == nullptr || !IsVisible()) return nullptr;
  const CxRect& rect = *GetRect();
  // Right and bottom edges are outside, as PtInRect has it.
  const bool inside = point->x >= rect.left && point->x < rect.right && point->y >= rect.top &&
                      point->y < rect.bottom;
  return inside ? this : nullptr;
}

CxAncestor* CxAncestor::FindByName(const std::wstring& name, bool) {
  return name == name_ ? this : nullptr;
}

CxAncestor* CxAncestor::FindById(int id) { return GetId() == id ? this : nullptr; }

CxAncestor* CxAncestor::FindAt(const POINT* point) { return HitTest(point, false); }

CxAncestor* CxAncestor::FindChildByName(const std::wstring& name) {
  return FindByName(name, false);
}

void CxAncestor::SetIconImage(int, const StImageSource&) {}
void CxAncestor::SetButtonImage(int, const StImageSource&) {}
void CxAncestor::SetIconAlpha(float, float, float, float) {}
void CxAncestor::SetButtonImageAlpha(float, float, float, float) {}

void CxAncestor::SetAlpha(float a0, float a1, float a2, float a3) {
  SetButtonImageAlpha(a0, a1, a2, a3);
}

void CxAncestor::SetButtonImageGray(bool, bool, bool, bool) {}

bool CxAncestor::DealDropDrag(void*, DWORD, int, int) { return false; }

int CxAncestor::GetContentHeight() { return GetRect()->Height(); }

bool CxAncestor::IsFocusable() { return focusable_; }

void CxAncestor::SetFocusable(bool focusable) { focusable_ = focusable; }

bool CxAncestor::IsFocused() { return focused_; }

// Disabled survives, so a leave or a lost focus cannot re-enable a control. State 4 falls back to
// normal too, but selected_ is a separate flag and keeps its value.
void CxAncestor::ResetState() {
  if (state_ != kStateDisabled) state_ = kStateNormal;
}

bool CxAncestor::IsSelected() { return selected_; }

bool CxAncestor::SetSelected(bool selected) {
  selected_ = selected;
  RepaintIfVisible();
  return selected_;
}

void CxAncestor::SetSelectedBkColor(ARGB color) { selectedBkColor_ = color; }

void CxAncestor::SetSelectedImage(int id, const std::wstring& type) {
  if (id == -1) {
    StateImageSlotFree(&stateImages_[kStateSelected]);
  } else {
    StateImageSlotLoadResource(&stateImages_[kStateSelected], id, type);
  }
}

void CxAncestor::SetSelectedImageFile(const std::wstring& path) {
  StateImageSlotLoadFile(&stateImages_[kStateSelected], path);
}

bool CxAncestor::IsDirectInvalidate() { return wndCore_ == nullptr || !wndCore_->IsBatching(); }

void CxAncestor::InvalidateRgn(HRGN* region) {
  if (wndCore_ != nullptr) wndCore_->InvalidateRgn(region);
}

void CxAncestor::InvalidateRect(const CxRect& rect) {
  if (wndCore_ == nullptr) return;
  RECT copy = rect.ToRect();
  wndCore_->InvalidateRect(&copy);
}

// SetVisible calls this with arg 0 when hiding. An override has to pass that code on to the base,
// or the core is not told to forget the hidden control.
int CxAncestor::OnNotify(int code, int arg) {
  if (code == kNotifyVisibilityChanged && arg == 0) {
    ShowToolTip(false);
    if (wndCore_ != nullptr) wndCore_->ForgetHiddenControl(this);
  }
  return 0;
}

void CxAncestor::Connect(const std::string& event, std::function<void(CxAncestor*)> handler) {
  BusConnect<CxAncestor>(this, event, std::move(handler));
}

void CxAncestor::ConnectNoArg(const std::string& event, std::function<void()> handler) {
  BusConnect(this, event, std::move(handler));
}

void CxAncestor::Disconnect(const std::string& event) { BusDisconnect(this, event); }

void CxAncestor::ConnectClick(std::function<void()> handler) {
  ConnectNoArg("id/lbutton/up/s", std::move(handler));
}

void CxAncestor::ConnectLButtonDown(std::function<void()> handler) {
  ConnectNoArg("id/lbutton/down/s", std::move(handler));
}

void CxAncestor::SetBorderColor(ARGB color, bool antiAlias) {
  borderColor_ = color;
  borderAntiAlias_ = antiAlias;
  RepaintIfVisible();
}

// A null pointer or a disabled control leaves the state alone, yet the answer is still true, so
// callers cannot use it to detect a change. Passing 3 does disable the control, and from then on
// this method can no longer change the state. No repaint is requested.
bool CxAncestor::SetState(const int* state) {
  if (state != nullptr && state_ != kStateDisabled) state_ = *state;
  return true;
}

void CxAncestor::SetUseParentState(bool use) { useParentState_ = use; }

bool CxAncestor::GetUseParentState() { return useParentState_; }

void CxAncestor::RequestLayout() {
  SetNeedLayout(true, false);
  // With a pending parent and a grandparent that is not, the grandparent is marked and the window
  // is left alone. With no parent at all, or with all of them pending, the loop runs out and the
  // window repaints.
  for (CxAncestor* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
    if (!ancestor->NeedLayout()) {
      ancestor->SetNeedLayout(true, false);
      return;
    }
  }
  if (wndCore_ != nullptr) wndCore_->InvalidateWindow();
}

void CxAncestor::Relayout() {
  SetNeedLayout(true, true);
  InvalidateParent();
}

void CxAncestor::SetNotifySink(ICtrlNotifySink* sink) { notifySink_ = sink; }

// Without a sink the answer is 0, which a caller cannot tell from a sink that answered 0. The
// record is a temporary, so a sink must copy what it wants to keep.
int CxAncestor::SendNotify(uint32_t code, WPARAM wParam, LPARAM lParam) {
  if (notifySink_ == nullptr) return 0;
  return notifySink_->OnCtrlNotify(this, StNotifyRecord{code, wParam, lParam});
}

void CxAncestor::Invalidate() { InvalidateRect(*GetRect()); }

void CxAncestor::InvalidateParent() {
  if (GetParent() != nullptr) {
    GetParent()->Invalidate();
  } else if (wndCore_ != nullptr) {
    wndCore_->InvalidateWindow();
  }
}

CxWndCore* CxAncestor::GetWndCore() { return wndCore_; }

CxModalState* CxAncestor::GetModalState() { return wndCore_; }

bool CxAncestor::IsShown() { return ownerWindow_ != nullptr && IsVisible(); }

void CxAncestor::SetFontSize(int size) { font_.lfHeight = -ScaleByDpiCeil(size); }

void CxAncestor::SetFontWeight(int weight) { font_.lfWeight = weight; }

void CxAncestor::SetFontStrikeOut(bool on) { font_.lfStrikeOut = on ? 1 : 0; }

void CxAncestor::RepaintIfVisible() {
  if (IsVisible()) Invalidate();
}

// The count must match the length of stateImages_, whose last slot is kStateSelected.
void CxAncestor::FreeStateImages() { StateImageSlotsFree(stateImages_, 5); }

CxRect CxAncestor::PaintToMemory(const CxRect& rect) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return *GetRect();
  {
    // The inner scope destroys graphics before DeleteDC, since it must not outlive the DC it draws
    // on.
    CxGraphics graphics(dc, rect.ToRect());
    const bool wasVisible = GetVisible();
    // A hidden control is switched on for the call so that painting code which asks for visibility
    // still runs. In the base, both SetVisible calls then take the full path, with notification
    // and a repaint of the parent; for a control already switched on they return at once.
    SetVisible(true);
    Paint(&graphics, rect, rect.ToRect(), nullptr);
    SetVisible(wasVisible);
  }
  DeleteDC(dc);
  return *GetRect();
}

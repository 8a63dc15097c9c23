/*
 * Implements an embedded object that shows a picture, possibly animated, with an optional label
 * and a hosted child control. The loaders fill image_ and then bring its place in the shared
 * animation up to date. DrawView records the object's position in rect_, Draw paints from it, and
 * AdvanceAnimation hands it back as the area to repaint. An empty rect_ means the object is not
 * placed, and drawing and animation then do nothing. Several settings travel as raw pointers
 * inside VT_BYREF variants, and variants of another type are ignored.
 */
#include "uilib/activex/active_control.h"

#include "platform/win/monitors.h"
#include "uilib/activex/active_control_animation.h"
#include "uilib/activex/active_control_host.h"
#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdi_text.h"
#include "platform/win/win_messages.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/draw_primitives.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kPngFormat = 3;
// A floor under the image's own delay: one asking for 20 is still stepped at 100.
constexpr uint32_t kMinFrameDelay = 100;
// One HIMETRIC unit is 0.01 mm, and an inch is 25.4 mm.
constexpr int kHimetricPerInch = 2540;
constexpr DWORD kObjectMenuNotify = 0x40000008;

// The halves are signed: without the casts an x of -5, left of the window, would read as 65531.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<int16_t>(lParam & 0xFFFF),
               static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The caller owns the new string and frees it with SysFreeString. Empty text gives an allocated
// empty string, not null.
HRESULT CopyOut(const std::wstring& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_FAIL;
}

// A null BSTR counts as empty text. Taking the length from the BSTR keeps any embedded null
// characters.
std::wstring TextOf(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : L""; }

// The pointer of a byref variant; null for any other variant.
void* ByrefPointer(VARIANT* v) { return v && v->vt == VT_BYREF ? v->byref : nullptr; }

// Adding half the dpi rounds to the nearest unit: 100 pixels at 96 dpi give (254000 + 48) / 96 =
// 2646. The 64-bit product keeps large sizes from overflowing; dpi must not be 0.
LONG PixelsToHimetric(LONG pixels, int dpi) {
  return static_cast<LONG>((static_cast<int64_t>(pixels) * kHimetricPerInch + dpi / 2) / dpi);
}

}  // namespace

CxActiveControl::CxActiveControl(IUnknown* outer) : ComObjectRoot(outer) {}

// The animation and the host's hover object are dealt with first, while this object is still
// whole, and the site and sink are released last.
CxActiveControl::~CxActiveControl() {
  active_control_animation::Remove(this);
  if (host_) host_->SetHoverObject(static_cast<IOleObject*>(this), false);
  InPlaceDeactivate();
  ReleaseInterface(client_site_);
  ReleaseInterface(view_sink_);
}

HRESULT CxActiveControl::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

// The loaders end here even when they had to clear the image, so the registration follows the
// picture now held and not the one before.
void CxActiveControl::AfterLoad() {
  if (image_.IsAnimated())
    active_control_animation::Add(this);
  else
    active_control_animation::Remove(this);
}

// Returns S_OK even for an unreadable picture. The path is kept in that case too, so GetPath still
// names the file that was asked for.
HRESULT CxActiveControl::LoadFile(BSTR path) {
  path_ = TextOf(path);
  // A picture that cannot be read leaves the object empty, never showing the one before.
  if (!image_.LoadFile(path_, true)) image_.Clear();
  AfterLoad();
  return S_OK;
}

HRESULT CxActiveControl::LoadResource(HMODULE module, int id, BSTR type) {
  // The picture no longer comes from a file, so GetPath must not go on naming the last one.
  path_.clear();
  if (!image_.LoadResource(module, TextOf(type), id)) image_.Clear();
  AfterLoad();
  return S_OK;
}

HRESULT CxActiveControl::LoadHBitmap(HBITMAP bitmap, BSTR key) {
  path_.clear();
  if (!bitmap || !image_.LoadHBitmap(bitmap, TextOf(key))) image_.Clear();
  AfterLoad();
  return S_OK;
}

HRESULT CxActiveControl::LoadMemory(const uint8_t* bytes, int length, BSTR key) {
  path_.clear();
  // The length is tested before the cast, which would turn a negative value into a huge size.
  if (!bytes || length <= 0 || !image_.LoadMemory(bytes, static_cast<size_t>(length), TextOf(key)))
    image_.Clear();
  AfterLoad();
  return S_OK;
}

// Encodes the picture as PNG into a new buffer that passes to the caller. Without a picture it
// returns S_OK with length 0 and leaves data and format untouched, so the caller has to look at
// the length first.
HRESULT CxActiveControl::GetImageData(void** data, int* length, int* format) {
  if (!data || !length || !format) return E_POINTER;
  *length = 0;
  if (!image_.IsLoaded()) return S_OK;
  uint8_t* encoded = nullptr;
  size_t size = 0;
  // A failed encode is a failure, not an empty success the caller would copy as an image.
  if (!image_.EncodeToMemory(&encoded, &size, kPngFormat, 100) || size > 0x7FFFFFFF) {
    // A buffer can exist here when the encode worked but its size does not fit the int result;
    // freeing null is harmless.
    std::free(encoded);
    *data = nullptr;
    return E_FAIL;
  }
  *format = kPngFormat;
  *data = encoded;
  *length = static_cast<int>(size);
  return S_OK;
}

HRESULT CxActiveControl::SetTag(BSTR tag) {
  tag_ = TextOf(tag);
  return S_OK;
}
HRESULT CxActiveControl::GetTag(BSTR* tag) { return CopyOut(tag_, tag); }
HRESULT CxActiveControl::GetPath(BSTR* path) { return CopyOut(path_, path); }

HRESULT CxActiveControl::SetRichEdit(IActiveControlHost* host) {
  host_ = host;
  return S_OK;
}

HRESULT CxActiveControl::GetImageSize(int* width, int* height) {
  if (!width || !height) return E_POINTER;
  CxSize size = image_.IsLoaded() ? image_.GetSize() : CxSize();
  *width = size.cx;
  *height = size.cy;
  return S_OK;
}

HRESULT CxActiveControl::SetAutoFit(int fit) {
  auto_fit_ = fit;
  return S_OK;
}

// Shrinks an image that is too wide, keeping its proportions, and never enlarges one. The variant
// points to at least three 32-bit values, the third being the full width. With 500 there and
// margins of 10 each, 480 remain, so 960 by 600 becomes 480 by 300.
HRESULT CxActiveControl::FitToWidth(VARIANT* record) {
  const auto* values = static_cast<const int32_t*>(ByrefPointer(record));
  if (!auto_fit_ || !values) return S_OK;
  // The zeros matter: GetWidth and GetHeight leave their output alone without an image, and the
  // check below then sees a width of 0.
  int width = 0, height = 0;
  GetWidth(&width);
  GetHeight(&height);
  const int available = values[2] - margin_left_ - margin_right_;
  // Without an image, or with no room at all, there is nothing to scale (and nothing to divide by).
  if (width <= 0 || available <= 0 || width < available) return S_OK;
  height = static_cast<int>(static_cast<float>(height) *
                            (static_cast<float>(available) / static_cast<float>(width)));
  width = available;
  const int dpi = GetHostScreenDpi();
  SIZEL extent{PixelsToHimetric(width, dpi), PixelsToHimetric(height, dpi)};
  DWORD status = 0;
  GetMiscStatus(DVASPECT_CONTENT, &status);
  SetExtent(DVASPECT_CONTENT, &extent);
  Update();
  return S_OK;
}

// Points to two 32-bit values, left then right. They take effect at the next FitToWidth; nothing
// is resized here.
HRESULT CxActiveControl::SetMargins(VARIANT* margins) {
  if (const auto* values = static_cast<const int32_t*>(ByrefPointer(margins))) {
    margin_left_ = values[0];
    margin_right_ = values[1];
  }
  return S_OK;
}

HRESULT CxActiveControl::HitTestCorner(MSG*) {
  if (IsEmpty(rect_)) return S_FALSE;
  if (!host_) return S_OK;
  return S_FALSE;
}

// Reports two pixels more than the picture, so 100 becomes 102, while GetImageSize gives the bare
// size.
HRESULT CxActiveControl::GetWidth(int* width) {
  if (!width) return E_POINTER;
  if (image_.IsLoaded()) *width = image_.GetSize().cx + 2;
  return S_OK;
}

HRESULT CxActiveControl::GetHeight(int* height) {
  if (!height) return E_POINTER;
  if (image_.IsLoaded()) *height = image_.GetSize().cy + 2;
  return S_OK;
}

HRESULT CxActiveControl::GetUserData(VARIANT* data) {
  if (auto** slot = static_cast<void**>(ByrefPointer(data))) *slot = user_data_;
  return S_OK;
}

// Tests the type directly, because ByrefPointer cannot tell a null pointer, which clears the value
// here, from a variant of the wrong type. The pointer is only stored and handed back.
HRESULT CxActiveControl::SetUserData(VARIANT* data) {
  if (data && data->vt == VT_BYREF) user_data_ = data->byref;
  return S_OK;
}

HRESULT CxActiveControl::SetToolTipText(BSTR text) {
  tooltip_ = TextOf(text);
  return S_OK;
}
HRESULT CxActiveControl::GetToolTipText(BSTR* text) { return CopyOut(tooltip_, text); }

HRESULT CxActiveControl::SetIntValue(int value) {
  value_ = value;
  return S_OK;
}

HRESULT CxActiveControl::SetCopyText(BSTR text) {
  copy_text_ = TextOf(text);
  return S_OK;
}
HRESULT CxActiveControl::GetCopyText(BSTR* text) { return CopyOut(copy_text_, text); }

// Keeps a copy, so the caller's record may go away afterwards. A null pointer in a VT_BYREF
// variant removes the label.
HRESULT CxActiveControl::SetLabel(VARIANT* label) {
  if (!label || label->vt != VT_BYREF) return S_OK;
  const auto* record = static_cast<const StActiveLabel*>(label->byref);
  label_ = record ? std::make_unique<StActiveLabel>(*record) : nullptr;
  return S_OK;
}

// Hands out the object's own label, not a copy: the pointer is good until the next SetLabel, and
// changes made through it show at the next Draw.
HRESULT CxActiveControl::GetLabel(VARIANT* label) {
  if (auto** slot = static_cast<StActiveLabel**>(ByrefPointer(label))) *slot = label_.get();
  return S_OK;
}

void CxActiveControl::DrawLabel(CxGraphics& graphics, const RECT& target) {
  if (!label_ || label_->text.empty()) return;
  HDC dc = graphics.GetHdc();
  if (!dc) return;
  HFONT font = CreateFontIndirectW(&label_->font);
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  RECT text = target;
  CxRect& offsets = label_->offsets;
  // With all offsets 0 the text gets the whole target. Otherwise a negative offset counts from the
  // far edge: in a target from 0 to 200, left 10 starts at 10 and left -60 at 140.
  if (offsets.left || offsets.top || offsets.right || offsets.bottom) {
    text.top = (offsets.top >= 0 ? target.top : target.bottom) + offsets.top;
    text.left = (offsets.left >= 0 ? target.left : target.right) + offsets.left;
    offsets.right = 0;
    text.right = target.right;
    text.bottom = offsets.bottom == 0
                      ? target.bottom
                      : (offsets.bottom > 0 ? target.top : target.bottom) + offsets.bottom;
  }
  SetBkMode(dc, TRANSPARENT);
  // A label without colours draws black text rather than reading past its list.
  const uint32_t colour = label_->colors.empty() ? 0xFF000000u : label_->colors[0];
  // The stored colour is 0xAARRGGBB while GDI wants red in the lowest byte, so the parts are
  // repacked. Alpha is dropped, as GDI text has none.
  SetTextColor(dc, RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
  DrawTextW(dc, label_->text.c_str(), static_cast<int>(label_->text.size()), &text, label_->format);
  if (font) {
    // A font must not be deleted while it is selected, so the previous one goes back into the DC
    // first.
    SelectObject(dc, previous);
    DeleteObject(font);
  }
  graphics.ReleaseHdc(dc);
}

// Takes ownership of the control and deletes the one before; a null pointer just removes it.
// Passing the current control again skips the reset, which would otherwise delete the control
// still in use.
HRESULT CxActiveControl::SetHostedControl(VARIANT* control) {
  if (!control || control->vt != VT_BYREF) return S_OK;
  auto* hosted = static_cast<CxAncestor*>(control->byref);
  if (hosted != hosted_.get()) {
    hosted_.reset(hosted);
    if (host_)
      Repaint(host_->GetClientRect());
    else if (!IsEmpty(rect_))
      Repaint(rect_);
  }
  if (hosted_) hosted_->SetAlign(12);
  return S_OK;
}

HRESULT CxActiveControl::OnMessage(VARIANT* message) {
  const auto* msg = static_cast<const MSG*>(ByrefPointer(message));
  if (!hosted_ || !msg) return S_FALSE;
  int handled = 0;
  switch (msg->message) {
    case WM_MOUSEMOVE: {
      // Outside the hosted control's rectangle the move is turned into a leave, so the control can
      // drop its hover state, and the result stays S_FALSE.
      HRESULT result = S_FALSE;
      const POINT point = PointOf(msg->lParam);
      const CxRect* rect = hosted_->GetRect();
      if (rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
          point.y < rect->bottom)
        result = hosted_->OnMessage(msg->message, msg->wParam, msg->lParam, &handled);
      else
        hosted_->OnMessage(WM_MOUSELEAVE, 0, 0, &handled);
      if (host_) host_->SetHoverObject(static_cast<IOleObject*>(this), true);
      return result;
    }
    // The press is taken without telling the hosted control; the host is notified on release.
    case WM_RBUTTONDOWN:
      return S_OK;
    case WM_RBUTTONUP:
      if (host_) host_->OnTxNotify(kObjectMenuNotify, &tag_);
      hosted_->OnMessage(msg->message, msg->wParam, msg->lParam, &handled);
      return S_OK;
    case WM_MOUSELEAVE:
      hosted_->OnMessage(WM_MOUSELEAVE, 0, 0, &handled);
      return S_FALSE;
    default:
      // Only a return value of exactly 1 becomes S_OK; the handled flag is not consulted.
      return hosted_->OnMessage(msg->message, msg->wParam, msg->lParam, &handled) == 1 ? S_OK
                                                                                       : S_FALSE;
  }
}

HRESULT CxActiveControl::SetHostedNeedLayout(int value, int quiet) {
  if (hosted_) hosted_->SetNeedLayout(value != 0, quiet != 0);
  return S_OK;
}

HRESULT CxActiveControl::SetInsetFlag(int flag) {
  inset_flag_ = flag;
  return S_OK;
}

// Paints from back to front: fill, picture, hosted control, label. A later step covers an earlier
// one, so the label stays on top.
HRESULT CxActiveControl::Draw(CxGraphics* graphics) {
  if (!graphics || IsEmpty(rect_)) return S_OK;
  const RECT client = HostClientRect();
  // rect_ is relative to the client area, so the client's origin is added: left 10 in a client
  // starting at 200 is drawn at 210.
  RECT target = {rect_.left + client.left, rect_.top + client.top, rect_.right + client.left,
                 rect_.bottom + client.top};
  RECT clip = {std::max(target.left, client.left), std::max(target.top, client.top),
               std::min(target.right, client.right), std::min(target.bottom, client.bottom)};
  if (IsEmpty(clip)) return S_OK;
  // The third colour is the background. It is used only if the list is long enough and its alpha
  // is not 0, so 0x00FF0000 paints nothing.
  if (label_ && label_->colors.size() > 2 && (label_->colors[2] >> 24) > 0) {
    CxRect fill(target, false);
    Gdiplus::Color colour(label_->colors[2]);
    FillRectColor(*graphics, &fill, &colour);
  }
  if (image_.IsLoaded())
    image_.Draw(*graphics, target.left, target.top, target.right - target.left,
                target.bottom - target.top);
  if (hosted_) hosted_->Paint(graphics, CxRect(target, false), clip, nullptr);
  DrawLabel(*graphics, target);
  return S_OK;
}

// Marks the object as not placed, until DrawView gives it a position again.
HRESULT CxActiveControl::ClearRect(int) {
  rect_ = RECT{};
  return S_OK;
}

HRESULT CxActiveControl::DrawView(HDC dc, const RECT& bounds) {
  // Stored before the early return, because a separate call to Draw and AdvanceAnimation need the
  // position even when nothing is painted here.
  rect_ = bounds;
  // Painting goes on with a host that is not layered, or with no host but an in-place site.
  if (host_ ? host_->IsLayered() : !in_place_site_) return S_OK;
  CxGraphics graphics(dc, HostClientRect());
  return Draw(&graphics);
}

// Adds up the time passed and moves on by at most one frame per call. True means that *repaint
// holds the area to redraw.
bool CxActiveControl::AdvanceAnimation(uint32_t elapsed, RECT* repaint) {
  if (!IsHostShown() || IsEmpty(rect_) || !image_.IsLoaded()) return false;
  elapsed_ += elapsed;
  // With a delay of 100 and calls of 40 each, the sums are 40, 80 and 120, so the third call
  // changes the frame.
  if (elapsed_ < std::max(image_.GetFrameDelay(), kMinFrameDelay)) return false;
  *repaint = rect_;
  // Emptied after being copied out, so the next frame waits until DrawView has placed the object
  // again. An object that is no longer drawn therefore stops advancing.
  rect_ = RECT{};
  // Time beyond the delay is dropped, not carried over, so a long gap does not make frames rush
  // by.
  elapsed_ = 0;
  image_.NextFrame();
  return true;
}

// The rich edit's pictures once they are in the text: mouse routing, their rectangles, fitting
// them to the text width, and drawing them in layered windows. The control keeps no list of
// them; every walk asks the text services.

#include <memory>
#include <string>

#include "platform/gfx/gdi_types.h"
#include "uilib/render/clip_guard.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/richedit/rich_edit.h"
#include "uilib/richedit/rich_image_object.h"
#include "uilib/richedit/txt_win_host.h"

namespace {

constexpr int kModeMask = 3;
constexpr int kModeNotify = 1;
constexpr int kModeHit = 2;
constexpr int kModeCloseToolTip = 4;

std::wstring TakeBstr(BSTR text) {
  std::wstring out = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return out;
}

// Visits every picture from the last to the first.
template <typename Visit>
void ForEachPicture(CxRichEdit* edit, Visit visit) {
  const auto ole = ComRef<rtx::IRichEditOle>::Adopt(edit->GetRichEditOle());
  if (!ole) return;
  for (LONG i = ole->GetObjectCount() - 1; i >= 0; --i) {
    rtx::REOBJECT record;
    if (FAILED(ole->GetObject(i, &record, rtx::REO_GETOBJ_POLEOBJ)) || record.poleobj == nullptr)
      continue;
    const auto object = ComRef<IOleObject>::Adopt(record.poleobj);
    const auto picture =
        ComRef<CxRichImageObject>::Adopt(CxRichImageObject::FromObject(object.get()));
    if (picture) visit(picture.get());
  }
}

// A message as the image control takes it: a byref variant to the record.
HRESULT SendToControl(IActiveControl* control, MSG* message) {
  VARIANT byref;
  VariantInit(&byref);
  byref.vt = VT_BYREF;
  byref.byref = message;
  return control->OnMessage(&byref);
}

bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

bool CxRichEdit::DispatchToObject(int mode, const CxMsg& message, uint32_t code) {
  const POINT point{static_cast<int16_t>(message.lParam & 0xFFFF),
                    static_cast<int16_t>((message.lParam >> 16) & 0xFFFF)};
  LONG cp = CharFromPos(point.x, point.y);
  const POINT at = PosFromChar(cp);
  if (point.x < at.x || point.y < at.y) --cp;

  MSG record;
  record.message = message.message;
  record.wParam = message.wParam;
  record.lParam = message.lParam;

  bool taken = false;
  IUnknown* under = nullptr;
  ComRef<IOleObject> object;
  const auto ole = ComRef<rtx::IRichEditOle>::Adopt(GetRichEditOle());
  // Left of the first character there is no object to ask for.
  if (ole && cp >= 0) {
    rtx::REOBJECT found;
    found.cp = cp;
    if (SUCCEEDED(ole->GetObject(rtx::REO_IOB_USE_CP, &found, rtx::REO_GETOBJ_POLEOBJ)))
      object = ComRef<IOleObject>::Adopt(found.poleobj);
  }
  if (object && Contains(CalcObjectRect(cp, GetTextLength(), object.get()), point)) {
    under = object.get();
    const auto control =
        ComRef<IActiveControl>::Adopt(CxRichImageObject::QueryControl(object.get()));
    std::wstring tag;
    if (control) {
      BSTR text = nullptr;
      if (SUCCEEDED(control->GetTag(&text))) tag = TakeBstr(text);
    }
    const WPARAM tagParam = reinterpret_cast<WPARAM>(&tag);
    if ((mode & kModeMask) == kModeNotify) {
      if (code == kRichNotifyImageHover) {
        std::wstring tip;
        BSTR text = nullptr;
        if (control && SUCCEEDED(control->GetToolTipText(&text))) tip = TakeBstr(text);
        SetToolTip(tip);
        ShowToolTip(true);
        OnTxNotify(code, tagParam, 0);
      } else if (code != kRichNotifyImageUp) {
        OnTxNotify(code, tagParam, 0);
      }
    } else if ((mode & kModeMask) == kModeHit && control) {
      taken = control->HitTestCorner(&record) == S_OK;
      if (taken && code != 0) OnTxNotify(code, tagParam, 0);
    }
    if (!taken && control) taken = SendToControl(control.get(), &record) == S_OK;
  } else if ((mode & kModeCloseToolTip) != 0) {
    ShowToolTip(false);
  }

  if (message.message == WM_MOUSEMOVE && hoverObject_ != nullptr && hoverObject_ != under) {
    const auto hovered =
        ComRef<IActiveControl>::Adopt(CxRichImageObject::QueryControl(hoverObject_));
    if (hovered) {
      MSG leave;
      leave.message = WM_MOUSELEAVE;
      SendToControl(hovered.get(), &leave);
    }
  }
  return taken;
}

RECT CxRichEdit::GetObjectRect(int cp, IOleObject* object) {
  return CalcObjectRect(cp, GetTextLength(), object);
}

void CxRichEdit::SetHoverObject(IUnknown* object, bool over) {
  if (object == nullptr) return;
  if (over) {
    hoverObject_ = object;
  } else if (hoverObject_ == object) {
    hoverObject_ = nullptr;
  }
}

RECT CxRichEdit::CalcObjectRect(int cp, int textLength, IOleObject* object) {
  // Pictures take the mouse only in a read-only control; an editable one lets the text services
  // place the caret around them.
  if (object == nullptr || (host_ != nullptr && !host_->IsReadOnly())) return RECT{};
  SIZEL extent{0, 0};
  object->GetExtent(DVASPECT_CONTENT, &extent);
  const int width = PixelsFromHimetric(extent.cx, ScreenPixelsPerInch(LOGPIXELSX));
  const int height = PixelsFromHimetric(extent.cy, ScreenPixelsPerInch(LOGPIXELSY));
  const POINT at = PosFromChar(cp);
  // The picture sits on its line's bottom, which is where the next line starts. Every character
  // of a line shares its top, so the next line's first character is the first that moves down.
  const LONG next = LineIndex(LineFromChar(cp) + 1);
  if (next > cp && next <= textLength) {
    const POINT below = PosFromChar(next);
    if (below.y != at.y) return RECT{at.x, below.y - height, at.x + width, below.y};
  }
  return RECT{at.x, at.y, at.x + width, at.y + height};
}

void CxRichEdit::FitObjectsToWidth() {
  const RECT client = GetClientRect();
  if (client.right <= client.left || client.bottom <= client.top) return;
  // The control reads the available width as the record's third value: the width, not the
  // right edge, so a control away from the window's left edge fits its pictures right.
  int32_t record[4] = {0, 0, client.right - client.left, client.bottom - client.top};
  ForEachPicture(this, [&](CxRichImageObject* picture) {
    SIZEL before{0, 0};
    picture->GetExtent(DVASPECT_CONTENT, &before);
    VARIANT byref;
    VariantInit(&byref);
    byref.vt = VT_BYREF;
    byref.byref = record;
    picture->GetControl()->FitToWidth(&byref);
    // The control repaints only where it was last drawn; the text services must hear of the
    // new size even before the picture was ever drawn.
    SIZEL after{0, 0};
    picture->GetExtent(DVASPECT_CONTENT, &after);
    if (after.cx != before.cx || after.cy != before.cy) picture->ViewChanged();
  });
}

void CxRichEdit::RelayoutObjects(bool noBatch) {
  ForEachPicture(this, [&](CxRichImageObject* picture) {
    picture->GetControl()->SetHostedNeedLayout(1, noBatch ? 1 : 0);
  });
}

void CxRichEdit::DrawObjects(CxGraphics* graphics, const RECT&) {
  // Elsewhere the text services draw the pictures with the text.
  if (graphics == nullptr || !IsLayered()) return;
  CxClipGuard guard(*graphics);
  const CxRect host = GetHostRect();
  SetClipRect(host.left, host.top, host.right, host.bottom, guard);
  ForEachPicture(this, [&](CxRichImageObject* picture) { picture->GetControl()->Draw(graphics); });
}

void CxRichEdit::ClearObjectRects() {
  if (!IsLayered()) return;
  ForEachPicture(this, [](CxRichImageObject* picture) { picture->GetControl()->ClearRect(0); });
}

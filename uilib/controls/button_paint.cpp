/*
 * Draws the button and measures its caption through one path. Paint clips to the visible and dirty
 * area, PaintContent draws the layers from back to front, and PaintCaption puts the text on top.
 * With a size argument the same calls draw nothing and report the caption's extent instead, which
 * is how AutoSize and GetFitRect find the width they need. Drawing also leaves the link rects in
 * links_ for the mouse code. The caption width used beside an icon is measured separately and kept
 * with the font it belongs to.
 */
#include <algorithm>
#include <cstring>

#include "platform/gfx/draw_text_flags.h"
#include "platform/gfx/window_dc.h"
#include "platform/win/win.h"
#include "uilib/base/bus_registry.h"
#include "uilib/base/monitor.h"
#include "uilib/controls/button.h"
#include "uilib/windows/state_paint.h"
#include "uilib/windows/wnd_core.h"
#include "uilib/render/clip_guard.h"
#include "uilib/render/cx_font.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/image_blits.h"
#include "uilib/render/image_slots.h"
#include "uilib/render/img.h"
#include "uilib/render/markup_text.h"
#include "uilib/render/plain_text.h"
#include "uilib/render/rotate_surface.h"
#include "uilib/render/shape_path.h"
#include "uilib/render/text_format.h"

namespace {

// Stands for no limit: the width when a caption has no maximum, and the height in every
// measurement.
constexpr int kUnlimited = 100000;

bool IsLoaded(const CxImg* img) { return img != nullptr && img->IsLoaded(); }

// Draws the button image into r by the button image mode.
void DrawButtonImage(CxGraphics& g, const CxRect& r, CxStateImage* state, CxImg* img, int mode) {
  const CxSize size = img->GetSize();
  // Mode 0 is settled before the size test, so drawing at the image's own size applies to the
  // other modes only.
  if (mode == 0) {
    DrawImageInset(g, r.left, r.top, r.right, r.bottom, img, 0, 0, 0, 0);
    return;
  }
  if (r.Width() == size.cx && r.Height() == size.cy) {
    img->Draw(g, r.left, r.top, size.cx, size.cy);
    return;
  }
  if (mode == 1) {
    DrawImageSliceFixed(g, r.left, r.top, r.right, r.bottom, img);
    return;
  }
  // Three slices need room for the ends; a narrower rect stretches the whole image.
  if ((mode == 9 || mode == 10) && size.cx >= r.Width()) {
    DrawImageStretch(g, r.left, r.top, r.right, r.bottom, img);
    return;
  }
  DrawImageByMode(g, r, img, state != nullptr ? &state->insets() : nullptr, mode);
}

// The render context's text colour and font for a caption.
void PrepareText(CxGraphics& g, ARGB color, const LOGFONTW& font) {
  g.SetTextColor(Gdiplus::Color(color));
  g.GetTextBrush().SetColor(Gdiplus::Color(color));
  g.SetFont(font);
}

}  // namespace

void CxButton::GetStateImages(CxImg** buttonImage, CxImg** icon) {
  // An unknown state falls back to normal, as it would index past the four icons. A missing or
  // unloaded image then gives way to that of state 0, which can itself be null, so callers test
  // the result again.
  const int state = state_ >= kStateNormal && state_ <= kStateDisabled ? state_ : kStateNormal;
  *buttonImage = IsLoaded(GetButtonImage(state)) ? GetButtonImage(state) : GetButtonImage(0);
  *icon = IsLoaded(icons_[state]) ? icons_[state] : icons_[0];
  if (BusIsAnyConnected(this, {kButtonIconDownSignal, kButtonIconUpSignal})) {
    // The icon shows its state only while the mouse is on it.
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    // The cursor arrives in screen coordinates, while the button's rect is in those of the owner
    // window's client area.
    if (ownerWindow_ != nullptr) ScreenToClient(ownerWindow_, &cursor);
    const CxRect iconRect = GetIconRect(iconMode_, icons_[0], true);
    const bool over = cursor.x >= iconRect.left && cursor.x < iconRect.right &&
                      cursor.y >= iconRect.top && cursor.y < iconRect.bottom;
    if (!over) *icon = icons_[0];
  }
}

void CxButton::PaintBackground(CxGraphics* graphics, bool draw) {
  if (!draw) return;
  PaintStateBk(graphics, *GetRect(), state_);
  PaintStateImage(graphics, state_);
}

void CxButton::PaintButtonImage(CxGraphics* graphics, bool draw) {
  if (!draw) return;
  CxImg* image = nullptr;
  CxImg* icon = nullptr;
  GetStateImages(&image, &icon);
  if (!IsLoaded(image)) return;
  CxStateImage* slot = nullptr;
  // GetStateImages may have fallen back to state 0, so the slot is looked up by its image and not
  // by state_; drawing needs the insets of that very slot.
  for (CxStateImage* candidate : buttonImages_) {
    if (candidate != nullptr && candidate->image() == image) slot = candidate;
  }
  DrawButtonImage(*graphics, *GetRect(), slot, image, buttonImageMode_);
}

void CxButton::PaintIcon(CxGraphics* graphics, bool draw) {
  if (!draw) return;
  CxImg* image = nullptr;
  CxImg* icon = nullptr;
  GetStateImages(&image, &icon);
  const CxRect& r = *GetRect();
  if (IsLoaded(icon)) {
    const CxRect at = GetIconRect(iconMode_, icon, false);
    // The icon's place is passed as distances from the button's edges: in a button from 0 to 100
    // an icon at 40 to 56 gives 40 on the left and 44 on the right.
    DrawImageInset(*graphics, r.left, r.top, r.right, r.bottom, icon, at.left - r.left,
                   at.top - r.top, r.right - at.right, r.bottom - at.bottom);
  }
  // Painted last so that the border lies over the images, and painted without an icon too.
  PaintBorder(graphics, r);
}

void CxButton::PaintLayers(CxGraphics* graphics, bool draw) {
  PaintBackground(graphics, draw);
  PaintButtonImage(graphics, draw);
  PaintIcon(graphics, draw);
}

void CxButton::CheckAutoSize(CxGraphics* graphics) {
  const bool direct3d = wndCore_ != nullptr && wndCore_->IsDirect3D();
  if (caption_.refit && direct3d != caption_.fittedWithD3D) AutoSize(graphics);
}

int CxButton::Paint(CxGraphics* graphics, const CxRect& paintRect, const RECT& dirty,
                    CxSize* size) {
  if (graphics == nullptr) return 0;
  // Measuring leaves before the visibility test, so a hidden button can be sized, and before
  // CheckAutoSize, which could call AutoSize and through it this method again without end.
  if (size != nullptr) return PaintContent(graphics, paintRect, paintRect, size);
  if (!IsVisible()) return 0;
  RefreshCaptionWidth();
  CheckAutoSize(graphics);
  const CxRect rect = *CalcLayout(&paintRect);
  CxRect visible = rect;
  if (wndCore_ != nullptr && !wndCore_->ClipRect(rect, &visible, wndCore_->IsLayered())) return 0;
  const CxRect clip = visible.Intersect(CxRect(dirty, true));
  if (!clip.HasArea()) return 0;
  return PaintContent(graphics, paintRect, clip, nullptr);
}

int CxButton::PaintContent(CxGraphics* graphics, const CxRect& paintRect, const CxRect& clip,
                           CxSize* size) {
  if (graphics == nullptr) return 0;
  CxClipGuard guard(*graphics);
  // Measuring skips the clip and the layers, since the caption alone decides the size.
  if (size == nullptr) {
    const CxRect both = paintRect.Intersect(clip);
    if (!both.HasArea()) return 0;
    ClipToShape(both.ToRect(), both.ToRect(), 0, 0, guard, false);
    PaintLayers(graphics, true);
  }
  // The caption gets the whole button rect and not the clipped one, so a partial repaint lays the
  // text out in the same place.
  return PaintCaption(graphics, *GetRect(), size);
}

int CxButton::PaintCaption(CxGraphics* graphics, const CxRect& rect, CxSize* size) {
  const std::wstring* text = &caption_.text;
  // A state without a text of its own shows the normal caption.
  if (state_ == kStateHover && !caption_.hoverText.empty()) text = &caption_.hoverText;
  if (state_ == kStatePressed && !caption_.pressedText.empty()) text = &caption_.pressedText;
  if (state_ == kStateDisabled && !caption_.disabledText.empty()) text = &caption_.disabledText;
  // Measuring always answers a size, also when the text lays out to nothing.
  if (size != nullptr) *size = CxSize(0, 0);
  if (text->empty()) return 0;

  int colorState = state_;
  // Only the colour follows the parent's state; the text was already chosen by the button's own.
  if (useParentState_ && GetParent() != nullptr) colorState = GetParent()->GetState();
  if (colorState < kStateNormal || colorState > kStateDisabled) colorState = kStateNormal;
  PrepareText(*graphics, caption_.colors[colorState], font_);

  if (size != nullptr) {
    int width = GetMaxSize()->cx < 1 ? kUnlimited : GetMaxSize()->cx;
    const int insets = caption_.insets.left + caption_.insets.right;
    // Text that may wrap is measured at the present width, so that extra text adds height: a
    // button 120 wide with insets of 10 and 10 wraps at 100. When the insets fill the button, the
    // limit chosen above stays.
    if ((textFormat_ & DT_SINGLELINE) == 0 && insets < rect.Width()) {
      width = rect.Width() - insets;
    }
    CxRect layout(0, 0, width, kUnlimited);
    if (markup_) {
      int linkCount = 0;
      // A result of 0 leaves the 0 x 0 that was set at the start.
      if (DrawMarkupText(*graphics, &caption_, nullptr, layout, text->c_str(), nullptr, &linkCount,
                         textFormat_ | DT_CALCRECT, false, nullptr) != 0) {
        *size = CxSize(std::max(0, layout.Width()), std::max(0, layout.Height()));
      }
      return 0;
    }
    if (IsSimpleTextStyle(textFormat_)) {
      CxFont font;
      font.Create(*graphics);
      DrawSimpleText(*graphics, nullptr, nullptr, layout, text->c_str(), textFormat_ | DT_CALCRECT,
                     &font);
    } else {
      DrawPlainText(*graphics, &caption_, nullptr, layout, text->c_str(), nullptr,
                    textFormat_ | DT_CALCRECT, false, nullptr);
    }
    *size = CxSize(layout.Width(), layout.Height());
    return 0;
  }

  const CxRect& in = caption_.insets;
  const CxRect textRect(rect.left + in.left, rect.top + in.top, rect.right - in.right,
                        rect.bottom - in.bottom, true);
  // Measuring returns above and so keeps the link rects of the last paint. Clearing before the
  // width test below means that a caption with no room leaves no old links to hit.
  links_.Clear();
  CxRotateSurface surface(*graphics, textRect, caption_.rotation);
  CxGraphics& target = surface.GetGraphics();
  // When the surface hands out another context, the colour and font set above have to be set on it
  // as well.
  if (&target != graphics) PrepareText(target, caption_.colors[colorState], font_);
  CxRect layout = surface.GetRect();
  if (markup_) {
    if (layout.Width() <= 0) return 0;
    // Goes in as the room in the array and comes back as the number of links, which the clamp
    // keeps within the table.
    int linkCount = StTextLinkTable::kCapacity;
    DrawMarkupText(target, &caption_, wndCore_, layout, text->c_str(), links_.links, &linkCount,
                   textFormat_, false, nullptr);
    links_.count = std::clamp(linkCount, 0, StTextLinkTable::kCapacity);
    return 0;
  }
  // An ellipsis takes the plain text path even for a style that the simple one could draw.
  if ((textFormat_ & DT_END_ELLIPSIS) != 0 || !IsSimpleTextStyle(textFormat_)) {
    DrawPlainText(target, &caption_, wndCore_, layout, text->c_str(), nullptr, textFormat_, false,
                  nullptr);
  } else {
    CxFont font;
    font.Create(target);
    DrawSimpleText(target, nullptr, wndCore_, layout, text->c_str(), textFormat_, &font);
  }
  return 0;
}

void CxButton::AutoSize(CxGraphics* graphics) {
  const CxRect desktop = GetVirtualScreenRect();
  CxSize measured;
  CxD3D9Device* device =
      wndCore_ != nullptr && wndCore_->IsDirect3D() ? wndCore_->GetD3D9Device() : nullptr;
  // With a Direct3D device the caller's context is used, or an off-screen one without it. The
  // other branch ignores graphics and measures on a screen DC.
  if (device != nullptr) {
    if (graphics != nullptr) {
      Paint(graphics, desktop, desktop.ToRect(), &measured);
    } else {
      CxGraphics off = CxGraphics::CxGraphicsOnBitmap(nullptr, desktop.ToRect());
      off.AttachD3D9Device(device);
      off.SetPresent(false);
      Paint(&off, desktop, desktop.ToRect(), &measured);
    }
    caption_.fittedWithD3D = true;
  } else {
    HDC dc = GetDC(nullptr);
    // Without a DC the size and the recorded back end stay as they were.
    if (dc == nullptr) return;
    {
      // The inner scope destroys this context before ReleaseDC gives back the DC it works on.
      CxGraphics screen(dc, desktop.ToRect());
      if (wndCore_ != nullptr && wndCore_->GetD2DTarget() != nullptr) {
        screen.AttachD2DTarget(wndCore_->GetD2DTarget());
      }
      Paint(&screen, desktop, desktop.ToRect(), &measured);
    }
    ReleaseDC(nullptr, dc);
    caption_.fittedWithD3D = false;
  }
  CxRect r = *GetRect();
  int width = caption_.insets.left + measured.cx + caption_.insets.right;
  width = std::max(width, static_cast<int>(GetMinSize()->cx));
  // The maximum is applied last and so wins over a larger minimum: a width of 80 with minimum 90
  // and maximum 60 ends at 60.
  width = std::min(width, static_cast<int>(GetMaxSize()->cx));
  r.right = r.left + width;
  const int height = measured.cy + caption_.insets.top + caption_.insets.bottom;
  // A taller button keeps its height.
  if (r.Height() < height || r.Height() == 0) r.bottom = r.top + height;
  r.scaled = true;
  // This is the button's own SetRect, so in the icon-and-caption layouts a new width also places
  // the caption again.
  SetRect(&r, false);
  RequestParentLayout(false);
}

CxRect CxButton::GetFitRect() {
  HDC dc = GetDC(ownerWindow_);
  HWND window = ownerWindow_;
  if (dc == nullptr) {
    // ReleaseDC must name the window that GetDC was given, so falling back to the screen clears
    // it.
    window = nullptr;
    dc = GetDC(nullptr);
  }
  CxRect fit = *GetRect();
  if (dc == nullptr) return fit;
  RECT client{0, 0, 0, 0};
  if (window != nullptr) {
    GetClientRect(window, &client);
  } else {
    client = GetVirtualScreenRect().ToRect();
  }
  CxSize measured;
  {
    CxGraphics g(dc, client);
    Paint(&g, CxRect(client, true), client, &measured);
  }
  ReleaseDC(window, dc);
  // With left 10, insets of 4 and 4 and a text 50 wide, right becomes 68. Unlike AutoSize this
  // does not clamp the result or store it in the button.
  fit.right = fit.left + caption_.insets.left + caption_.insets.right + measured.cx;
  return fit;
}

void CxButton::MeasureCaptionWidth() {
  HDC dc = GetDC(nullptr);
  if (dc == nullptr) return;
  CxFont font;
  font.CreateGdiplusFont(dc, &font_);
  if (font.GetGdiplusFont() != nullptr) {
    Gdiplus::StringFormat format(0x800);  // measure trailing spaces
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
    const Gdiplus::SizeF size = MeasureStringPath(*font.GetGdiplusFont(), &format, caption_.text);
    // The fraction is cut off, so 40.9 becomes 40. When no font could be made the earlier width
    // stays.
    caption_.textWidth = static_cast<int32_t>(size.Width);
  }
  // Recorded even when the font failed, so RefreshCaptionWidth does not try again until font_
  // changes.
  measuredFont_ = font_;
  ReleaseDC(nullptr, dc);
}

void CxButton::RefreshCaptionWidth() {
  if (iconMode_ != kIconBeforeText && iconMode_ != kIconAfterText) return;
  // measuredFont_ is empty until SetText has measured a caption in one of these layouts, so before
  // that there is nothing to refresh. The structures are compared byte by byte, so even a
  // difference behind the end of the face name leads to a new measurement.
  if (!measuredFont_ || std::memcmp(&*measuredFont_, &font_, sizeof font_) == 0) return;
  MeasureCaptionWidth();
  PlaceCaptionBesideIcon();
}

/*
 * Measures, paints and hit-tests a label's text. Paint serves two purposes: given a size it only
 * measures, otherwise it lays out, clips and draws the background, the image and the text.
 * Painting markup also fills links_, which the mouse handlers search, so a link can be hit only
 * where the last such paint put it. FitToText uses the measuring path on a screen context, while
 * FitToImages goes by the state images.
 */
#include "uilib/controls/static_label.h"

#include <algorithm>

#include "platform/gfx/draw_text_flags.h"
#include "platform/gfx/window_dc.h"
#include "platform/win/win.h"
#include "uilib/base/monitor.h"
#include "uilib/windows/wnd_core.h"
#include "uilib/render/clip_guard.h"
#include "uilib/render/cx_font.h"
#include "uilib/render/cx_graphics.h"
#include "uilib/render/image_slots.h"
#include "uilib/render/img.h"
#include "uilib/render/markup_text.h"
#include "uilib/render/plain_text.h"
#include "uilib/render/text_format.h"

namespace {

// Side of the measuring box, far larger than a usual label so that the box itself does not limit
// the text.
constexpr int kMeasureExtent = 100000;
// Added to the measured height of a text of several lines.
constexpr int kMultiLineExtra = 6;

}  // namespace

CxStatic::CxStatic() = default;

CxStatic::~CxStatic() = default;

bool CxStatic::IsInteractive() { return links_.count > 0; }

std::string CxStatic::GetClassName() { return "Static"; }

int CxStatic::Create(HWND owner, CxRect rect, int) {
  ownerWindow_ = owner;
  rect.scaled = false;
  SetRect(&rect, true);
  CxRect pos(rect.left, rect.top, 0, 0);
  SetPos(&pos, true);
  // Tests the right and bottom edges as they were passed in, not a computed width and height.
  if (rect.right == 0 && rect.bottom == 0) FitToImages();
  return 0;
}

std::wstring CxStatic::GetText() { return caption_.text; }

void CxStatic::SetTextFormat(UINT format) { textFormat_ = format; }

void CxStatic::SetTextOffset(int x, int y) {
  textOffsetX_ = x;
  textOffsetY_ = y;
}

void CxStatic::SetText(const std::wstring& text, bool fit) {
  // Unchanged text still goes on when fit is set, because the label's size may no longer match it.
  if (text == caption_.text && !fit) return;
  // Stored before the fit, since FitToText measures caption_.text.
  caption_.text = text;
  if (fit) FitToText();
  Invalidate();
}

int CxStatic::Measure(CxGraphics* graphics, CxSize* size) {
  // Empty text leaves size untouched, so the caller must set it beforehand, as FitToText does with
  // 0 by 0.
  if (caption_.text.empty()) return 0;
  graphics->SetFont(font_);
  CxRect rect(0, 0, kMeasureExtent, kMeasureExtent);
  if (markup_) {
    int linkCount = 0;
    // No link array is passed and the count is a local, so measuring leaves the links of the last
    // paint in place.
    DrawMarkupText(*graphics, &caption_, nullptr, rect, caption_.text.c_str(), nullptr, &linkCount,
                   DT_CALCRECT, false, nullptr);
  } else if (IsSimpleTextStyle(textFormat_)) {
    CxFont font;
    font.Create(*graphics);
    DrawSimpleText(*graphics, nullptr, nullptr, rect, caption_.text.c_str(),
                   textFormat_ | DT_CALCRECT, &font);
  } else {
    DrawPlainText(*graphics, &caption_, nullptr, rect, caption_.text.c_str(), nullptr, DT_CALCRECT,
                  false, nullptr);
  }
  *size = CxSize(rect.Width(), rect.Height());
  return 0;
}

int CxStatic::Paint(CxGraphics* graphics, const CxRect& paintRect, const RECT& dirty,
                    CxSize* size) {
  if (graphics == nullptr) return 0;
  // Comes before the visibility and window checks, so a hidden label or one without a window core
  // can still be measured.
  if (size != nullptr) return Measure(graphics, size);
  if (!IsVisible()) return 0;
  CxClipGuard guard(*graphics);
  CxRect parent = paintRect;
  parent.scaled = false;
  const CxRect r = *CalcLayout(&parent);
  if (wndCore_ == nullptr) return 0;
  CxRect visible;
  if (!wndCore_->ClipRect(r, &visible, wndCore_->IsLayered())) return 0;
  const CxRect clip = visible.Intersect(CxRect(dirty, true));
  if (!clip.HasArea()) return 0;
  ClipToShape(clip.ToRect(), paintRect.ToRect(), 0, 0, guard, false);
  PaintStateBk(graphics, r, state_);
  PaintStateImage(graphics, state_);
  if (caption_.text.empty()) return 0;

  // The offset moves only the left and top edges. An offset of 10 in a label from 0 to 100 leaves
  // a text box from 10 to 100, narrower rather than shifted.
  CxRect textRect(r.left + textOffsetX_, r.top + textOffsetY_, r.right, r.bottom, true);
  graphics->SetTextColor(Gdiplus::Color(caption_.colors[0]));
  graphics->GetTextBrush().SetColor(Gdiplus::Color(caption_.colors[0]));
  // Cleared ahead of the branches, so that drawing plain text drops the links of an earlier markup
  // paint.
  links_.Clear();
  graphics->SetFont(font_);
  if (markup_) {
    int linkCount = StTextLinkTable::kCapacity;
    DrawMarkupText(*graphics, &caption_, wndCore_, textRect, caption_.text.c_str(), links_.links,
                   &linkCount, textFormat_, false, nullptr);
    // The count goes in as the capacity and comes back as the result; clamping it keeps LinkAt's
    // loop within the array.
    links_.count = std::clamp(linkCount, 0, StTextLinkTable::kCapacity);
  } else if (IsSimpleTextStyle(textFormat_)) {
    CxFont font;
    font.Create(*graphics);
    DrawSimpleText(*graphics, nullptr, wndCore_, textRect, caption_.text.c_str(), textFormat_,
                   &font);
  } else {
    DrawPlainText(*graphics, &caption_, wndCore_, textRect, caption_.text.c_str(), nullptr,
                  textFormat_, false, nullptr);
  }
  return 0;
}

bool CxStatic::FitToText() {
  const CxRect desktop = GetVirtualScreenRect();
  HDC dc = GetDC(nullptr);
  if (dc == nullptr) return false;
  CxSize measured(0, 0);
  {
    // The inner scope destroys the graphics object before its device context is released below.
    CxGraphics g(dc, desktop.ToRect());
    Paint(&g, desktop, desktop.ToRect(), &measured);
  }
  ReleaseDC(nullptr, dc);
  CxRect r = *GetRect();
  // A measured width of 80 with a minimum of 100 and a maximum of 90 becomes 100 here and 90
  // below.
  int width = std::max(measured.cx, GetMinSize()->cx);
  // The maximum wins over the minimum.
  if (width >= GetMaxSize()->cx) width = GetMaxSize()->cx;
  r.right = r.left + width;
  // Text with a line break takes the measured height plus the extra. A single line keeps the
  // label's present height unless that is 0.
  if (caption_.text.find(L'\n') != std::wstring::npos) {
    r.bottom = r.top + measured.cy + kMultiLineExtra;
  } else if (r.Height() == 0) {
    r.bottom = r.top + measured.cy;
  }
  // The text was measured in device pixels, so the rectangle is marked as scaled and must not be
  // scaled again.
  r.scaled = true;
  SetRect(&r, false);
  return true;
}

void CxStatic::FitToImages() {
  int w = 0;
  int h = 0;
  for (int state = 0; state < 4; ++state) {
    CxStateImage* slot = stateImages_[state];
    if (slot == nullptr || slot->image() == nullptr || !slot->image()->IsLoaded()) continue;
    const CxSize size = slot->image()->GetSize();
    // Width and height grow separately: images of 20 by 10 and 12 by 16 give 20 by 16. With no
    // loaded image the label shrinks to 0 by 0.
    w = std::max(w, static_cast<int>(size.cx));
    h = std::max(h, static_cast<int>(size.cy));
  }
  const CxRect& current = *GetRect();
  CxRect r(current.left, current.top, current.left + w, current.top + h, false);
  SetRect(&r, true);
}

const StTextLink* CxStatic::LinkAt(LPARAM lParam) const {
  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  for (int i = 0; i < links_.count; ++i) {
    const CxRect& rect = links_.links[i].rect;
    // Right and bottom edges are exclusive, so links that touch never share a point; where links
    // overlap, the first in the table wins.
    if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) {
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      // Points into links_, so it holds only until the next paint rewrites the table.
      return &links_.links[i];
    }
  }
  return nullptr;
}

int CxStatic::OnLButtonDown(WPARAM, LPARAM lParam, int*) {
  return LinkAt(lParam) != nullptr ? 1 : 0;
}

// The lookup also sets the hand cursor, which is how hovering over a link shows.
int CxStatic::OnMouseMove(WPARAM, LPARAM lParam, int*) { return LinkAt(lParam) != nullptr ? 1 : 0; }

int CxStatic::OnLButtonUp(WPARAM, LPARAM lParam, int*) {
  const StTextLink* link = LinkAt(lParam);
  if (link == nullptr) return 0;
  // A copy: the callback may repaint the label, which rewrites the table.
  const StTextLink hit = *link;
  // A release over a link returns 1 even when no callback is set.
  if (linkCallback_) linkCallback_(hit);
  return 1;
}

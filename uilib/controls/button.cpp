/*
 * Holds the stored side of the button: the text, insets and colours of the caption, the images by
 * state, and the geometry derived from them. Setters fill caption_, icons_ and buttonImages_,
 * which the painting and mouse code read. The button owns its images and frees them in OnDestroy
 * as well as in the destructor. In the two layouts that join icon and caption, the text width, the
 * icon rect and the left text inset depend on each other, so a new text is measured first, then
 * placed, then fitted. Stored geometry is in device pixels, while image sizes stay unscaled until
 * they are used.
 */
#include "uilib/controls/button.h"

#include <algorithm>

#include "uilib/base/bus_registry.h"
#include "uilib/base/dpi.h"
#include "uilib/render/image_slots.h"
#include "uilib/render/img.h"

namespace {

constexpr int kIconTextGap = 5;

bool IsLoaded(const CxImg* img) { return img != nullptr && img->IsLoaded(); }

CxImg* StateImageOf(CxStateImage* slot) { return slot != nullptr ? slot->image() : nullptr; }

// The alpha 0 colours of a SetTextColors call take the normal colour when asked.
ARGB OrNormal(ARGB color, ARGB normal, bool all) {
  // Only the alpha decides: 0x00FF0000 counts as not given and takes the normal colour, while
  // 0x01000000 is kept.
  return (all && (color >> 24) == 0) ? normal : color;
}

}  // namespace

CxButton::CxButton() = default;

CxButton::~CxButton() { FreeImages(); }

std::string CxButton::GetClassName() { return "Button"; }

// Runs from OnDestroy and again from the destructor, so freeing must leave the slots fit to be
// freed once more.
void CxButton::FreeImages() {
  StateImageSlotsFree(buttonImages_, 4);
  ImageSlotsFree(icons_, 4);
}

CxImg* CxButton::GetButtonImage(int state) const {
  // A state outside 0 to 3 gives null, as does an empty slot. The image may still be unloaded, so
  // code that needs its size tests IsLoaded first.
  return state >= 0 && state < 4 ? StateImageOf(buttonImages_[state]) : nullptr;
}

CxImg* CxButton::GetIcon(int state) const {
  return state >= 0 && state < 4 ? icons_[state] : nullptr;
}

void CxButton::RepaintIfShown() {
  if (IsVisible()) Invalidate();
}

int CxButton::Create(HWND owner, CxRect rect, int) {
  rect.scaled = false;
  SetRect(&rect, true);
  CxRect pos(rect.left, rect.top, 0, 0);
  SetPos(&pos, true);
  ownerWindow_ = owner;
  // rect still holds the caller's numbers here, so zero for both right and bottom means that no
  // size was asked for.
  if (rect.right == 0 && rect.bottom == 0) FitToImages(false);
  return 0;
}

int CxButton::OnDestroy(WPARAM wParam, LPARAM lParam, int* handled) {
  CxAncestor::OnDestroy(wParam, lParam, handled);
  state_ = kStateNormal;
  FreeImages();
  CxRect empty(0, 0, 0, 0, true);
  // The base version is called by name because the button's own SetRect could place the caption
  // again, although the images are already gone.
  CxCtrlPosition::SetRect(&empty, false);
  if (handled != nullptr) *handled = 0;
  return 1;
}

void CxButton::SetOwnerWindow(HWND window, CxWndCore* core) {
  CxAncestor::SetOwnerWindow(window, core);
  CheckAutoSize(nullptr);
}

void CxButton::Detach() {
  CxAncestor::Detach();
  // Dropping the press means that a release arriving later finds drag_.pressed false and raises no
  // click.
  ResetDrag();
  ResetState();
}

void CxButton::ResetDrag() {
  drag_ = StDragState();
  ResetState();
}

std::wstring CxButton::GetText() { return caption_.text; }

void CxButton::SetTextFormat(UINT format) { textFormat_ = format; }

void CxButton::SetText(const std::wstring& text, bool refit) {
  // The same text with refit set goes on, because it may need another size after a change of font
  // or insets.
  if (text == caption_.text && !refit) return;
  // A copy, because AutoSize below changes the rect that GetRect points to and the old edges are
  // needed for the repaint.
  const CxRect before = *GetRect();
  caption_.text = text;
  caption_.refit = refit;
  if (iconMode_ == kIconBeforeText || iconMode_ == kIconAfterText) {
    // Measuring comes before placing, which reads textWidth, and both come before AutoSize, which
    // adds the insets to the measured size.
    MeasureCaptionWidth();
    PlaceCaptionBesideIcon();
  }
  if (refit) AutoSize(nullptr);
  RepaintIfShown();
  const CxRect& after = *GetRect();
  // The union also repaints what a shrinking button leaves behind: going from 10..90 to 10..60
  // still invalidates 10..90.
  CxRect both(std::min(before.left, after.left), std::min(before.top, after.top),
              std::max(before.right, after.right), std::max(before.bottom, after.bottom));
  InvalidateRect(both);
}

void CxButton::SetTextRect(CxRect insets, bool scale) {
  // Insets already in device pixels are stored as they are and marked so: at 144 DPI a 10 that has
  // become 15 must not grow again.
  if (!scale || insets.scaled) {
    insets.scaled = true;
    caption_.insets = insets;
    return;
  }
  caption_.insets = CxRect(ScaleByDpi(insets.left), ScaleByDpi(insets.top),
                           ScaleByDpi(insets.right), ScaleByDpi(insets.bottom), true);
}

void CxButton::SetTextOffset(int x, int y) {
  // The right and bottom insets stay. In the two icon-and-caption layouts the left one lasts only
  // until PlaceCaptionBesideIcon computes it again.
  caption_.insets.left = ScaleByDpi(x);
  caption_.insets.top = ScaleByDpi(y);
}

void CxButton::SetTextColors(const StStateColors& colors) {
  caption_.colors[0] = colors.normal;
  // Without all, only the normal colour changes and the other three keep their earlier values.
  if (colors.all) {
    caption_.colors[1] = OrNormal(colors.hover, colors.normal, true);
    caption_.colors[2] = OrNormal(colors.pressed, colors.normal, true);
    caption_.colors[3] = OrNormal(colors.disabled, colors.normal, true);
  }
  RepaintIfShown();
}

void CxButton::SetIconImage(int state, const StImageSource& source) {
  if (state < 0 || state > 3) return;
  // An empty path selects the resource id and type; otherwise the file is loaded and both are
  // ignored.
  CxImg* img = source.path.empty() ? ImageSlotLoadResource(&icons_[state], source.id, source.type)
                                   : ImageSlotLoadFile(&icons_[state], source.path);
  if (img != nullptr) img->StartAnimation(this);
}

void CxButton::SetButtonImage(int state, const StImageSource& source) {
  if (state < 0 || state > 3) return;
  CxImg* img = source.path.empty()
                   ? StateImageSlotLoadResource(&buttonImages_[state], source.id, source.type)
                   : StateImageSlotLoadFile(&buttonImages_[state], source.path);
  if (img != nullptr) img->StartAnimation(this);
}

void CxButton::SetIconAlpha(float a0, float a1, float a2, float a3) {
  const float alphas[4] = {a0, a1, a2, a3};
  for (int state = 0; state < 4; ++state) ImageSlotSetAlpha(&icons_[state], alphas[state]);
  RepaintIfShown();
}

void CxButton::SetButtonImageAlpha(float a0, float a1, float a2, float a3) {
  const float alphas[4] = {a0, a1, a2, a3};
  for (int state = 0; state < 4; ++state)
    StateImageSlotSetAlpha(&buttonImages_[state], alphas[state]);
  RepaintIfShown();
}

void CxButton::SetButtonImageGray(bool g0, bool g1, bool g2, bool g3) {
  const bool gray[4] = {g0, g1, g2, g3};
  for (int state = 0; state < 4; ++state) {
    // The flag goes onto the images present now; an empty slot is skipped, and nothing is
    // remembered for an image loaded later.
    if (CxImg* img = GetButtonImage(state)) img->SetGray(gray[state]);
  }
  RepaintIfShown();
}

void CxButton::SetImages(int id0, const std::wstring& type0, int id1, const std::wstring& type1,
                         int id2, const std::wstring& type2, int id3, const std::wstring& type3) {
  const int ids[4] = {id0, id1, id2, id3};
  const std::wstring* types[4] = {&type0, &type1, &type2, &type3};
  for (int state = 0; state < 4; ++state) {
    if (ids[state] == -1) {
      StateImageSlotFree(&buttonImages_[state]);
      continue;
    }
    CxImg* img = StateImageSlotLoadResource(&buttonImages_[state], ids[state], *types[state]);
    if (img != nullptr) img->StartAnimation(this);
  }
  RepaintIfShown();
}

void CxButton::SetIcons(int layoutMode, int id0, const std::wstring& type0, int id1,
                        const std::wstring& type1, int id2, const std::wstring& type2, int id3,
                        const std::wstring& type3) {
  iconMode_ = layoutMode;
  const int ids[4] = {id0, id1, id2, id3};
  const std::wstring* types[4] = {&type0, &type1, &type2, &type3};
  for (int state = 0; state < 4; ++state) {
    if (ids[state] == -1) {
      ImageSlotFree(&icons_[state]);
      continue;
    }
    CxImg* img = ImageSlotLoadResource(&icons_[state], ids[state], *types[state]);
    if (img != nullptr) img->StartAnimation(this);
  }
  RepaintIfShown();
}

void CxButton::PlayImageAnimation(int state) {
  if (CxImg* img = GetButtonImage(state)) img->StartAnimation(this);
}

void CxButton::StopImageAnimation(int state) {
  if (CxImg* img = GetButtonImage(state)) img->StopAnimation();
}

void CxButton::SetIconMargins(CxRect margins) {
  iconMargins_ = CxRect(ScaleByDpi(margins.left), ScaleByDpi(margins.top),
                        ScaleByDpi(margins.right), ScaleByDpi(margins.bottom), true);
}

void CxButton::SetIconPos(int x, int y) { SetIconMargins(CxRect(x, y, 0, 0)); }

CxSize CxButton::GetIconSize(bool buttonImage) {
  CxImg* img = buttonImage ? GetButtonImage(0) : icons_[0];
  if (!IsLoaded(img)) return CxSize(0, 0);
  // In image pixels, not DPI-scaled; PlaceCaptionBesideIcon scales the width itself.
  return img->GetSize();
}

CxRect CxButton::GetIconRect(int layoutMode, CxImg* icon, bool fullHeight) {
  // Hit tests rely on the empty rect, since no point lies inside it.
  if (!IsLoaded(icon)) return CxRect(0, 0, 0, 0);
  // May measure the caption again, so it has to run before textWidth is read below.
  RefreshCaptionWidth();
  const CxSize size = icon->GetSize();
  const int w = ScaleByDpi(size.cx);
  const int h = ScaleByDpi(size.cy);
  const CxRect& r = *GetRect();
  const CxRect& m = iconMargins_;
  const int height = r.Height();
  // An odd difference puts the extra pixel above.
  const int centred = r.top + (height - h) / 2 + (height - h) % 2;
  const int gap = ScaleByDpi(kIconTextGap);
  // Icon, gap and text are centred as one block. In a button from 0 to 100 with text 40, icon 16
  // and gap 5 the block starts at (100 - 40 - 16 - 5) / 2 = 19, so an icon before the text spans
  // 19 to 35 and one after it starts at 19 + 5 + 40 = 64.
  const int together = (r.left + r.right - caption_.textWidth - w - gap) / 2;
  CxRect out;
  switch (layoutMode) {
    case kIconLeft:
      out = CxRect(r.left + m.left, centred + m.top, 0, 0);
      break;
    case kIconCentre:
      out = CxRect((r.left + r.right - w) / 2 + m.left, centred + m.top, 0, 0);
      break;
    case kIconRight:
      // Here the left margin is the distance from the right edge, and the top margin is not used.
      out = CxRect(r.right - w - m.left, centred, 0, 0);
      break;
    case kIconByMargins: {
      // A negative margin counts back from the far edge: in a button from 0 to 100, left -20 and
      // an icon 16 wide give 80 to 96 when right is 0.
      out.left = (m.left < 0 ? r.right : r.left) + m.left;
      out.top = (m.top < 0 ? r.bottom : r.top) + m.top;
      // A positive right margin is a position counted from the left edge, not an inset: 30 ends
      // the icon 30 pixels into the button.
      if (m.right > 0) {
        out.right = r.left + m.right;
      } else if (m.right < 0) {
        out.right = r.right + m.right;
      } else {
        out.right = out.left + w;
      }
      if (m.bottom > 0) {
        out.bottom = r.top + m.bottom;
      } else if (m.bottom < 0) {
        out.bottom = r.bottom + m.bottom;
      } else {
        out.bottom = out.top + h;
      }
      if (fullHeight) {
        out.top = r.top;
        out.bottom = r.bottom;
      }
      // Returns here because the shared end below would replace right and bottom with the icon's
      // own size.
      return out;
    }
    case kIconBeforeText:
      out = CxRect(together, centred, 0, 0);
      break;
    case kIconAfterText:
      out = CxRect(together + gap + caption_.textWidth, centred, 0, 0);
      break;
    default:
      return CxRect(0, 0, 0, 0);
  }
  out.right = out.left + w;
  out.bottom = out.top + h;
  if (fullHeight) {
    out.top = r.top;
    out.bottom = r.bottom;
  }
  return out;
}

void CxButton::PlaceCaptionBesideIcon() {
  // The icon rect uses the DPI-scaled icon width; the caption must use the same width, or it
  // crowds the icon above 96 DPI.
  const int w = ScaleByDpi(GetIconSize(false).cx);
  const int gap = ScaleByDpi(kIconTextGap);
  // Must agree with the block start in GetIconRect: width 100, text 40, icon 16 and gap 5 give 19,
  // and an icon before the text moves the caption to 19 + 21 = 40.
  int left = (GetRect()->Width() - caption_.textWidth - w - gap) / 2;
  if (iconMode_ == kIconBeforeText) left += w + gap;
  caption_.insets.left = left;
}

void CxButton::SetRect(const CxRect* rect, bool scale) {
  // Compared before the base call stores the new edges; a null rect counts as changed. A pending
  // layout places the caption even when the edges are the same.
  const bool unchanged = rect != nullptr && rect->SameEdges(*GetRect());
  const bool pending = NeedLayout();
  CxCtrlPosition::SetRect(rect, scale);
  if ((!unchanged || pending) && (iconMode_ == kIconBeforeText || iconMode_ == kIconAfterText)) {
    PlaceCaptionBesideIcon();
  }
}

void CxButton::FitToImages(bool exact) {
  int w = 0;
  int h = 0;
  auto take = [&](const CxImg* img) {
    if (!IsLoaded(img)) return;
    const CxSize size = img->GetSize();
    w = std::max(w, static_cast<int>(size.cx));
    h = std::max(h, static_cast<int>(size.cy));
  };
  for (int state = 0; state < 4; ++state) {
    CxStateImage* slot = stateImages_[state];
    if (slot != nullptr && slot->image() != nullptr) take(slot->image());
  }
  // The disabled button image does not count for the fit, and of the icons only those of states 0
  // and 3 do.
  for (int state : {0, 1, 2}) take(GetButtonImage(state));
  take(icons_[0]);
  take(icons_[3]);
  const CxRect& current = *GetRect();
  // The largest size is scaled only here. At 144 DPI an image 40 wide needs 60: a button 80 wide
  // stays at 80, or becomes 60 with exact.
  const int width = exact ? ScaleByDpi(w) : std::max(current.Width(), ScaleByDpi(w));
  const int height = exact ? ScaleByDpi(h) : std::max(current.Height(), ScaleByDpi(h));
  CxRect fitted(current.left, current.top, current.left + width, current.top + height, true);
  CxCtrlPosition::SetRect(&fitted, false);
}

void CxButton::ConnectClick(std::function<void(CxAncestor*)> handler) {
  // The handler runs inside OnLButtonUp, after the state has gone to hover and before the press is
  // cleared.
  Connect(kButtonClickSignal, std::move(handler));
}

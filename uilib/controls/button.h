#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "uilib/windows/ancestor.h"
#include "uilib/controls/control_caption.h"
#include "uilib/render/text_link.h"

class CxImg;
class CxStateImage;

// Signals a button raises besides the enter and leave of every control.
inline constexpr char kButtonDownSignal[] = "id/lbutton/down/s";
inline constexpr char kButtonClickSignal[] = "id/lbutton/up/s";  // arg: the button
inline constexpr char kButtonRightUpSignal[] = "id/rbutton/up/s";
inline constexpr char kButtonIconDownSignal[] = "id/icon/down/s";  // arg: the button
inline constexpr char kButtonIconUpSignal[] = "id/icon/up/s";      // arg: the button
inline constexpr char kButtonHoverSignal[] = "id/mouse/hover/s";
inline constexpr char kButtonDragSignal[] = "id/drag/ctrl/s";  // args: the button, a CxPoint

// Where a button's icon sits (CxButton::GetIconRect).
enum : int32_t {
  kIconLeft = 0,
  kIconCentre = 1,
  kIconRight = 2,
  kIconByMargins = 3,
  kIconBeforeText = 4,
  kIconAfterText = 5,
};

// The press a drag or click is measured from.
struct StDragState {
  bool pressed = false;
  DWORD tick = 0;
  POINT point{0, 0};
};

// Replaces the millisecond clock the drag rule reads (GetTickCount); null restores it. Tests.
void SetButtonClockForTesting(DWORD (*clock)());

// The library's push button and the base of list items and row containers: four button images
// and four icons by state, a caption with a text and colour per state, per-state mouse handling
// that raises the named signals above, the hand cursor, drag detection, links inside markup
// captions, and fitting to the caption or the images. Painting is in button_paint.cpp. UI
// thread only.
class CxButton : public CxAncestor {
 public:
  CxButton();
  ~CxButton() override;

  std::string GetClassName() override;
  int Paint(CxGraphics* graphics, const CxRect& paintRect, const RECT& dirty,
            CxSize* size) override;
  // Sets the rect and position (DPI-scaled) and the owner; an empty size fits the images.
  int Create(HWND owner, CxRect rect, int flags) override;
  int OnLButtonDown(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnLButtonUp(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnRButtonDown(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnRButtonUp(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnMouseMove(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnMouseLeave(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnDestroy(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnMouseHover(WPARAM wParam, LPARAM lParam, int* handled) override;
  // 1: the button sets its cursor itself.
  int OnSetCursor(WPARAM wParam, LPARAM lParam, int* handled) override;
  // The rect with its width fitted to the caption; the height kept.
  CxRect GetFitRect() override;
  void SetOwnerWindow(HWND window, CxWndCore* core) override;
  void Detach() override;

  std::wstring GetText() override;
  void SetTextFormat(UINT format) override;
  // Stores the text (nothing when unchanged and refit false); refit sizes the button to it.
  void SetText(const std::wstring& text, bool refit) override;
  void SetTextRect(CxRect insets, bool scale) override;
  void SetTextOffset(int x, int y) override;
  void SetTextColors(const StStateColors& colors) override;
  void SetIconImage(int state, const StImageSource& source) override;
  void SetButtonImage(int state, const StImageSource& source) override;
  void SetIconAlpha(float a0, float a1, float a2, float a3) override;
  void SetButtonImageAlpha(float a0, float a1, float a2, float a3) override;
  void SetButtonImageGray(bool g0, bool g1, bool g2, bool g3) override;
  // Stores the rect; in icon layouts 4 and 5 a changed rect places the caption again.
  void SetRect(const CxRect* rect, bool scale) override;
  using CxCtrlPosition::SetRect;

  // Sizes the button to its caption (measured on graphics, or on a context of its own when
  // null) and asks the parent for a layout.
  virtual void AutoSize(CxGraphics* graphics);

  // The four button images from resources; id -1 deletes one. Repaints when visible.
  void SetImages(int id0, const std::wstring& type0, int id1, const std::wstring& type1, int id2,
                 const std::wstring& type2, int id3, const std::wstring& type3);
  // The icon layout and the four icons from resources; id -1 deletes one. Repaints.
  void SetIcons(int layoutMode, int id0, const std::wstring& type0, int id1,
                const std::wstring& type1, int id2, const std::wstring& type2, int id3,
                const std::wstring& type3);
  // How the button image is drawn (button_paint.cpp); no repaint. Hides the state-image mode
  // of the control base, which stays reachable through CxAncestor.
  void SetImageMode(int mode) { buttonImageMode_ = mode; }
  int GetButtonImageMode() const { return buttonImageMode_; }
  void SetIconMode(int mode) { iconMode_ = mode; }
  int GetIconMode() const { return iconMode_; }
  void PlayImageAnimation(int state);
  void StopImageAnimation(int state);
  void SetUseCursor(bool use) { useCursor_ = use; }
  bool GetUseCursor() const { return useCursor_; }
  UINT GetTextFormat() const { return textFormat_; }
  CxRect GetTextInsets() const { return caption_.insets; }
  // Margins of the icon, each DPI-scaled.
  void SetIconMargins(CxRect margins);
  void SetIconPos(int x, int y);
  CxRect GetIconMargins() const { return iconMargins_; }
  // The size of the normal button image (true) or normal icon (false); 0 x 0 without one.
  CxSize GetIconSize(bool buttonImage);
  // Where an icon of that layout sits in the button; empty without a loaded icon. fullHeight
  // spans the button's height (hit testing).
  CxRect GetIconRect(int layoutMode, CxImg* icon, bool fullHeight);
  // Grows (or with exact sets) the size to the largest state image, button image and icon.
  void FitToImages(bool exact);
  // A handler receiving the button on every click.
  void ConnectClick(std::function<void(CxAncestor*)> handler);
  using CxAncestor::ConnectClick;
  // Clears the press and resets the state.
  void ResetDrag();

  // The layers and the caption; list items call it directly.
  virtual int PaintContent(CxGraphics* graphics, const CxRect& paintRect, const CxRect& clip,
                           CxSize* size);
  // Background and state image, button image, icon and border; nothing when draw is false.
  void PaintLayers(CxGraphics* graphics, bool draw);
  // Refits when the window's back end changed since the last automatic fit.
  void CheckAutoSize(CxGraphics* graphics);

  StControlText& Caption() { return caption_; }
  const StTextLinkTable& GetLinks() const { return links_; }
  const StDragState& GetDragState() const { return drag_; }
  CxImg* GetButtonImage(int state) const;
  CxImg* GetIcon(int state) const;

 protected:
  // The button image and icon to paint in the current state.
  void GetStateImages(CxImg** buttonImage, CxImg** icon);
  // The hand cursor, unless the flag is off or the index is the disabled state.
  void SetCursorForState(int index);

 private:
  void PaintBackground(CxGraphics* graphics, bool draw);
  void PaintButtonImage(CxGraphics* graphics, bool draw);
  void PaintIcon(CxGraphics* graphics, bool draw);
  int PaintCaption(CxGraphics* graphics, const CxRect& rect, CxSize* size);
  bool HitsLink(POINT point) const;
  bool InIconRect(POINT point);
  // The left text inset that centres icon and caption together in layouts 4 and 5.
  void PlaceCaptionBesideIcon();
  void MeasureCaptionWidth();
  // Layouts 4 and 5: measures the caption again when the font changed since it was measured.
  void RefreshCaptionWidth();
  void RepaintIfShown();
  void FreeImages();

  UINT textFormat_ = 0x34;
  CxStateImage* buttonImages_[4] = {};
  CxImg* icons_[4] = {};
  bool useCursor_ = true;
  CxRect iconMargins_;
  int32_t iconMode_ = kIconRight;
  int32_t buttonImageMode_ = 0;
  StControlText caption_;
  std::optional<LOGFONTW> measuredFont_;  // the font caption_.textWidth was measured with
  StTextLinkTable links_;
  StDragState drag_;
};

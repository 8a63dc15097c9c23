#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/gfx/gdi_types.h"
#include "platform/gfx/gdiplus_types.h"
#include "platform/win/win.h"
#include "uilib/base/ancestor_hooks.h"
#include "uilib/base/ctrl_data.h"
#include "uilib/base/rect.h"
#include "uilib/windows/ctrl_position.h"
#include "uilib/render/img_animation.h"

class CxAncestor;
class CxGraphics;
class CxToolTipWindow;
class CxStateImage;
class CxWndCore;
using Gdiplus::ARGB;

// Control states; 3 is sticky (only SetEnable leaves it).
enum : int32_t {
  kStateNormal = 0,
  kStateHover = 1,
  kStatePressed = 2,
  kStateDisabled = 3,
  kStateSelected = 4,
};

// OnNotify code: the control's visibility changed (arg: visible).
constexpr int kNotifyVisibilityChanged = 0xA001;

// The record a control hands its notify sink.
// The words are pointer-sized: the rich edit hands over texts and records by pointer.
struct StNotifyRecord {
  uint32_t code = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Receiver of a control's notifications (rich edit, list view, scroll bar).
class ICtrlNotifySink {
 public:
  virtual int OnCtrlNotify(CxAncestor* control, const StNotifyRecord& record) = 0;

 protected:
  ~ICtrlNotifySink() = default;
};

// Four state colours handed to SetTextColors; with all set, hover, pressed and disabled colours
// of alpha 0 take the normal colour.
struct StStateColors {
  ARGB normal = 0;
  ARGB hover = 0;
  ARGB pressed = 0;
  ARGB disabled = 0;
  bool all = false;
};

// An image named by resource (id and type) or by file path, as the image setters take it.
struct StImageSource {
  int id = -1;
  std::wstring type;
  std::wstring path;
};

// The base of every windowless control. It lives in a window's control list, knows its owner
// window and that window's core, keeps its geometry in its CxCtrlPosition part, and is driven by
// the window: messages through OnMessage, painting through Paint, lookup by point, name or id.
// Handlers from OnLButtonDown to OnSetCursor take (wParam, lParam, handled) with handled never
// null, and return the result OnMessage passes back to the window. UI thread only.
class CxAncestor : public CxAncestorHooks,
                   public IGifFlushImpl,
                   public CxCtrlPosition,
                   public ICtrlData {
 public:
  CxAncestor();
  // Releases tracking, the window core's references, the state images, the control timer and
  // every bus subscription and pending call of the control.
  ~CxAncestor() override;
  CxAncestor(const CxAncestor&) = delete;
  CxAncestor& operator=(const CxAncestor&) = delete;

  // An animated image advanced: repaints a visible control.
  void GifFlush() override;
  // True: the window routes hover, leave and timer messages to the control.
  virtual bool IsInteractive();
  // Closes the tooltip and has the window core release the control.
  virtual void ReleaseTracking();
  virtual std::string GetClassName();
  // Routes the window's messages to the handlers below; mouse, cursor, wheel, hover and leave
  // only while the control is shown. Other messages answer 0.
  int OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, int* handled) override;
  // Draws the control into paintRect clipped to dirty; with a size pointer measures instead.
  virtual int Paint(CxGraphics* graphics, const CxRect& paintRect, const RECT& dirty, CxSize* size);
  // 1 moved or sized, 2 shown, 3 hidden, 4 restored, 5 minimized, 6 maximized.
  virtual void OnWindowState(int code);
  // Paints the control into a screen-compatible memory DC over rect; returns the control's rect.
  virtual CxRect PaintToMemory(const CxRect& rect);
  // Sets the control's rect, DPI-scaled; the owner is not stored here. Returns 0.
  virtual int Create(HWND owner, CxRect rect, int flags);
  virtual int CreateEx(HWND owner, CxRect rect, int flags);
  virtual void ApplyFont();
  virtual void ModifyTextStyle(UINT remove, UINT add);

  virtual int OnLButtonDown(WPARAM wParam, LPARAM lParam, int* handled);
  virtual int OnLButtonDblClk(WPARAM wParam, LPARAM lParam, int* handled);
  virtual int OnLButtonUp(WPARAM wParam, LPARAM lParam, int* handled);
  virtual int OnRButtonDown(WPARAM wParam, LPARAM lParam, int* handled);
  virtual int OnRButtonUp(WPARAM wParam, LPARAM lParam, int* handled);
  virtual int OnMouseMove(WPARAM wParam, LPARAM lParam, int* handled);
  // Leaves hover, closes the tooltip, resets the state and passes a hot leave up to a parent
  // that is not (inside) the core's hover control.
  virtual int OnMouseLeave(WPARAM wParam, LPARAM lParam, int* handled);
  // Frees the state images, detaches, clears the id and the owner window.
  int OnDestroy(WPARAM wParam, LPARAM lParam, int* handled) override;
  // Shows the tooltip; the result of ShowToolTip(true).
  virtual int OnMouseHover(WPARAM wParam, LPARAM lParam, int* handled);
  // wParam the timer id, lParam the interval; 1 in the base.
  virtual int OnTimer(WPARAM wParam, LPARAM lParam, int* handled);
  virtual int OnMouseWheel(WPARAM wParam, LPARAM lParam, int* handled);
  // 0: the window sets its own cursor.
  virtual int OnSetCursor(WPARAM wParam, LPARAM lParam, int* handled);

  virtual CxRect GetFitRect();
  // op 0 sets the bits, 1 clears them, 2 replaces the word; other ops change nothing.
  virtual void ModifyFlags(uint32_t bits, int op);
  virtual uint32_t GetFlags();
  // Containers adopt children; nothing here.
  virtual void AddChild(CxAncestor* child, bool append);
  void SetOwnerWindow(HWND window, CxWndCore* core) override;
  HWND GetOwnerHwnd() override;
  // Takes the control out of its window: sink, tooltip, focus, core references, children's
  // parent, owner, parent and bus entries.
  void Detach() override;
  virtual void SetChildrenParent(CxAncestor* parent);

  virtual std::wstring GetText();
  virtual void SetTextFormat(UINT format);
  virtual void SetText(const std::wstring& text, bool refit);
  virtual void SetTextRect(CxRect insets, bool scale);
  virtual void SetTextOffset(int x, int y);
  virtual void SetTextColors(const StStateColors& colors);

  virtual void OnChildSetFocus(CxAncestor* child);
  virtual void OnChildKillFocus(CxAncestor* child);

  // This when the control is visible and its rect holds the point, else null.
  virtual CxAncestor* HitTest(const POINT* point, bool deep);
  // This when the name equals the control's exactly (an empty name matches an unnamed control).
  virtual CxAncestor* FindByName(const std::wstring& name, bool deep);
  virtual CxAncestor* FindById(int id);
  virtual CxAncestor* FindAt(const POINT* point);
  virtual CxAncestor* FindChildByName(const std::wstring& name);

  virtual void SetIconImage(int state, const StImageSource& source);
  virtual void SetButtonImage(int state, const StImageSource& source);
  virtual void SetIconAlpha(float a0, float a1, float a2, float a3);
  virtual void SetButtonImageAlpha(float a0, float a1, float a2, float a3);
  // SetButtonImageAlpha with the same values.
  virtual void SetAlpha(float a0, float a1, float a2, float a3);
  virtual void SetButtonImageGray(bool g0, bool g1, bool g2, bool g3);
  // The control's hook for dropped data; false: no drop taken.
  virtual bool DealDropDrag(void* dataObject, DWORD keyState, int x, int y);
  virtual int GetContentHeight();

  virtual bool IsFocusable();
  virtual void SetFocusable(bool focusable);
  // Gives the owner window the system focus, then (when focusable) takes the core's focus.
  virtual void SetFocus();
  // Sets the focus flag without becoming the core's focus control.
  virtual void SetFocusFlag(bool on);
  // Clears the focus flag, tells the parent, leaves the core, resets the state; returns false.
  virtual bool KillFocus();
  virtual bool IsFocused();
  virtual void ResetState();
  virtual bool IsSelected();
  virtual bool SetSelected(bool selected);
  virtual void SetSelectedBkColor(ARGB color);
  // The fifth state image from a resource; id -1 deletes it.
  virtual void SetSelectedImage(int id, const std::wstring& type);
  virtual void SetSelectedImageFile(const std::wstring& path);

  // True without a core or while the core is not batching.
  virtual bool IsDirectInvalidate();
  virtual void InvalidateRgn(HRGN* region);
  virtual void InvalidateRect(const CxRect& rect);
  // kNotifyVisibilityChanged with arg false: closes the tooltip and has the core forget the
  // control.
  virtual int OnNotify(int code, int arg);

  // Subscribes a handler taking the signal's first argument as a control; replaces an earlier
  // subscription of the same event.
  virtual void Connect(const std::string& event, std::function<void(CxAncestor*)> handler);
  // Subscribes a handler without arguments, which every signal can call.
  virtual void ConnectNoArg(const std::string& event, std::function<void()> handler);
  // Stops the event: later emits answer false, pending calls are dropped.
  virtual void Disconnect(const std::string& event);
  virtual void SetBorderColor(ARGB color, bool antiAlias);
  // Sets the state unless it is 3; returns true.
  virtual bool SetState(const int* state);
  virtual void SetUseParentState(bool use);
  virtual bool GetUseParentState();
  // Marks the own layout and the first ancestor not yet pending; the whole window repaints
  // when every ancestor is pending already.
  virtual void RequestLayout();
  // Marks the own layout pending and repaints the parent.
  virtual void Relayout();
  virtual void SetNotifySink(ICtrlNotifySink* sink);

  // The layout record's slots a control replaces.
  void Invalidate() override;
  void InvalidateParent() override;
  void SetVisible(bool visible) override;
  CxWndCore* GetWndCore() override;
  // The window core's modal flag, for the signal bus.
  CxModalState* GetModalState() override;

  // Owner window set and visible.
  bool IsShown();
  int32_t GetState() const { return state_; }
  void SetMarkup(bool markup) { markup_ = markup; }
  bool IsMarkup() const { return markup_; }
  void SetName(const std::wstring& name) { name_ = name; }
  const std::wstring& GetName() const { return name_; }

  // Hover entry (state 0 only) and exit (hot states only), raising the enter and leave signals
  // and walking the parent chain.
  void SetHover(bool enter);
  // State 0 when enabling, 3 when disabling; nothing when unchanged.
  void SetEnable(bool enable);
  // Not in state 3, and every ancestor enabled.
  bool IsEnabled();

  void SetToolTip(const std::wstring& text);
  const std::wstring& GetToolTip() const { return toolTip_; }
  // Opens the tooltip popup at the cursor or closes it. True when the tooltip may show (enabled,
  // non-empty text) or the text is "IgNore".
  bool ShowToolTip(bool show);

  void ConnectClick(std::function<void()> handler);
  void ConnectLButtonDown(std::function<void()> handler);
  bool HasNotifySink() const { return notifySink_ != nullptr; }
  // The sink's answer, 0 without a sink.
  int SendNotify(uint32_t code, WPARAM wParam, LPARAM lParam);

  // The size of text laid out as markup in rect with font and format, without drawing. The
  // window core is the caller's; measuring needs nothing of it. UI thread.
  static CxSize MeasureText(const std::wstring& text, const CxRect& rect, const LOGFONTW& font,
                            CxWndCore* core, UINT format);

  LOGFONTW* GetFont() { return &font_; }
  // size: a pixel height at 96 DPI.
  void SetFontSize(int size);
  void SetFontWeight(int weight);
  void SetFontStrikeOut(bool on);

  // State painting: the background colour, state image and border of the control.
  void SetBkColors(ARGB normal, ARGB hover, ARGB pressed, ARGB disabled);
  // Per state 0 to 3 a resource (id, type); id -1 deletes that state image.
  void SetBkImages(int id0, const std::wstring& type0, int id1, const std::wstring& type1, int id2,
                   const std::wstring& type2, int id3, const std::wstring& type3);
  void SetBkImageAlpha(float a0, float a1, float a2, float a3);
  void SetImageMode(int mode) { imageMode_ = mode; }
  int GetImageMode() const { return imageMode_; }
  // Anchors of the background inside the control rect, DPI-scaled.
  void SetBkMargins(CxRect margins);
  CxRect GetBkRect();
  void PaintStateBk(CxGraphics* graphics, const CxRect& rect, int state);
  void PaintStateImage(CxGraphics* graphics, int state);
  void PaintBorder(CxGraphics* graphics, const CxRect& rect);

  ARGB GetBkColor(int state) const { return bkColors_[state]; }
  ARGB GetSelectedBkColor() const { return selectedBkColor_; }
  ARGB GetBorderColor() const { return borderColor_; }
  CxStateImage* GetStateImage(int slot) const { return stateImages_[slot]; }

 protected:
  HWND ownerWindow_ = nullptr;
  bool markup_ = false;
  int32_t state_ = kStateNormal;
  bool useParentState_ = false;
  CxToolTipWindow* toolTipPopup_ = nullptr;
  CxStateImage* stateImages_[5] = {};
  CxWndCore* wndCore_ = nullptr;
  bool focused_ = false;
  bool focusable_ = false;
  bool selected_ = false;
  uint32_t flags_ = 1;
  std::wstring toolTip_;
  std::wstring name_;
  bool borderAntiAlias_ = false;
  ARGB bkColors_[4] = {};
  ARGB selectedBkColor_ = 0;
  ARGB borderColor_ = 0;
  int32_t imageMode_ = 4;
  CxRect bkMargins_;
  LOGFONTW font_{};
  ICtrlNotifySink* notifySink_ = nullptr;

 private:
  void RepaintIfVisible();
  void FreeStateImages();
};

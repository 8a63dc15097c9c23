#pragma once

#include <cstdint>

#include "uilib/base/rect.h"

class CxAncestor;
class CxWndCore;

// Alignment bits of CxCtrlPosition::SetAlign.
enum : uint32_t {
  kAlignCenterH = 1,
  kAlignCenterV = 2,
  kAlignStretchRight = 4,
  kAlignStretchBottom = 8,
};

// The position and layout part of every control: where it sits relative to its parent, how its
// size is found, its visibility and parent link, and the rect the last layout produced. The rect
// is computed lazily: setters mark the layout pending and CalcLayout recomputes it when due.
// Geometry is in device pixels; setters with a scale argument take 96-DPI values. UI thread only.
class CxCtrlPosition {
 public:
  CxCtrlPosition() = default;
  virtual ~CxCtrlPosition() = default;
  CxCtrlPosition(const CxCtrlPosition&) = delete;
  CxCtrlPosition& operator=(const CxCtrlPosition&) = delete;

  virtual void SetPlaced(bool placed);
  virtual bool IsPlaced();
  // Stores the position (scaled when asked) unless it equals the stored one; recomputes placed
  // and marks the layout pending.
  virtual void SetPos(const CxRect* rect, bool scale);
  virtual CxRect* GetPos();
  // Stores the flags (even unchanged), recomputes placed and marks the layout pending.
  virtual void SetAlign(uint32_t flags);
  virtual uint32_t GetAlign();
  virtual void SetMargin(const CxRect* rect, bool scale);
  virtual void SetPadding(const CxRect* rect, bool scale);
  // Nothing here; the rich edit keeps its text inset through it.
  virtual void SetTextInset(const CxRect* rect, bool scale);
  virtual CxRect* GetMargin();
  virtual CxRect* GetPadding();
  virtual void SetMaxSize(const CxSize* size, bool scale);
  virtual CxSize* GetMaxSize();
  virtual void SetMinSize(const CxSize* size, bool scale);
  virtual CxSize* GetMinSize();
  // Stores the computed rect.
  virtual void SetRect(const CxRect* rect, bool scale);
  virtual CxRect* GetRect();
  // When the layout is due, computes the rect inside parentRect, stores it and clears the
  // pending flag; returns the stored rect either way.
  virtual CxRect* CalcLayout(const CxRect* parentRect);
  CxRect* CalcLayout(CxRect parentRect) { return CalcLayout(&parentRect); }
  virtual CxRect* GetLayoutRect(const CxRect* parentRect);
  // Measures the control for an edge that its position leaves at 0. The base keeps the current
  // size; with apply it also moves the rect to the available rect's corner.
  virtual void CalcAutoSize(const CxRect* available, CxRect* result, bool apply);
  virtual int GetWidth();
  virtual int GetHeight();
  virtual CxRect* GetOffset();
  virtual void ClearRect();
  virtual void SetFixedWidth(int width);
  virtual void SetFixedHeight(int height);
  virtual void SetFixedSize(const CxSize* size);
  virtual CxSize* GetFixedSize();
  // Sets or clears the pending flag; a change to pending that is not quiet repaints the parent
  // of a visible control.
  virtual void SetNeedLayout(bool value, bool quiet);
  // The own pending flag, else the window core's.
  virtual bool NeedLayout();
  virtual void Invalidate();
  virtual void InvalidateParent();
  virtual void RequestParentLayout(bool quiet);
  virtual void SetVisible(bool visible);
  // The own flag and-ed with every ancestor's.
  virtual bool IsVisible();
  virtual bool GetVisible();
  virtual void SetParent(CxAncestor* parent);
  virtual CxAncestor* GetParent();
  // The window core of the control's window; null here.
  virtual CxWndCore* GetWndCore();

  // Stores the offset (scaled when asked) only when it differs, then marks the parent for
  // layout without repainting it.
  void SetOffset(const CxRect* offset, bool scale);
  bool IsLayoutDue();

 private:
  friend void LayoutControlRect(CxCtrlPosition* record, const CxRect* parentRect, CxRect* out,
                                bool measure);
  void UpdatePlaced();

  CxAncestor* parent_ = nullptr;
  uint8_t visible_ = 1;
  uint8_t placed_ = 0;
  uint8_t layoutPending_ = 1;
  CxRect position_;
  uint32_t align_ = 0;
  CxRect margin_;
  CxRect padding_;
  CxSize maxSize_{100000, 100000};
  CxSize minSize_;
  CxSize fixedSize_;
  CxRect offset_;
  CxRect rect_;
};

// True when the position's left or top is not 0 or the alignment centres the control.
bool IsPositionPlaced(const CxRect& position, uint32_t align);

// The layout computation: the record's rect inside parentRect, written to out; stores nothing.
// measure is passed to CalcAutoSize as its apply argument. A null record leaves out untouched.
void LayoutControlRect(CxCtrlPosition* record, const CxRect* parentRect, CxRect* out, bool measure);

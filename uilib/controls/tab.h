#pragma once

#include "uilib/controls/list_item.h"
#include "uilib/controls/row_layout.h"

// Flag word bits of a row container: its height, its width come from its children.
inline constexpr uint32_t kRowHeightFromContent = 0x2;
inline constexpr uint32_t kRowWidthFromContent = 0x4;

// The library's row container: a list item whose children it arranges side by side in one row
// inside its rect, sharing the width (fill) or at their own sizes (flow). It arranges whenever
// its rect changes or a layout is pending. UI thread only.
class CxTab : public CxListItem {
 public:
  CxTab() = default;

  std::string GetClassName() override { return "Tab"; }
  // The arrangement (kRowFill, kRowFlow; other values arrange nothing); the next layout pass
  // uses it.
  void SetLayoutMode(int mode) { mode_ = mode; }
  int GetLayoutMode() const { return mode_; }
  // The x offset of children that carry their own position; stored DPI-scaled.
  int GetGap() override { return gap_; }
  void SetGap(int value) override;
  // Arranges the children inside rect; with out given measures into it and places them only
  // with apply.
  void Arrange(const CxRect& rect, CxRect* out, bool apply);

  void SetRect(const CxRect* rect, bool scale) override;
  using CxCtrlPosition::SetRect;
  // The height the children need in rect with a content flag, else the computed height.
  int CalcContentHeight(const CxRect& rect) override;
  int GetContentHeight() override;
  void CalcAutoSize(const CxRect* available, CxRect* result, bool apply) override;

 private:
  int mode_ = kRowFill;
  int gap_ = 0;
};

// A row container that lays itself out again on every layout pass of its parent; the rich
// text editor makes one per bubble.
class CxBubbleCtrl : public CxTab {
 public:
  CxBubbleCtrl() = default;
  CxRect* CalcLayout(const CxRect* parentRect) override;
  using CxCtrlPosition::CalcLayout;
};

#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "uilib/windows/ancestor.h"
#include "uilib/controls/control_caption.h"
#include "uilib/render/text_link.h"

// The library's label: a windowless control that paints its state background, state image and
// edges, then one text, plain or markup, in one colour and the control's font. It sizes itself
// to its text or its images, raises no click signals, and reports a release over a link of a
// markup text to its link callback. UI thread only.
class CxStatic : public CxAncestor {
 public:
  CxStatic();
  ~CxStatic() override;

  // True while the last markup paint recorded a link.
  bool IsInteractive() override;
  std::string GetClassName() override;
  int Paint(CxGraphics* graphics, const CxRect& paintRect, const RECT& dirty,
            CxSize* size) override;
  // Places the label at (left, top) of its parent with the created size; an empty size fits
  // the state images.
  int Create(HWND owner, CxRect rect, int flags) override;
  int OnLButtonDown(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnLButtonUp(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnMouseMove(WPARAM wParam, LPARAM lParam, int* handled) override;
  std::wstring GetText() override;
  void SetTextFormat(UINT format) override;
  // Nothing when unchanged and fit is false; fit sizes the label to the text. Repaints.
  void SetText(const std::wstring& text, bool fit) override;
  void SetTextOffset(int x, int y) override;

  // The colour the text is drawn in; no repaint.
  void SetTextColor(ARGB color) { caption_.colors[0] = color; }
  ARGB GetTextColor() const { return caption_.colors[0]; }
  UINT GetTextFormat() const { return textFormat_; }
  // Sizes the label to its text, measured on a screen context; false when none could be made.
  bool FitToText();
  // Sizes the label to its state images, taken as 96-DPI sizes.
  void FitToImages();
  void SetLinkCallback(std::function<void(StTextLink)> callback) {
    linkCallback_ = std::move(callback);
  }
  const StTextLinkTable& GetLinks() const { return links_; }

 private:
  // The link under the point, or null; shows the hand cursor on a hit.
  const StTextLink* LinkAt(LPARAM lParam) const;
  int Measure(CxGraphics* graphics, CxSize* size);

  int32_t textOffsetX_ = 0;
  int32_t textOffsetY_ = 0;
  UINT textFormat_ = 0x25;
  StControlText caption_;
  StTextLinkTable links_;
  std::function<void(StTextLink)> linkCallback_;
};

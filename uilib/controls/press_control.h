#pragma once

#include <string>

#include "uilib/controls/ancestor.h"

// A control that takes presses the way the scroll bar's parts and the list's rows need: hover on
// entry, the pressed state while the left button is down on it, and its click signal
// "id/lbutton/up/s" when a press on it ends over it. Paints its state background, its state
// image, a one-line text and its border. UI thread only.
class CxPressControl : public CxAncestor {
 public:
  CxPressControl() = default;

  int OnLButtonDown(WPARAM wParam, LPARAM lParam, int* handled) override;
  // 1 when the release completed a press on the control and a click listener took it.
  int OnLButtonUp(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnRButtonUp(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnMouseMove(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnMouseHover(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnMouseLeave(WPARAM wParam, LPARAM lParam, int* handled) override;
  int Paint(CxGraphics* graphics, const CxRect& paintRect, const RECT& dirty,
            CxSize* size) override;

  std::wstring GetText() override { return text_; }
  void SetText(const std::wstring& text, bool refit) override;
  // Insets of the text inside the control.
  void SetTextRect(CxRect insets, bool scale) override;
  void SetTextColors(const StStateColors& colors) override;
  const CxRect& GetTextInsets() const { return textInsets_; }

 protected:
  // Background, image and text for the paint rectangle; the caller has laid the control out.
  void PaintFace(CxGraphics* graphics, const CxRect& paint);
  bool pressed_ = false;

 private:
  std::wstring text_;
  CxRect textInsets_;
  ARGB textColors_[4] = {0xFF202020, 0xFF202020, 0xFF202020, 0xFF909090};
};

// The point of a mouse message's lParam (signed 16-bit halves).
POINT PointOfLParam(LPARAM lParam);

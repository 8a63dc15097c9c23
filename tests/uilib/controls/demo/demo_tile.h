#pragma once

#include <functional>
#include <string>

#include "uilib/windows/ancestor.h"

// The demo's control: a tile with a caption whose background follows the control's state
// (normal, hover, pressed, disabled, selected). Counts its paints and clicks, so tests and the
// benchmark can tell when a state reached the screen.
class DemoTile : public CxAncestor {
 public:
  explicit DemoTile(std::wstring caption);

  // Position in the parent (device pixels).
  void PlaceAt(int left, int top, int right, int bottom);
  int Paint(CxGraphics* g, const CxRect& paintRect, const RECT& dirty, CxSize* size) override;
  int OnMouseMove(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnMouseLeave(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnLButtonDown(WPARAM wParam, LPARAM lParam, int* handled) override;
  int OnLButtonUp(WPARAM wParam, LPARAM lParam, int* handled) override;

  int paints() const { return paints_; }
  int hover_paints() const { return hover_paints_; }
  int clicks() const { return clicks_; }
  std::function<void()> on_click;

 private:
  std::wstring caption_;
  int paints_ = 0;
  int hover_paints_ = 0;
  int clicks_ = 0;
};

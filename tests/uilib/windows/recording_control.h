/*
 * Provides test doubles for both sides of a window core: a control that notes the leaves, focus
 * losses and messages it is given, and a window that notes the invalidations it receives. The
 * control records first and then defers to CxAncestor, unless a test has set it to refuse focus
 * loss or to give a fixed answer.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/gdi_region.h"
#include "uilib/windows/ancestor.h"
#include "uilib/windows/wnd_core.h"

// A real control that records what its window core tells it.
class RecordingControl : public CxAncestor {
 public:
  explicit RecordingControl(std::string name = "") : label(std::move(name)) {}

  int OnMouseLeave(WPARAM wParam, LPARAM lParam, int* handled) override {
    ++leaves;
    return CxAncestor::OnMouseLeave(wParam, lParam, handled);
  }
  bool KillFocus() override {
    ++kill_focus_calls;
    if (refuse_focus_loss) return false;
    return CxAncestor::KillFocus();
  }
  bool IsFocused() override { return refuse_focus_loss || CxAncestor::IsFocused(); }
  int OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, int* handled) override {
    messages.push_back(msg);
    // Zero means no fixed answer, so a test cannot use this field to force a result of 0.
    return answer != 0 ? answer : CxAncestor::OnMessage(msg, wParam, lParam, handled);
  }

  std::string label;
  int leaves = 0;
  int kill_focus_calls = 0;
  bool refuse_focus_loss = false;
  int answer = 0;
  std::vector<UINT> messages;
};

// A window interface that records the invalidations reaching it.
class RecordingWindow : public CxWndInterface {
 public:
  ~RecordingWindow() override {
    for (HRGN region : regions) DeleteObject(region);
  }
  void InvalidateRgn(HRGN* region) override {
    // CombineRgn needs an existing destination region. The copy belongs to this window until its
    // destructor, whatever the caller does with its own handle.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(copy, *region, nullptr, 5 /*RGN_COPY*/);
    regions.push_back(copy);
  }
  void InvalidateRect(const RECT* rect) override { rects.push_back(*rect); }
  HWND GetHwnd() override { return nullptr; }
  void Invalidate() override { ++whole; }

  std::vector<HRGN> regions;
  std::vector<RECT> rects;
  int whole = 0;
};

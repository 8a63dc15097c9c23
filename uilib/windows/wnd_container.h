#pragma once

#include <list>
#include <string>

#include "platform/gfx/gdi_types.h"
#include "platform/win/win_types.h"
#include "uilib/base/rect.h"
#include "uilib/windows/wnd_core.h"

class CxAncestor;
class CxDcBuffer;
class CxGraphics;

// A window's list of top-level controls: insertion order is the paint order and the hit-test
// order. Routes mouse and other messages to the control under the point or to the hover
// control. UI thread only; owns the controls added as owned (freed through deferred deletion).
class CxContainer {
 public:
  CxContainer() = default;
  virtual ~CxContainer() = default;
  CxContainer(const CxContainer&) = delete;
  CxContainer& operator=(const CxContainer&) = delete;

  // Tells every control the window state (1 moved or sized, 2 shown, 3 hidden, 4 restored,
  // 5 minimized, 6 maximized).
  virtual void NotifyWindowState(int code);
  // Paint hooks around the controls; empty here.
  virtual void OnPrePaint(CxGraphics& /*g*/) {}
  virtual void OnPaintDC(HDC /*dc*/) {}
  virtual void OnBeginBufferPaint(CxDcBuffer* /*buffer*/) {}
  virtual void OnEndBufferPaint(CxDcBuffer* /*buffer*/) {}
  virtual void OnPostPaint(CxGraphics& /*g*/) {}

  // Set once by the window's constructor; not owned. The window's core then knows this list, so
  // a control destroyed while listed leaves it (a window's member controls die before the base
  // that holds the list).
  void SetWindow(IWnd* window);
  IWnd* GetWindow() const { return window_; }

  // Appends, or inserts before `before` when that control is listed. Ignored without a window
  // and for null; a control already listed gets the window handle and core, but is not listed
  // twice.
  void AddControl(CxAncestor* control, bool owned, CxAncestor* before = nullptr);
  // As AddControl, at the front: painted and hit-tested first.
  void AddControlFirst(CxAncestor* control, bool owned);
  // Detaches and destroys every control; owned ones go to deferred deletion.
  void RemoveAll();
  // Hands the window handle and core to controls added before the window existed.
  void AttachControls();
  // Lays every control out in the client rectangle.
  void LayoutControls();
  bool Contains(CxAncestor* control) const;
  // Takes a control off the list without calling into it: the control is being destroyed.
  void Forget(CxAncestor* control);
  size_t GetCount() const { return controls_.size(); }

  CxAncestor* FindByName(const std::wstring& name, bool deep) const;
  CxAncestor* FindControlAt(POINT point) const;
  CxAncestor* ControlAt(POINT point, bool deep, bool visibleEnabledOnly) const;
  // A visible control other than a label ("Static") has the point in its rect.
  bool HasControlAt(int x, int y) const;
  // Routes one message; true when no control handled it.
  bool Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
  // Paints every visible control into the context's paint rect, then
  // clears layout-pending.
  void PaintControls(CxGraphics& g);

  void SetMouseDownRect(const CxRect& rect) { mouse_down_rect_ = rect; }
  const CxRect& GetMouseDownRect() const { return mouse_down_rect_; }
  void SetDragOnMove(bool on) { drag_on_move_ = on; }
  bool IsDragOnMove() const { return drag_on_move_; }

 private:
  void Insert(CxAncestor* control, bool owned, bool first, CxAncestor* before);

  struct Entry {
    CxAncestor* control;
    bool owned;
  };

  IWnd* window_ = nullptr;
  std::list<Entry> controls_;
  CxRect mouse_down_rect_;
  bool drag_on_move_ = false;
};

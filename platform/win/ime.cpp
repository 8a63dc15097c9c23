/*
 * Serves the input-context calls from the GtkIMContext that each top-level HostWindow owns. A
 * context handle is the top-level's HWND under another type, so nothing is allocated, and later
 * calls turn the handle back into a window through HostOf. The top-level's record holds the shared
 * state: whether the context was taken away, and the last candidate and composition forms.
 * Placement calls convert a form's point to top-level coordinates and give the input method one
 * cursor rectangle.
 */
#include "platform/win/ime.h"

#include <algorithm>
#include <memory>

#include "platform/win/host_window.h"
#include "platform/win/host_window_record.h"
#include "platform/win/window_input.h"

namespace {

// A context is its top-level window's handle.
std::shared_ptr<HostWindow> TopOf(HWND hwnd) {
  // Works from any window of the tree and ignores im_taken_, so ImmAssociateContext can still find
  // a top-level whose context was taken away and give it back.
  std::shared_ptr<HostWindow> host = HostWindow::Local(hwnd);
  if (!host) return nullptr;
  std::shared_ptr<HostWindow> top = HostWindow::Local(host->TopLevel());
  return top && top->im_ != nullptr ? top : nullptr;
}

// Unlike TopOf, this refuses a taken context: a handle obtained earlier stops working after
// ImmAssociateContext(hwnd, nullptr) and works again once given back.
std::shared_ptr<HostWindow> HostOf(HIMC context) {
  std::shared_ptr<HostWindow> top = HostWindow::Local(reinterpret_cast<HWND>(context));
  if (!top || top->is_child() || top->im_ == nullptr || top->im_taken_) return nullptr;
  return top;
}

// Forms carry client points of the focus window (the top-level when the focus is elsewhere);
// the input method wants them in its top-level's coordinates.
POINT ToTopLevel(const HostWindow& top, POINT point) {
  const HWND focus = GetFocus();
  std::shared_ptr<HostWindow> focused = HostWindow::Local(focus);
  // With the focus in a child at (100, 40) of the top-level, point (5, 10) becomes (105, 50). A
  // focus in another top-level's tree leaves the point unchanged.
  if (focused && focused->TopLevel() == top.handle() && focus != top.handle()) {
    MapWindowPoints(focus, top.handle(), &point, 1);
  }
  return point;
}

void PlaceCursor(HostWindow& top, POINT at, int height) {
  GdkRectangle area{at.x, at.y, 0, std::max(0, height)};
  gtk_im_context_set_cursor_location(top.im_, &area);
}

}  // namespace

HIMC ImmGetContext(HWND hwnd) {
  std::shared_ptr<HostWindow> top = TopOf(hwnd);
  if (!top || top->im_taken_) return nullptr;
  return reinterpret_cast<HIMC>(top->handle());
}

BOOL ImmReleaseContext(HWND, HIMC) { return TRUE; }

HIMC ImmAssociateContext(HWND hwnd, HIMC context) {
  std::shared_ptr<HostWindow> top = TopOf(hwnd);
  if (!top) return nullptr;
  const HIMC own = reinterpret_cast<HIMC>(top->handle());
  // Read before the flag changes below, since the caller is owed the earlier association. A
  // context that is neither null nor this window's own changes nothing but still gets this answer.
  const HIMC previous = top->im_taken_ ? nullptr : own;
  if (context == nullptr && !top->im_taken_) {
    top->im_taken_ = true;
    gtk_im_context_reset(top->im_);
    gtk_im_context_focus_out(top->im_);
  } else if (context == own && top->im_taken_) {
    top->im_taken_ = false;
    // An inactive window's input method must not gain focus just because its context came back.
    if (GetActiveWindow() == top->handle()) gtk_im_context_focus_in(top->im_);
  }
  return previous;
}

BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD) {
  std::shared_ptr<HostWindow> top = HostOf(context);
  if (!top || action != NI_COMPOSITIONSTR || index != CPS_CANCEL) return FALSE;
  gtk_im_context_reset(top->im_);
  return TRUE;
}

BOOL ImmSetCandidateWindow(HIMC context, const CANDIDATEFORM* form) {
  std::shared_ptr<HostWindow> top = HostOf(context);
  if (!top || form == nullptr || form->dwIndex != 0) return FALSE;
  top->im_candidate_ = *form;
  top->im_has_candidate_ = true;
  // Only the mapped copy goes to the input method; the stored form keeps the caller's coordinates,
  // so ImmGetCandidateWindow returns what was set.
  PlaceCursor(*top, ToTopLevel(*top, form->ptCurrentPos), 0);
  return TRUE;
}

BOOL ImmGetCandidateWindow(HIMC context, DWORD index, CANDIDATEFORM* form) {
  std::shared_ptr<HostWindow> top = HostOf(context);
  if (!top || form == nullptr || index != 0 || !top->im_has_candidate_) return FALSE;
  *form = top->im_candidate_;
  return TRUE;
}

BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form) {
  std::shared_ptr<HostWindow> top = HostOf(context);
  if (!top || form == nullptr) return FALSE;
  // One cursor rectangle serves both windows: it spans from the composition's start down to the
  // candidate point, so the input method's window opens below both.
  const POINT start = ToTopLevel(*top, form->ptCurrentPos);
  int height = 0;
  if (top->im_has_candidate_) {
    // A start at y 50 and a candidate point at y 70 give a height of 20. A candidate point above
    // the start gives a negative height, which PlaceCursor raises to 0.
    height = ToTopLevel(*top, top->im_candidate_.ptCurrentPos).y - start.y;
  }
  PlaceCursor(*top, start, height);
  top->im_composition_ = *form;
  top->im_has_composition_ = true;
  return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form) {
  std::shared_ptr<HostWindow> top = HostOf(context);
  if (!top || form == nullptr || !top->im_has_composition_) return FALSE;
  *form = top->im_composition_;
  return TRUE;
}

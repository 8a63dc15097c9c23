#pragma once

#include "platform/com/data_object.h"

class CxAncestor;

// A control dragged out of a list item within this process. Fills the drag's data object with
// the control and the item it comes from (kControlDragFormat) and, for the drag's life, marks
// the control live for its window, so a drop uses the named control only while this drag
// keeps it (and deferred deletion keeps it meanwhile). UI thread.
class CxChildDrag {
 public:
  CxChildDrag(IDataObject* data, HWND window, CxAncestor* dragged, CxAncestor* container);
  ~CxChildDrag();
  CxChildDrag(const CxChildDrag&) = delete;
  CxChildDrag& operator=(const CxChildDrag&) = delete;

  // Whether the data object took the format.
  bool Ready() const { return ready_; }

 private:
  HWND window_;
  CxAncestor* dragged_;
  bool ready_ = false;
};

// The dragged control and its container named by a control drag's bytes; null for missing or
// short bytes. The addresses are only read, never used here.
struct ChildDragNames {
  const void* dragged = nullptr;
  const void* container = nullptr;
};
ChildDragNames ReadChildDrag(IDataObject* data);

#pragma once

#include "platform/com/clipboard_formats.h"
#include "platform/com/data_object.h"
#include "platform/com/drag_drop_registry.h"

#include <vector>

// The window part that takes dropped data to the control under the cursor.
class IDropDataToDeal {
 public:
  // The window's own use of data no control took; false here.
  virtual bool DealDropData(CLIPFORMAT, STGMEDIUM*) { return false; }
  // True when a control (or the window) took the data; the medium stays the caller's.
  virtual bool DropToControl(CLIPFORMAT format, STGMEDIUM* medium) = 0;

 protected:
  ~IDropDataToDeal() = default;
};

// A control dragged within this process: its bytes name controls by address, so a drop takes
// it only from a drag of this process, never from an outside program's offer.
inline constexpr CLIPFORMAT kControlDragFormat = 0xEB67;

// The first of the accepted formats [first, last) equal to `format`, or `last`.
std::vector<CLIPFORMAT>::const_iterator FindClipFormat(
    std::vector<CLIPFORMAT>::const_iterator first, std::vector<CLIPFORMAT>::const_iterator last,
    CLIPFORMAT format);

// A window's drop target: takes "HTML Format" (or another accepted format) out of a dropped
// data object and hands the global block to the window's receiver. Reference counted: it is
// made with one reference (its window's) and freed by the last Release, so a drop under way
// keeps it alive even when its window goes away inside the drop. UI thread.
class CxIDropTargetImpl final : public IDropTarget {
 public:
  CxIDropTargetImpl() = default;
  CxIDropTargetImpl(const CxIDropTargetImpl&) = delete;
  CxIDropTargetImpl& operator=(const CxIDropTargetImpl&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;

  HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

  // Registers the target for the window; the window is kept only when that succeeds, so a
  // failed registration never lets Revoke take away another target's.
  HRESULT Register(HWND window);
  void Revoke();
  void SetReceiver(IDropDataToDeal* receiver) { receiver_ = receiver; }
  // Adds a format that a drop tries after "HTML Format" and the formats added before it.
  void AcceptFormat(CLIPFORMAT format);

 private:
  // The first format the data offers that this target delivers; 0 when none.
  CLIPFORMAT OfferedFormat(IDataObject* data) const;
  // Copy when the data carries something this target delivers and the source allows a copy.
  DWORD EffectFor(IDataObject* data, const DWORD* allowed) const;
  void ForgetData();
  // Only the last Release frees it.
  ~CxIDropTargetImpl();

  HWND window_ = nullptr;
  IDataObject* data_ = nullptr;
  ULONG refs_ = 1;
  std::vector<CLIPFORMAT> accepted_{HtmlClipboardFormat()};
  IDropDataToDeal* receiver_ = nullptr;
};

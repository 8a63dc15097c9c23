/*
 * Carries the addresses of a dragged control and its container through a data object as two
 * pointer-sized words. CxChildDrag writes them and holds the pin for the drag's life;
 * ReadChildDrag turns them back into bare addresses, which the caller must check against live
 * objects before use.
 */
#include "uilib/controls/child_drag.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/com/clipboard_formats.h"
#include "uilib/base/posted_items.h"
#include "uilib/dragdrop/drop_target.h"

namespace {

FORMATETC ControlFormat() {
  return {kControlDragFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

}  // namespace

CxChildDrag::CxChildDrag(IDataObject* data, HWND window, CxAncestor* dragged, CxAncestor* container)
    : window_(window), dragged_(dragged) {
  const uintptr_t words[2] = {reinterpret_cast<uintptr_t>(dragged),
                              reinterpret_cast<uintptr_t>(container)};
  FORMATETC format = ControlFormat();
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = GlobalFromBytes({reinterpret_cast<const uint8_t*>(words), sizeof words});
  // With TRUE, a successful SetData hands the memory to the data object. After a failure it still
  // belongs here, hence the release below.
  ready_ =
      data != nullptr && medium.hGlobal != nullptr && data->SetData(&format, &medium, TRUE) == S_OK;
  if (!ready_ && medium.hGlobal != nullptr) ReleaseStgMedium(&medium);
  // Pinned even when the format was refused, so the destructor's unpin has a match either way.
  PinPostedItem(window_, dragged_);
}

CxChildDrag::~CxChildDrag() { UnpinPostedItem(window_, dragged_); }

ChildDragNames ReadChildDrag(IDataObject* data) {
  ChildDragNames names;
  FORMATETC format = ControlFormat();
  STGMEDIUM medium{};
  if (data == nullptr || data->GetData(&format, &medium) != S_OK) return names;
  const std::vector<uint8_t> bytes =
      medium.tymed == TYMED_HGLOBAL ? BytesFromGlobal(medium.hGlobal) : std::vector<uint8_t>{};
  // GetData leaves the medium to the caller; the bytes were copied out first, so it can go now.
  ReleaseStgMedium(&medium);
  // Missing bytes count as 0.
  uintptr_t words[2] = {0, 0};
  // With 8-byte pointers, 8 bytes of data fill only the dragged address and leave the container
  // null.
  if (!bytes.empty()) std::memcpy(words, bytes.data(), std::min(bytes.size(), sizeof words));
  names.dragged = reinterpret_cast<const void*>(words[0]);
  names.container = reinterpret_cast<const void*>(words[1]);
  return names;
}

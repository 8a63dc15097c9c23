/*
 * Maps each window to its one drop target and hooks the pair up to the drop host, which passes
 * drags on.
 */
#include "platform/com/drag_drop_registry.h"

#include "platform/com/drop_host.h"

#include <map>

namespace {

std::map<HWND, IDropTarget*>& Targets() {
  static std::map<HWND, IDropTarget*> targets;
  return targets;
}

}  // namespace

HRESULT RegisterDragDrop(HWND window, IDropTarget* target) {
  if (!window || !target) return E_INVALIDARG;
  if (Targets().count(window)) return DRAGDROP_E_ALREADYREGISTERED;
  // The drop host keeps the bare pointer, so this reference is what keeps the target alive for it.
  target->AddRef();
  Targets()[window] = target;
  AttachDropHost(window, target);
  return S_OK;
}

HRESULT RevokeDragDrop(HWND window) {
  auto found = Targets().find(window);
  if (found == Targets().end()) return DRAGDROP_E_NOTREGISTERED;
  IDropTarget* target = found->second;
  Targets().erase(found);
  // Detaching may still call DragLeave on the target, so the table's reference is released only
  // afterwards.
  DetachDropHost(window);
  target->Release();
  return S_OK;
}

IDropTarget* RegisteredDropTarget(HWND window) {
  auto found = Targets().find(window);
  return found == Targets().end() ? nullptr : found->second;
}

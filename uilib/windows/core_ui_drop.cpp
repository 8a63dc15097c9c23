#include <algorithm>

#include "platform/com/clipboard_formats.h"
#include "platform/com/data_snapshot.h"
#include "platform/win/window_input.h"
#include "uilib/windows/ancestor.h"
#include "uilib/windows/core_ui.h"

void CxCoreUi::CreateDropTarget() {
  DestroyDropTarget();
  drop_target_ = new CxIDropTargetImpl();  // the window's reference
  // A window without a registration still works; it only receives no drops.
  drop_target_->Register(m_hWnd);
  drop_target_->SetReceiver(this);
  for (const CLIPFORMAT format : drop_formats_) drop_target_->AcceptFormat(format);
}

void CxCoreUi::AcceptDropFormat(CLIPFORMAT format) {
  if (std::find(drop_formats_.begin(), drop_formats_.end(), format) != drop_formats_.end()) return;
  drop_formats_.push_back(format);
  if (drop_target_ != nullptr) drop_target_->AcceptFormat(format);
}

void CxCoreUi::DestroyDropTarget() {
  if (drop_target_ == nullptr) return;
  drop_target_->Revoke();
  drop_target_->SetReceiver(nullptr);
  // A drop under way holds its own reference; the target goes with the last one.
  drop_target_->Release();
  drop_target_ = nullptr;
}

bool CxCoreUi::DropToControl(CLIPFORMAT format, STGMEDIUM* medium) {
  if (medium == nullptr || medium->tymed != TYMED_HGLOBAL) return false;
  POINT point{};
  GetCursorPos(&point);
  ScreenToClient(m_hWnd, &point);
  if (CxAncestor* control = ControlAt(point, true, true)) {
    // The control's hook reads a data object: the dropped block in its one format.
    IDataObject* dropped = nullptr;
    if (CreateDataSnapshot({{format, BytesFromGlobal(medium->hGlobal)}}, &dropped) == S_OK) {
      const bool taken = control->DealDropDrag(dropped, 0, point.x, point.y);
      dropped->Release();
      if (taken) return true;
    }
  }
  return DealDropData(format, medium);
}

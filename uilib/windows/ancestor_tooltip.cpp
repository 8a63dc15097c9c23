#include "uilib/windows/ancestor.h"
#include "uilib/windows/tooltip_window.h"

namespace {

// The tooltip text that shows nothing and still counts the hover as handled.
constexpr wchar_t kIgnoreToolTip[] = L"IgNore";

CxToolTipOpener& ToolTipOpener() {
  static CxToolTipOpener opener = nullptr;
  return opener;
}

}  // namespace

void SetToolTipOpener(CxToolTipOpener opener) { ToolTipOpener() = opener; }

CxToolTipOpener GetToolTipOpener() { return ToolTipOpener(); }

void CxAncestor::SetToolTip(const std::wstring& text) {
  if (text == toolTip_) return;
  toolTip_ = text;
  if (toolTipPopup_ != nullptr) toolTipPopup_->SetToolTipText(text);
}

bool CxAncestor::ShowToolTip(bool show) {
  const bool ignore = toolTip_ == kIgnoreToolTip;
  const bool mayShow = IsEnabled() && !toolTip_.empty() && !ignore;
  const CxToolTipOpener opener = GetToolTipOpener();
  if (show && mayShow && toolTipPopup_ == nullptr && opener != nullptr) {
    // The window forgets this control's pointer when it goes.
    toolTipPopup_ = opener(GetOwnerHwnd(), toolTip_, [this] { toolTipPopup_ = nullptr; });
  } else if (!show && toolTipPopup_ != nullptr) {
    toolTipPopup_->CloseToolTip();
    toolTipPopup_ = nullptr;
  }
  return mayShow || ignore;
}

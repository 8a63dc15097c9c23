#include "uilib/controls/ancestor.h"

namespace {

// The tooltip text that shows nothing and still counts the hover as handled.
constexpr wchar_t kIgnoreToolTip[] = L"IgNore";

}  // namespace

void CxAncestor::SetToolTip(const std::wstring& text) {
  if (text == toolTip_) return;
  toolTip_ = text;
}

bool CxAncestor::ShowToolTip(bool) {
  const bool ignore = toolTip_ == kIgnoreToolTip;
  const bool mayShow = IsEnabled() && !toolTip_.empty() && !ignore;
  return mayShow || ignore;
}

/*
 * Offers each message to a list of filters until one consumes it. Install puts a callback holding
 * this object's address into the pre-translation hook, and the destructor clears it.
 */
#include "uilib/windows/message_filter.h"

#include <algorithm>

#include "platform/win/win.h"

CxMessageLoop::~CxMessageLoop() {
  if (installed_) SetPreTranslateHook(nullptr);
}

void CxMessageLoop::AddMessageFilter(CxMessageFilter* filter) {
  if (filter != nullptr) filters_.push_back(filter);
}

void CxMessageLoop::RemoveMessageFilter(CxMessageFilter* filter) {
  auto found = std::find(filters_.rbegin(), filters_.rend(), filter);
  // A reverse iterator's base lies one past its element, hence the step; with filters A, B, A the
  // last A goes.
  if (found != filters_.rend()) filters_.erase(std::next(found).base());
}

BOOL CxMessageLoop::PreTranslateMessage(MSG* msg) {
  // A filter may remove itself (a menu hides on a click); walk a copy.
  const std::vector<CxMessageFilter*> filters = filters_;
  for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
    if (std::find(filters_.begin(), filters_.end(), *it) == filters_.end()) continue;
    if ((*it)->PreTranslateMessage(msg)) return TRUE;
  }
  return FALSE;
}

void CxMessageLoop::Install() {
  SetPreTranslateHook([this](MSG* msg) { return PreTranslateMessage(msg); });
  installed_ = true;
}

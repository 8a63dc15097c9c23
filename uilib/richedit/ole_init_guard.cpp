/*
 * Runs the initialise routine at most once per guard and pairs an S_OK answer with one
 * uninitialise call.
 */
#include "uilib/richedit/ole_init_guard.h"

#include "platform/com/ole_init.h"

OleInitGuard& OleInitGuard::Instance() {
  static OleInitGuard guard(&OleInitialize, &OleUninitialize);
  return guard;
}

OleInitGuard::~OleInitGuard() {
  if (result_ == S_OK) uninitialize_();
}

void OleInitGuard::Ensure() {
  if (called_) return;
  called_ = true;
  result_ = initialize_(nullptr);
}

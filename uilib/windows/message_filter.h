#pragma once

#include <vector>

#include "platform/win/win_types.h"

// Sees a thread's messages before they are translated and dispatched; true consumes one.
class CxMessageFilter {
 public:
  virtual BOOL PreTranslateMessage(MSG* msg) = 0;

 protected:
  ~CxMessageFilter() = default;
};

// The filters of one thread's message loop, offered every message the loop takes (through the
// thread's pre-translation hook while installed), the last added first. UI thread only.
class CxMessageLoop {
 public:
  CxMessageLoop() = default;
  // Uninstalls the hook when this loop installed it.
  ~CxMessageLoop();
  CxMessageLoop(const CxMessageLoop&) = delete;
  CxMessageLoop& operator=(const CxMessageLoop&) = delete;

  void AddMessageFilter(CxMessageFilter* filter);
  void RemoveMessageFilter(CxMessageFilter* filter);
  BOOL PreTranslateMessage(MSG* msg);
  // Makes this loop the calling thread's pre-translation hook.
  void Install();

 private:
  std::vector<CxMessageFilter*> filters_;
  bool installed_ = false;
};

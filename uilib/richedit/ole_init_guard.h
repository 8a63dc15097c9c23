#pragma once

#include "platform/gfx/hresult.h"

// Makes sure OLE is initialised, once for the process, before the first rich edit creates its
// text services; at exit it uninitialises what it initialised. UI thread.
class OleInitGuard {
 public:
  using Initialize = HRESULT (*)(void* reserved);
  using Uninitialize = void (*)();

  // The process-wide guard over OLE; its exit routine is registered with it.
  static OleInitGuard& Instance();

  OleInitGuard(Initialize initialize, Uninitialize uninitialize)
      : initialize_(initialize), uninitialize_(uninitialize) {}
  // The exit routine: uninitialises after a successful Ensure.
  ~OleInitGuard();
  OleInitGuard(const OleInitGuard&) = delete;
  OleInitGuard& operator=(const OleInitGuard&) = delete;

  // Initialises on the first call only, whatever that call answered.
  void Ensure();
  // S_FALSE until Ensure ran, then its answer.
  HRESULT GetResult() const { return result_; }

 private:
  Initialize initialize_;
  Uninitialize uninitialize_;
  HRESULT result_ = S_FALSE;
  bool called_ = false;
};

/*
 * Wraps one recursive mutex; the mode changes only what Unlock returns, and CxAutoLock ties both
 * calls to a scope.
 */
#include "uilib/base/lock.h"

CxLock::CxLock(bool useMutex) : useMutex_(useMutex) {}

CxLock::~CxLock() = default;

void CxLock::Lock() { mutex_.lock(); }

int CxLock::Unlock() {
  mutex_.unlock();
  return useMutex_ ? 1 : 0;
}

CxAutoLock::CxAutoLock(CxLock* lock) : lock_(lock) { lock_->Lock(); }

CxAutoLock::~CxAutoLock() { lock_->Unlock(); }

#pragma once

#include <mutex>

// The program's one lock type. Both modes are recursive for the owning thread and wait
// without a time-out; the mode is kept because callers choose it, though no lock of the
// program uses the mutex mode.
class CxLock {
 public:
  // useMutex selects the mutex mode; false gives the critical-section mode.
  explicit CxLock(bool useMutex = false);
  ~CxLock();
  CxLock(const CxLock&) = delete;
  CxLock& operator=(const CxLock&) = delete;

  // Any thread. Blocks until the calling thread owns the lock; re-entrant.
  void Lock();
  // Owning thread only. Mutex mode answers 1 (released), critical-section mode 0.
  int Unlock();

 private:
  bool useMutex_;
  std::recursive_mutex mutex_;
};

// Scoped guard: takes the lock when made, releases it when destroyed. The lock is not owned.
class CxAutoLock {
 public:
  explicit CxAutoLock(CxLock* lock);
  ~CxAutoLock();
  CxAutoLock(const CxAutoLock&) = delete;
  CxAutoLock& operator=(const CxAutoLock&) = delete;

 private:
  CxLock* lock_;
};

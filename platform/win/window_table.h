#pragma once

// Window handles: one table for the whole process mapping each handle to its record (owner
// thread, window procedure, user data). Handles are never reused, so a stale one stays
// invalid. Message-only windows use WindowRecord as it is; host windows derive from it.

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "platform/win/win_types.h"

class WindowRecord {
 public:
  explicit WindowRecord(WNDPROC proc);
  virtual ~WindowRecord();
  WindowRecord(const WindowRecord&) = delete;
  WindowRecord& operator=(const WindowRecord&) = delete;

  HWND handle() const { return handle_; }
  DWORD thread_id() const { return thread_id_; }
  WNDPROC proc() const { return proc_.load(); }
  bool destroying() const { return destroying_; }

  // Any thread: GWLP_WNDPROC and GWLP_USERDATA; 0 for an index this window does not keep.
  virtual LONG_PTR GetLongPtr(int index) const;
  // Any thread: answers the previous value; 0 (and no change) for an unknown index.
  virtual LONG_PTR SetLongPtr(int index, LONG_PTR value);
  // Owner thread: DefWindowProc for this kind of window. WM_CLOSE destroys it.
  virtual LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Owner thread: TranslateMessage of a key-down message; none here.
  virtual BOOL TranslateKey(const MSG& msg);
  // Owner thread, inside DestroyWindow: before WM_DESTROY (host windows hide and destroy the
  // windows they own) and between WM_DESTROY and WM_NCDESTROY (host windows destroy children).
  virtual void BeforeDestroyMessages();
  virtual void BetweenDestroyMessages();
  // Owner thread: after WM_NCDESTROY, once the handle is gone; host windows free their
  // native window here.
  virtual void OnDestroyed();

 private:
  friend class WindowTable;
  friend BOOL DestroyWindow(HWND hwnd);

  HWND handle_ = nullptr;
  DWORD thread_id_ = 0;
  std::atomic<WNDPROC> proc_;
  std::atomic<LONG_PTR> user_data_{0};
  bool destroying_ = false;
};

class WindowTable {
 public:
  // The process-wide table.
  static WindowTable& Get();

  // Calling thread becomes the owner; gives the record its new handle and answers it.
  HWND Add(std::shared_ptr<WindowRecord> record);
  // Any thread: the record, or null when hwnd is not (or no longer) a window.
  std::shared_ptr<WindowRecord> Find(HWND hwnd) const;
  // Any thread: takes the record out of the table; null when absent.
  std::shared_ptr<WindowRecord> Remove(HWND hwnd);
  // Takes out every window of a thread (its thread is exiting).
  std::vector<std::shared_ptr<WindowRecord>> RemoveThread(DWORD threadId);

 private:
  WindowTable() = default;

  mutable std::shared_mutex mutex_;
  std::unordered_map<HWND, std::shared_ptr<WindowRecord>> windows_;
  std::uintptr_t next_handle_ = 0x10000;
};

// Calling thread: a window without a screen presence that only takes messages; `user`
// becomes its GWLP_USERDATA. Null when proc is null.
HWND CreateMessageWindow(WNDPROC proc, void* user);

// Owner thread only: sends WM_DESTROY and WM_NCDESTROY, kills its timers and retires the
// handle. FALSE when hwnd is not a window, belongs to another thread or is being destroyed.
BOOL DestroyWindow(HWND hwnd);

// Any thread: whether hwnd names a live window.
BOOL IsWindow(HWND hwnd);

// Any thread; see WindowRecord::GetLongPtr / SetLongPtr. 0 when hwnd is not a window.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);

// Any thread: the owner thread of hwnd (0 when not a window); the process id through pid.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* pid);

// Calls proc (a previous window procedure kept by a subclass); 0 when proc is null.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Owner thread: the default handling of the window's kind; 0 when hwnd is not a window.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

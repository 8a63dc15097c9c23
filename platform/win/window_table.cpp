/*
 * Keeps the process's windows in one locked map from handle to record, and runs their lifetime on
 * top of it. CreateMessageWindow builds a record and Add gives it a handle and an owner thread;
 * the free functions then look the handle up with Find and work on the shared record they get
 * back. The table lock covers just the map, so no window procedure runs under it. DestroyWindow,
 * on the owner thread, sends the two final messages before it retires the handle.
 */
#include "platform/win/window_table.h"

#include "platform/win/message_queue.h"
#include "platform/win/win_messages.h"

#include <unistd.h>

#include <utility>

WindowRecord::WindowRecord(WNDPROC proc) : proc_(proc) {}

WindowRecord::~WindowRecord() = default;

LONG_PTR WindowRecord::GetLongPtr(int index) const {
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(proc_.load());
    case GWLP_USERDATA:
      return user_data_.load();
    default:
      return 0;
  }
}

LONG_PTR WindowRecord::SetLongPtr(int index, LONG_PTR value) {
  switch (index) {
    case GWLP_WNDPROC:
      // A window always keeps a procedure; a null one is refused.
      if (value == 0) {
        return 0;
      }
      // The exchange swaps and reads in one atomic step, so two threads subclassing at once each
      // get the procedure they really replaced and can chain to it with CallWindowProc.
      return reinterpret_cast<LONG_PTR>(proc_.exchange(reinterpret_cast<WNDPROC>(value)));
    case GWLP_USERDATA:
      return user_data_.exchange(value);
    default:
      return 0;
  }
}

LRESULT WindowRecord::DefaultProc(UINT message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) {
    DestroyWindow(handle_);
  }
  return 0;
}

BOOL WindowRecord::TranslateKey(const MSG&) { return FALSE; }

void WindowRecord::BeforeDestroyMessages() {}

void WindowRecord::BetweenDestroyMessages() {}

void WindowRecord::OnDestroyed() {}

WindowTable& WindowTable::Get() {
  // Never destroyed: threads still running at exit may look handles up.
  static WindowTable& table = *new WindowTable;
  return table;
}

HWND WindowTable::Add(std::shared_ptr<WindowRecord> record) {
  std::unique_lock lock(mutex_);
  auto hwnd = reinterpret_cast<HWND>(next_handle_);
  // Handles run 0x10000, 0x10002, 0x10004 and so on; the exclusive lock keeps two threads from
  // taking the same one.
  next_handle_ += 2;
  // Handle and owner are plain fields, so they are set before the record enters the map, where
  // other threads can find it.
  record->handle_ = hwnd;
  record->thread_id_ = GetCurrentThreadId();
  windows_.emplace(hwnd, std::move(record));
  return hwnd;
}

std::shared_ptr<WindowRecord> WindowTable::Find(HWND hwnd) const {
  if (hwnd == nullptr) {
    return nullptr;
  }
  std::shared_lock lock(mutex_);
  auto found = windows_.find(hwnd);
  return found == windows_.end() ? nullptr : found->second;
}

std::shared_ptr<WindowRecord> WindowTable::Remove(HWND hwnd) {
  std::unique_lock lock(mutex_);
  auto found = windows_.find(hwnd);
  if (found == windows_.end()) {
    return nullptr;
  }
  // Moved out before the erase, so the record outlives its map entry and is released by the
  // caller, after the lock is gone.
  std::shared_ptr<WindowRecord> record = std::move(found->second);
  windows_.erase(found);
  return record;
}

std::vector<std::shared_ptr<WindowRecord>> WindowTable::RemoveThread(DWORD threadId) {
  std::vector<std::shared_ptr<WindowRecord>> removed;
  std::unique_lock lock(mutex_);
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (it->second->thread_id() == threadId) {
      removed.push_back(std::move(it->second));
      it = windows_.erase(it);
    } else {
      ++it;
    }
  }
  return removed;
}

HWND CreateMessageWindow(WNDPROC proc, void* user) {
  if (proc == nullptr) {
    return nullptr;
  }
  // The owner thread needs a queue before anything is posted or sent to the window.
  MessageQueue::Current();
  auto record = std::make_shared<WindowRecord>(proc);
  // Set before Add, so whoever finds the window already sees its user data.
  record->SetLongPtr(GWLP_USERDATA, reinterpret_cast<LONG_PTR>(user));
  return WindowTable::Get().Add(std::move(record));
}

BOOL DestroyWindow(HWND hwnd) {
  std::shared_ptr<WindowRecord> record = WindowTable::Get().Find(hwnd);
  if (!record || record->thread_id() != GetCurrentThreadId() || record->destroying_) {
    return FALSE;
  }
  // Set before any message goes out: a handler that calls DestroyWindow again gets FALSE instead
  // of recursing.
  record->destroying_ = true;
  record->BeforeDestroyMessages();
  CallWindowProc(record->proc(), hwnd, WM_DESTROY, 0, 0);
  record->BetweenDestroyMessages();
  // The procedure is read anew, so one installed during WM_DESTROY receives this message.
  CallWindowProc(record->proc(), hwnd, WM_NCDESTROY, 0, 0);
  MessageQueue::Current().timers().KillWindowTimers(hwnd);
  // Removed only now, so handlers of both messages can still look the handle up; the local pointer
  // keeps the record alive for OnDestroyed.
  WindowTable::Get().Remove(hwnd);
  record->OnDestroyed();
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return WindowTable::Get().Find(hwnd) ? TRUE : FALSE; }

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  std::shared_ptr<WindowRecord> record = WindowTable::Get().Find(hwnd);
  return record ? record->GetLongPtr(index) : 0;
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  std::shared_ptr<WindowRecord> record = WindowTable::Get().Find(hwnd);
  return record ? record->SetLongPtr(index, value) : 0;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* pid) {
  std::shared_ptr<WindowRecord> record = WindowTable::Get().Find(hwnd);
  if (!record) {
    return 0;
  }
  if (pid != nullptr) {
    *pid = static_cast<DWORD>(getpid());
  }
  return record->thread_id();
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc != nullptr ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<WindowRecord> record = WindowTable::Get().Find(hwnd);
  return record ? record->DefaultProc(message, wParam, lParam) : 0;
}

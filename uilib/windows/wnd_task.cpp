/*
 * Passes heap records through a window's message queue, with their addresses kept in one
 * process-wide set under a mutex. Posting enters an address in the set; taking removes it before
 * the record is touched, so one post is consumed at most once. Ownership moves from the poster's
 * unique_ptr to the queued message and then to the taker.
 */
#include "uilib/windows/wnd_task.h"

#include <mutex>
#include <unordered_set>

#include "platform/win/win.h"

namespace {

struct LiveRecords {
  std::mutex mutex;
  std::unordered_set<const void*> records;
};

LiveRecords& Live() {
  static LiveRecords live;
  return live;
}

void Register(const void* record) {
  std::lock_guard<std::mutex> lock(Live().mutex);
  Live().records.insert(record);
}

// True when the record was live; it is not any more.
bool Unregister(const void* record) {
  std::lock_guard<std::mutex> lock(Live().mutex);
  return Live().records.erase(record) == 1;
}

template <class T>
bool PostRecord(HWND window, UINT msg, std::unique_ptr<T> record) {
  // Registered before the post, because the window's thread may handle the message before
  // PostMessageW returns.
  Register(record.get());
  if (PostMessageW(window, msg, reinterpret_cast<WPARAM>(record.get()), 0)) {
    record.release();
    return true;
  }
  Unregister(record.get());
  return false;
}

}  // namespace

bool PostWindowTask(HWND window, std::function<void()> fn) {
  return PostRecord(window, WM_CXRUNTASK, std::make_unique<std::function<void()>>(std::move(fn)));
}

bool PostWindowPos(HWND window, const CxWindowPosRecord& record) {
  return PostRecord(window, WM_CXSETWINDOWPOS, std::make_unique<CxWindowPosRecord>(record));
}

bool RunWindowTask(WPARAM wParam) {
  auto* raw = reinterpret_cast<std::function<void()>*>(wParam);
  if (raw == nullptr || !Unregister(raw)) return false;
  // Owned before the call, so the function object is freed even when it throws.
  std::unique_ptr<std::function<void()>> task(raw);
  if (*task) (*task)();
  return true;
}

std::unique_ptr<CxWindowPosRecord> TakeWindowPosRecord(WPARAM wParam) {
  auto* raw = reinterpret_cast<CxWindowPosRecord*>(wParam);
  if (raw == nullptr || !Unregister(raw)) return nullptr;
  return std::unique_ptr<CxWindowPosRecord>(raw);
}

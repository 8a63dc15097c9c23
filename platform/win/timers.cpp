/*
 * Runs each timer as a GLib timeout source that only sets a due mark, which TakeDue later turns
 * into a WM_TIMER message. SetTimer and KillTimer reach the calling thread's TimerSet through its
 * MessageQueue, so the map has no lock. A tick that comes while the mark is still set adds
 * nothing, so a slow loop finds one message and not a backlog.
 */
#include "platform/win/timers.h"

#include "platform/win/message_queue.h"
#include "platform/win/win_messages.h"
#include "platform/win/window_table.h"

#include <glib.h>

#include <algorithm>

namespace {

// Destroying detaches the source from its context, so the callback stops; the unref then drops the
// creation reference.
struct SourceDeleter {
  void operator()(GSource* source) const {
    g_source_destroy(source);
    g_source_unref(source);
  }
};

}  // namespace

struct TimerSet::Timer {
  TIMERPROC proc = nullptr;
  bool due = false;
  std::unique_ptr<GSource, SourceDeleter> source;
};

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (hwnd != nullptr) {
    std::shared_ptr<WindowRecord> record = WindowTable::Get().Find(hwnd);
    if (!record || record->thread_id() != GetCurrentThreadId() || record->destroying()) {
      return 0;
    }
  }
  MessageQueue& queue = MessageQueue::Current();
  return queue.timers().Set(queue.context(), hwnd, id, elapse, proc);
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  return MessageQueue::Current().timers().Kill(hwnd, id) ? TRUE : FALSE;
}

TimerSet::TimerSet() = default;

TimerSet::~TimerSet() = default;

int TimerSet::OnTimeout(void* data) {
  // Only marks the timer: WM_TIMER is handed out by the loop after posted messages.
  static_cast<Timer*>(data)->due = true;
  return G_SOURCE_CONTINUE;
}

UINT_PTR TimerSet::Set(GMainContext* context, HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  // An unknown window-less id is replaced by the next free one: in a fresh set, id 0 and id 7 both
  // yield 1.
  if (hwnd == nullptr && (id == 0 || timers_.count(Key{nullptr, id}) == 0)) {
    do {
      id = next_id_++;
    } while (id == 0 || timers_.count(Key{nullptr, id}) != 0);
  }
  elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);

  auto timer = std::make_unique<Timer>();
  timer->proc = proc;
  GSource* source = g_timeout_source_new(elapse);
  g_source_set_can_recurse(source, TRUE);
  // The callback holds a raw Timer pointer; moving the unique_ptr into the map leaves that address
  // unchanged.
  g_source_set_callback(source, &TimerSet::OnTimeout, timer.get(), nullptr);
  g_source_set_name(source, "win-timer");
  g_source_attach(source, context);
  timer->source.reset(source);
  // Overwriting an entry destroys the earlier timer, its source and any pending due mark.
  timers_[Key{hwnd, id}] = std::move(timer);
  // With a window the platform answers non-zero even for id 0.
  return id != 0 ? id : 1;
}

bool TimerSet::Kill(HWND hwnd, UINT_PTR id) { return timers_.erase(Key{hwnd, id}) != 0; }

void TimerSet::KillWindowTimers(HWND hwnd) {
  std::erase_if(timers_, [hwnd](const auto& entry) { return entry.first.first == hwnd; });
}

void TimerSet::KillAll() { timers_.clear(); }

bool TimerSet::TakeDue(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
  for (auto& [key, timer] : timers_) {
    if (!timer->due) {
      continue;
    }
    MSG candidate{key.first,      WM_TIMER, key.second, reinterpret_cast<LPARAM>(timer->proc),
                  GetTickCount(), {}};
    if (!MessageInFilter(candidate, filter, first, last)) {
      continue;
    }
    *msg = candidate;
    if (remove) {
      timer->due = false;
    }
    return true;
  }
  return false;
}

// The proc is compared too, since the id may have been set again with another one after the
// message was taken.
bool TimerSet::IsLive(HWND hwnd, UINT_PTR id, TIMERPROC proc) const {
  auto found = timers_.find(Key{hwnd, id});
  return found != timers_.end() && found->second->proc == proc;
}

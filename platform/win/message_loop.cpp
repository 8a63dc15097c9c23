/*
 * Moves messages between the calling thread's MessageQueue and window procedures. GetMessage and
 * PeekMessage both retrieve through TakeReady, and DispatchMessage finds the target in WindowTable
 * and calls its procedure. SendMessage skips the posted queue: it calls the procedure directly on
 * the owning thread, or pushes a SendRequest to the owner's queue and waits. Window procedures are
 * called only on the thread that owns the window, which is why the record's thread is compared
 * before each call.
 */
#include "platform/win/message_loop.h"

#include "platform/win/dispatch_observer.h"
#include "platform/win/message_queue.h"
#include "platform/win/win_messages.h"
#include "platform/win/window_table.h"

#include <glib.h>

#include <atomic>
#include <memory>

namespace {

// While posted messages keep coming, GLib sources (GTK input, GStreamer bus) still get a
// turn after this many of them.
constexpr int kPostsPerContextTurn = 32;
// Lives across GetMessage calls, since each call returns after one message. It is per thread, as
// each thread counts for its own loop.
thread_local int t_posts_since_turn = 0;
std::atomic<DispatchedMessageObserver> g_dispatched_observer{nullptr};

// The short-circuit order sets the priority: a matching posted message holds back WM_QUIT, and
// both hold back timers. TakeQuit gets no filter, so WM_QUIT comes out even when the caller asked
// for one window only.
bool TakeReady(MessageQueue& queue, MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
  return queue.TakePosted(msg, hwnd, first, last, remove) || queue.TakeQuit(msg, remove) ||
         queue.timers().TakeDue(msg, hwnd, first, last, remove);
}

}  // namespace

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
  MessageQueue& queue = MessageQueue::Current();
  GMainContext* context = queue.context();
  queue.EnterLoop();
  for (;;) {
    // After 32 messages without a pause, one non-blocking turn runs before the next is taken.
    // Timer messages count too, as they also come through TakeReady.
    if (t_posts_since_turn >= kPostsPerContextTurn) {
      t_posts_since_turn = 0;
      g_main_context_iteration(context, FALSE);
    }
    queue.ServeSends();
    if (TakeReady(queue, msg, hwnd, first, last, true)) {
      ++t_posts_since_turn;
      break;
    }
    // An empty queue ends the run of messages: BlockOnce gives the GLib sources their turn, so the
    // count starts again.
    t_posts_since_turn = 0;
    queue.BlockOnce();
  }
  // The break above is the only way out of the loop, which keeps EnterLoop and LeaveLoop paired. A
  // new exit inside the loop must keep that pairing.
  queue.LeaveLoop();
  if (msg->message == WM_QUIT) {
    queue.OnQuitTaken();
    return FALSE;
  }
  return TRUE;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT removeFlags) {
  MessageQueue& queue = MessageQueue::Current();
  const bool remove = (removeFlags & PM_REMOVE) != 0;
  queue.ServeSends();
  bool found = TakeReady(queue, msg, hwnd, first, last, remove);
  if (!found) {
    g_main_context_iteration(queue.context(), FALSE);
    // The context turn may have run sources that posted messages or let sends arrive, so both are
    // looked at once more before answering FALSE.
    queue.ServeSends();
    found = TakeReady(queue, msg, hwnd, first, last, remove);
  }
  // A WM_QUIT seen with PM_NOREMOVE is still pending, so the queue is told only when it was really
  // taken.
  if (found && remove && msg->message == WM_QUIT) {
    queue.OnQuitTaken();
  }
  return found ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr || msg->hwnd == nullptr ||
      (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) {
    return FALSE;
  }
  std::shared_ptr<WindowRecord> record = WindowTable::Get().Find(msg->hwnd);
  if (!record || record->thread_id() != GetCurrentThreadId()) {
    return FALSE;
  }
  return record->TranslateKey(*msg);
}

LRESULT DispatchMessage(const MSG* msg) {
  if (msg == nullptr) {
    return 0;
  }
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    // Only a live timer's own proc is called: lParam of a posted WM_TIMER is not trusted.
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    if (MessageQueue::Current().timers().IsLive(msg->hwnd, msg->wParam, proc)) {
      proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    }
    // A timer that is no longer live ends here too; its message does not fall through to the
    // window procedure.
    return 0;
  }
  if (msg->hwnd == nullptr) {
    return 0;
  }
  // Holding the shared pointer keeps the record alive through the call, even if the procedure
  // destroys its own window.
  std::shared_ptr<WindowRecord> record = WindowTable::Get().Find(msg->hwnd);
  if (!record || record->thread_id() != GetCurrentThreadId()) {
    return 0;
  }
  const LRESULT result =
      CallWindowProc(record->proc(), msg->hwnd, msg->message, msg->wParam, msg->lParam);
  // Loaded once into a local, so another thread clearing the observer cannot make it null between
  // the test and the call. It sees a message after its procedure has returned; timer procs called
  // above do not reach it.
  if (DispatchedMessageObserver observer = g_dispatched_observer.load()) observer(*msg);
  return result;
}

void SetDispatchedMessageObserver(DispatchedMessageObserver observer) {
  g_dispatched_observer.store(observer);
}

namespace {

// A message sent from `sender`'s thread to another's, waiting there for its answer.
std::shared_ptr<SendRequest> NewSendRequest(MessageQueue& sender, HWND hwnd, UINT message,
                                            WPARAM wParam, LPARAM lParam) {
  // Shared, so the request can outlive a sender that stops waiting at its time-out while the
  // target's queue still holds it.
  auto request = std::make_shared<SendRequest>();
  request->hwnd = hwnd;
  request->message = message;
  request->wParam = wParam;
  request->lParam = lParam;
  request->sender = sender.shared_from_this();
  return request;
}

}  // namespace

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<WindowRecord> record = WindowTable::Get().Find(hwnd);
  if (!record) {
    return 0;
  }
  // A request queued to the caller's own thread would have it wait for itself, so the procedure is
  // called directly.
  if (record->thread_id() == GetCurrentThreadId()) {
    return CallWindowProc(record->proc(), hwnd, message, wParam, lParam);
  }
  std::shared_ptr<MessageQueue> target = MessageQueue::ForThread(record->thread_id());
  if (!target) {
    return 0;
  }
  MessageQueue& self = MessageQueue::Current();
  auto request = NewSendRequest(self, hwnd, message, wParam, lParam);
  if (!target->PushSend(request)) {
    return 0;
  }
  self.WaitForReply(*request);
  return request->result;
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT,
                            UINT timeout, DWORD_PTR* result) {
  std::shared_ptr<WindowRecord> record = WindowTable::Get().Find(hwnd);
  if (!record) {
    return 0;
  }
  LRESULT answer = 0;
  if (record->thread_id() == GetCurrentThreadId()) {
    answer = CallWindowProc(record->proc(), hwnd, message, wParam, lParam);
  } else {
    std::shared_ptr<MessageQueue> target = MessageQueue::ForThread(record->thread_id());
    if (!target) {
      return 0;
    }
    MessageQueue& self = MessageQueue::Current();
    auto request = NewSendRequest(self, hwnd, message, wParam, lParam);
    // The deadline is one fixed point in time, so sends served during the wait do not restart the
    // time-out.
    if (!target->PushSend(request) ||
        !self.WaitForReplyUntil(
            *request, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout))) {
      return 0;
    }
    answer = request->result;
  }
  // Written only when the message was handled; after a failure the caller's variable keeps its old
  // value.
  if (result != nullptr) {
    *result = static_cast<DWORD_PTR>(answer);
  }
  // Tells a handled message whose answer was 0 apart from a failure; the answer itself travels
  // through the result pointer.
  return 1;
}

#pragma once

// Per-thread message queues: posted messages, cross-thread sends waiting to be served, the
// quit flag and the thread's timers. A queue is created the first time its thread uses a
// message function and closed when the thread exits.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/win/timers.h"
#include "platform/win/win_types.h"

typedef struct _GMainContext GMainContext;
typedef struct _GSource GSource;

// Any thread: a number for the calling thread, fixed for its life and never reused.
DWORD GetCurrentThreadId();

// Any thread: milliseconds since an arbitrary start, wrapping at 2^32 like the platform's.
DWORD GetTickCount();

// Any thread: appends a thread message (hwnd null) to the queue of thread `threadId`.
// FALSE when that thread has no queue (never used one, or has exited).
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

// Any thread: appends a message for `hwnd` to the queue of the window's thread; a null hwnd
// posts a thread message to the calling thread. FALSE when hwnd is not a window.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Calling thread: GetMessage answers WM_QUIT (wParam = exitCode) once no posted message is left.
void PostQuitMessage(int exitCode);

// Whether msg passes a GetMessage/PeekMessage filter: hwnd null = any message, (HWND)-1 =
// thread messages only, else that window's; first = last = 0 = every number.
bool MessageInFilter(const MSG& msg, HWND filter, UINT first, UINT last);

class MessageQueue;

// One SendMessage from another thread, waiting in the target queue. The sender owns it
// jointly with the queue; result and done are guarded by the sender queue's lock.
struct SendRequest {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::shared_ptr<MessageQueue> sender;
  LRESULT result = 0;
  bool done = false;
};

class MessageQueue : public std::enable_shared_from_this<MessageQueue> {
 public:
  explicit MessageQueue(DWORD threadId);
  ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Calling thread: its queue, created and registered on first use.
  static MessageQueue& Current();
  // Any thread: the queue of `threadId`, or null when that thread has none.
  static std::shared_ptr<MessageQueue> ForThread(DWORD threadId);
  // Any thread: Post() on the queue of `threadId`; false when it has none or it is closed.
  static bool PostTo(DWORD threadId, const MSG& msg);

  DWORD thread_id() const { return thread_id_; }

  // Any thread. False once the queue is closed (its thread has exited).
  bool Post(const MSG& msg);
  // Any thread: hands a send to this queue's thread. False, leaving the request untouched,
  // when this thread's loop has ended or the queue is closed.
  bool PushSend(const std::shared_ptr<SendRequest>& request);
  // Any thread: finishes a send and wakes its sender.
  static void Complete(SendRequest& request, LRESULT result);

  // Owner thread only from here on.

  // The GLib context this thread's loop turns: the default context on the process's main
  // thread, otherwise the thread-default context (one is made and pushed when absent).
  GMainContext* context();
  // Runs every waiting cross-thread send; true when at least one ran.
  bool ServeSends();
  // First posted message matching the filter (see PeekMessage); messages for windows that
  // no longer exist are dropped on the way.
  bool TakePosted(MSG* msg, HWND filter, UINT first, UINT last, bool remove);
  // WM_QUIT, when PostQuitMessage was called and not yet answered.
  bool TakeQuit(MSG* msg, bool remove);
  void SetQuit(int exitCode);
  // Blocks in one iteration of the context unless a post or send arrived since the last
  // TakePosted; the first post after this wakes it.
  void BlockOnce();
  // Waits for `request` to finish, serving sends that arrive for this thread meanwhile.
  void WaitForReply(const SendRequest& request);
  // The same with a deadline; false when it passed first (the request may still be served
  // later: the sender's share keeps it alive).
  bool WaitForReplyUntil(const SendRequest& request,
                         std::chrono::steady_clock::time_point deadline);
  // Loop bookkeeping: the thread's loop has ended once WM_QUIT was taken while no
  // GetMessage runs on it; a later GetMessage opens it again.
  void EnterLoop();
  void LeaveLoop();
  void OnQuitTaken();
  TimerSet& timers() { return timers_; }

 private:
  struct ContextDeleter {
    void operator()(GMainContext* context) const;
  };
  struct SourceDeleter {
    void operator()(GSource* source) const;
  };
  static int SendsSourcePrepare(GSource* source, int* timeout);
  static int SendsSourceCheck(GSource* source);
  static int SendsSourceDispatch(GSource* source, int (*callback)(void*), void* data);

  void Wake();
  // Fails every waiting send; with close, the queue also refuses posts from now on.
  void End(bool close);
  void Close();

  const DWORD thread_id_;
  std::unique_ptr<GMainContext, ContextDeleter> context_;
  std::atomic<GMainContext*> wake_context_{nullptr};
  std::unique_ptr<GSource, SourceDeleter> sends_source_;
  bool pushed_thread_default_ = false;

  std::mutex mutex_;
  std::condition_variable send_signal_;             // replies and incoming sends
  std::deque<MSG> incoming_;                        // guarded by mutex_
  std::deque<std::shared_ptr<SendRequest>> sends_;  // guarded by mutex_
  std::atomic<int> pending_sends_{0};
  bool sleeping_ = false;  // guarded by mutex_
  bool ended_ = false;     // guarded by mutex_
  bool closed_ = false;    // guarded by mutex_

  std::deque<MSG> inbox_;  // owner thread: taken from incoming_, not yet removed
  bool quit_ = false;
  int quit_code_ = 0;
  int loop_depth_ = 0;
  TimerSet timers_;

  friend class MessageQueueOwner;
};

inline BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessage(hwnd, message, wParam, lParam);
}

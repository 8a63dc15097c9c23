/*
 * Gives each thread that uses message functions its own queue, entered in a registry that other
 * threads search by thread number. Posts land in incoming_ under the queue's mutex; the owner
 * moves them in bulk to inbox_, which it reads without a lock. Sends wait in sends_ and run on the
 * owner, either from ServeSends directly or from a GLib source while the context turns; Complete
 * then stores the result under the sender queue's mutex and wakes the sender. A thread waiting for
 * a reply keeps serving its own sends, so two threads sending to each other do not deadlock.
 */
#include "platform/win/message_queue.h"

#include "platform/win/win_messages.h"
#include "platform/win/window_table.h"

#include <glib.h>
#include <sys/types.h>
#include <unistd.h>

#include <shared_mutex>
#include <unordered_map>
#include <utility>

namespace {

// All live queues by thread. Never destroyed: threads still running at exit may post.
struct QueueRegistry {
  static QueueRegistry& Get() {
    static QueueRegistry& registry = *new QueueRegistry;
    return registry;
  }
  // Shared for lookups and posts, exclusive for adding or removing a queue.
  std::shared_mutex mutex;
  std::unordered_map<DWORD, std::shared_ptr<MessageQueue>> queues;
};

std::atomic<DWORD> g_next_thread_id{1};

// GLib allocates the whole struct and hands its callbacks a GSource*, so base must stay the first
// member for the casts back to hold.
struct SendsSource {
  GSource base;
  MessageQueue* queue;
};

}  // namespace

// Owns the calling thread's queue for the thread's life; closing it at thread exit fails
// the sends still waiting and retires the thread's windows and timers.
class MessageQueueOwner {
 public:
  MessageQueueOwner() : queue_(std::make_shared<MessageQueue>(GetCurrentThreadId())) {
    QueueRegistry& registry = QueueRegistry::Get();
    std::unique_lock lock(registry.mutex);
    registry.queues[queue_->thread_id()] = queue_;
  }
  ~MessageQueueOwner() { queue_->Close(); }
  MessageQueueOwner(const MessageQueueOwner&) = delete;
  MessageQueueOwner& operator=(const MessageQueueOwner&) = delete;

  MessageQueue& queue() { return *queue_; }

 private:
  std::shared_ptr<MessageQueue> queue_;
};

DWORD GetCurrentThreadId() {
  thread_local const DWORD id = g_next_thread_id.fetch_add(1);
  return id;
}

// GLib counts microseconds; the cast keeps the low 32 bits, so 4294967296 ms reads as 0 again.
DWORD GetTickCount() { return static_cast<DWORD>(g_get_monotonic_time() / 1000); }

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{nullptr, message, wParam, lParam, GetTickCount(), {}};
  return MessageQueue::PostTo(threadId, msg) ? TRUE : FALSE;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{hwnd, message, wParam, lParam, GetTickCount(), {}};
  // Goes through Current(), which creates the caller's queue if needed; PostThreadMessage with the
  // caller's own number would fail in that case.
  if (hwnd == nullptr) {
    return MessageQueue::Current().Post(msg) ? TRUE : FALSE;
  }
  std::shared_ptr<WindowRecord> record = WindowTable::Get().Find(hwnd);
  if (!record) {
    return FALSE;
  }
  return MessageQueue::PostTo(record->thread_id(), msg) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) { MessageQueue::Current().SetQuit(exitCode); }

bool MessageInFilter(const MSG& msg, HWND filter, UINT first, UINT last) {
  if (filter == reinterpret_cast<HWND>(-1)) {
    if (msg.hwnd != nullptr) {
      return false;
    }
  } else if (filter != nullptr && msg.hwnd != filter) {
    return false;
  }
  // Only the pair 0, 0 lifts the range. Otherwise both ends are included: 10 to 20 accepts 20 and
  // rejects 21, and a last below first matches nothing.
  if (first == 0 && last == 0) {
    return true;
  }
  return msg.message >= first && msg.message <= last;
}

void MessageQueue::ContextDeleter::operator()(GMainContext* context) const {
  g_main_context_unref(context);
}

// Destroying detaches the source from its context, which holds a reference of its own; unref alone
// would leave it attached, with callbacks reaching a queue that may be gone.
void MessageQueue::SourceDeleter::operator()(GSource* source) const {
  g_source_destroy(source);
  g_source_unref(source);
}

MessageQueue::MessageQueue(DWORD threadId) : thread_id_(threadId) {}

MessageQueue::~MessageQueue() = default;

MessageQueue& MessageQueue::Current() {
  thread_local MessageQueueOwner owner;
  return owner.queue();
}

// The returned share may outlive the thread; once closed, the queue still exists but refuses posts
// and sends.
std::shared_ptr<MessageQueue> MessageQueue::ForThread(DWORD threadId) {
  QueueRegistry& registry = QueueRegistry::Get();
  std::shared_lock lock(registry.mutex);
  auto found = registry.queues.find(threadId);
  return found == registry.queues.end() ? nullptr : found->second;
}

bool MessageQueue::PostTo(DWORD threadId, const MSG& msg) {
  // The registry lock keeps the queue alive without touching its reference count, which
  // several posting threads would otherwise fight over.
  QueueRegistry& registry = QueueRegistry::Get();
  std::shared_lock lock(registry.mutex);
  auto found = registry.queues.find(threadId);
  return found != registry.queues.end() && found->second->Post(msg);
}

bool MessageQueue::Post(const MSG& msg) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (closed_) {
      return false;
    }
    // Adding the message and reading sleeping_ under one lock pairs with BlockOnce: either it sees
    // the message and does not block, or this post sees the flag and wakes it.
    incoming_.push_back(msg);
    wake = sleeping_;
    sleeping_ = false;
  }
  // Only the first post after the owner went to sleep wakes it: one wake-up per burst.
  if (wake) {
    Wake();
  }
  return true;
}

bool MessageQueue::PushSend(const std::shared_ptr<SendRequest>& request) {
  {
    std::lock_guard lock(mutex_);
    // A loop that has ended refuses sends, which nobody might serve, but still accepts posts; a
    // closed queue refuses both.
    if (ended_ || closed_) {
      return false;
    }
    sends_.push_back(request);
    pending_sends_.fetch_add(1);
  }
  // The owner may be waiting in the GLib poll or for a reply of its own.
  send_signal_.notify_all();
  Wake();
  return true;
}

// The caller must hold a share of the request: it keeps the sender's queue alive through the
// notify, even if the sender has already seen done and gone on. Do not call this with a queue's
// mutex held, since it locks the sender's.
void MessageQueue::Complete(SendRequest& request, LRESULT result) {
  MessageQueue& sender = *request.sender;
  {
    std::lock_guard lock(sender.mutex_);
    request.result = result;
    request.done = true;
  }
  sender.send_signal_.notify_all();
}

GMainContext* MessageQueue::context() {
  if (context_) {
    return context_.get();
  }
  GMainContext* context = nullptr;
  // On Linux the process's first thread has a thread id equal to the process id.
  if (gettid() == getpid()) {
    context = g_main_context_ref(g_main_context_default());
  } else if (GMainContext* own = g_main_context_get_thread_default()) {
    context = g_main_context_ref(own);
  } else {
    // Sources the thread creates from now on (GIO, GStreamer) belong to its loop too.
    context = g_main_context_new();
    g_main_context_push_thread_default(context);
    pushed_thread_default_ = true;
  }
  context_.reset(context);

  static GSourceFuncs funcs{
      &SendsSourcePrepare, &SendsSourceCheck, &SendsSourceDispatch, nullptr, nullptr, nullptr};
  GSource* source = g_source_new(&funcs, sizeof(SendsSource));
  reinterpret_cast<SendsSource*>(source)->queue = this;
  // A window procedure run from this source may turn the context again; without recursion GLib
  // would hold the source back and new sends would wait for the outer one to finish.
  g_source_set_can_recurse(source, TRUE);
  g_source_set_name(source, "win-sends");
  g_source_attach(source, context);
  sends_source_.reset(source);

  // Published under the mutex so that a sender queuing after BlockOnce's check is sure to see the
  // context. A send queued earlier finds no context to wake, but BlockOnce finds the send.
  std::lock_guard lock(mutex_);
  wake_context_.store(context);
  return context;
}

int MessageQueue::SendsSourcePrepare(GSource* source, int* timeout) {
  *timeout = -1;
  // A nonzero count makes the source ready without polling; the atomic spares taking the mutex on
  // each turn of the loop.
  return reinterpret_cast<SendsSource*>(source)->queue->pending_sends_.load() > 0;
}

int MessageQueue::SendsSourceCheck(GSource* source) {
  return reinterpret_cast<SendsSource*>(source)->queue->pending_sends_.load() > 0;
}

int MessageQueue::SendsSourceDispatch(GSource* source, int (*)(void*), void*) {
  reinterpret_cast<SendsSource*>(source)->queue->ServeSends();
  // Returning anything else would remove the source after the first batch.
  return G_SOURCE_CONTINUE;
}

void MessageQueue::Wake() {
  if (GMainContext* context = wake_context_.load()) {
    g_main_context_wakeup(context);
  }
}

bool MessageQueue::ServeSends() {
  bool served = false;
  for (;;) {
    std::shared_ptr<SendRequest> request;
    {
      std::lock_guard lock(mutex_);
      if (sends_.empty()) {
        break;
      }
      // Taken off the queue before it runs, so a nested ServeSends inside the window procedure
      // cannot run it twice. The lock is released first because that procedure may post or send
      // itself.
      request = std::move(sends_.front());
      sends_.pop_front();
      pending_sends_.fetch_sub(1);
    }
    served = true;
    LRESULT result = 0;
    std::shared_ptr<WindowRecord> record = WindowTable::Get().Find(request->hwnd);
    // The window is looked up only now, as it may have been destroyed while the send waited; the
    // sender then gets 0.
    if (record && record->thread_id() == thread_id_) {
      result = CallWindowProc(record->proc(), request->hwnd, request->message, request->wParam,
                              request->lParam);
    }
    Complete(*request, result);
  }
  return served;
}

// Searches inbox_ first, then takes in incoming_ and searches just the new part, so older messages
// win. Without remove, the message stays and the next matching call returns it again.
bool MessageQueue::TakePosted(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
  auto scan = [&](std::size_t from) {
    for (auto it = inbox_.begin() + static_cast<std::ptrdiff_t>(from); it != inbox_.end();) {
      if (it->hwnd != nullptr && !IsWindow(it->hwnd)) {
        it = inbox_.erase(it);
        continue;
      }
      if (MessageInFilter(*it, filter, first, last)) {
        *msg = *it;
        if (remove) {
          inbox_.erase(it);
        }
        return true;
      }
      ++it;
    }
    return false;
  };
  if (scan(0)) {
    return true;
  }
  // Everything before this index has failed the filter and new messages go to the end: with 3 left
  // over and 2 arriving, the second scan starts at index 3.
  const std::size_t scanned = inbox_.size();
  {
    std::lock_guard lock(mutex_);
    // The owner is awake, so posts from here on need no wake-up until BlockOnce sets the flag
    // again.
    sleeping_ = false;
    if (incoming_.empty()) {
      return false;
    }
    // Take the whole burst in one go; the owner works through it without the lock.
    if (inbox_.empty()) {
      inbox_.swap(incoming_);
    } else {
      inbox_.insert(inbox_.end(), incoming_.begin(), incoming_.end());
      incoming_.clear();
    }
  }
  return scan(scanned);
}

// WM_QUIT is built from a flag and never queued, which lets the caller put posted messages ahead
// of it. A second SetQuit before it is taken just replaces the code.
bool MessageQueue::TakeQuit(MSG* msg, bool remove) {
  if (!quit_) {
    return false;
  }
  *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quit_code_), 0, GetTickCount(), {}};
  if (remove) {
    quit_ = false;
  }
  return true;
}

void MessageQueue::SetQuit(int exitCode) {
  quit_ = true;
  quit_code_ = exitCode;
}

void MessageQueue::BlockOnce() {
  // Fetched before locking, because context() takes the same non-recursive mutex on first use.
  GMainContext* loop_context = context();
  {
    std::lock_guard lock(mutex_);
    if (!incoming_.empty() || !sends_.empty()) {
      return;
    }
    sleeping_ = true;
  }
  // A wake-up arriving between the unlock and the poll is remembered by GLib, so it is not lost.
  // Other sources can end the iteration too; the caller must look again for a message.
  g_main_context_iteration(loop_context, TRUE);
}

void MessageQueue::WaitForReply(const SendRequest& request) {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // done is guarded by the sender's mutex, so this works only on the queue named as the
      // request's sender.
      send_signal_.wait(lock, [&] { return request.done || !sends_.empty(); });
      if (request.done) {
        return;
      }
    }
    ServeSends();
  }
}

bool MessageQueue::WaitForReplyUntil(const SendRequest& request,
                                     std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      const bool woke =
          send_signal_.wait_until(lock, deadline, [&] { return request.done || !sends_.empty(); });
      // Checked before the timeout, so a reply that arrives just at the deadline counts. The
      // deadline limits the waiting, not the window procedures that ServeSends runs.
      if (request.done) {
        return true;
      }
      if (!woke) {
        return false;
      }
    }
    ServeSends();
  }
}

void MessageQueue::EnterLoop() {
  ++loop_depth_;
  std::lock_guard lock(mutex_);
  ended_ = false;
}

void MessageQueue::LeaveLoop() { --loop_depth_; }

void MessageQueue::OnQuitTaken() {
  // Inside a running GetMessage the depth is above 0 and sends stay accepted.
  if (loop_depth_ == 0) {
    End(false);
  }
}

void MessageQueue::End(bool close) {
  std::deque<std::shared_ptr<SendRequest>> failed;
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    closed_ = closed_ || close;
    // Swapped out and completed after the unlock: Complete locks the sender's queue, and two
    // threads ending with sends to each other would otherwise deadlock.
    failed.swap(sends_);
    pending_sends_.store(0);
  }
  for (const std::shared_ptr<SendRequest>& request : failed) {
    Complete(*request, 0);
  }
}

// Leaves the registry first, so no later lookup finds the queue, then fails waiting senders before
// the windows go. The exclusive lock also waits out any PostTo still in progress.
void MessageQueue::Close() {
  {
    QueueRegistry& registry = QueueRegistry::Get();
    std::unique_lock lock(registry.mutex);
    registry.queues.erase(thread_id_);
  }
  End(true);
  timers_.KillAll();
  for (const std::shared_ptr<WindowRecord>& record : WindowTable::Get().RemoveThread(thread_id_)) {
    record->OnDestroyed();
  }
  sends_source_.reset();
  // GLib pops only the context on top of the thread's stack, so it is left alone if something else
  // was pushed over it.
  if (pushed_thread_default_ && g_main_context_get_thread_default() == context_.get()) {
    g_main_context_pop_thread_default(context_.get());
  }
  inbox_.clear();
}

#pragma once

// WebRTC-shaped threads with message queues. A Thread either runs a thread of its own
// (Start/Stop) or wraps an existing thread whose GLib main context it dispatches on
// (WrapCurrent: the UI thread, whose message loop turns that context).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GSource GSource;

namespace rtc {

class MessageData {
 public:
  virtual ~MessageData() = default;
};

class MessageHandler;

struct Message {
  MessageHandler* phandler = nullptr;
  uint32_t message_id = 0;
  std::unique_ptr<MessageData> pdata;
};

// Receives posted messages on the thread they were posted to. Its destruction removes its
// messages still waiting on every thread, so none reaches a destroyed handler.
class MessageHandler {
 public:
  virtual ~MessageHandler();
  virtual void OnMessage(Message* msg) = 0;
};

class Thread {
 public:
  static constexpr int kForever = -1;

  // A thread of its own, not started.
  Thread();
  // Stops a thread of its own (quit and join); a wrapped thread just stops dispatching.
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // The calling thread, wrapped: posts run inside its GLib context (the thread-default one,
  // else the global default), so its message loop runs them. Becomes Current() until it is
  // destroyed.
  static std::unique_ptr<Thread> WrapCurrent();
  // The Thread object running or wrapping the calling thread, or null.
  static Thread* Current();

  // Any thread. Starts a thread of its own running Run(); false when already started, when
  // this is a wrapped thread, or when the platform refuses.
  bool Start();
  // Any thread but this one. Quits and joins; pending messages are dropped.
  void Stop();
  // Any thread. ProcessMessages returns at its next pass.
  void Quit();
  bool IsQuitting() const;
  bool IsCurrent() const;
  // Whether the own thread was started and has not been joined.
  bool IsRunning() const;

  // The thread body: processes messages until Quit.
  virtual void Run();
  // This thread: dispatches messages for cms milliseconds (kForever: until Quit). False
  // when quitting.
  bool ProcessMessages(int cms);

  // Any thread. The handler is not owned; data is owned by the message.
  void Post(MessageHandler* handler, uint32_t id = 0, MessageData* data = nullptr);
  void PostDelayed(int delay_ms, MessageHandler* handler, uint32_t id = 0,
                   MessageData* data = nullptr);
  // Any thread. Runs task on this thread, in posting order with messages.
  void PostTask(std::function<void()> task);
  // Any thread. Drops the waiting messages of handler (all when null).
  void Clear(MessageHandler* handler);

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    Clock::time_point due;
    uint64_t sequence;
    Message message;
    std::function<void()> task;
  };
  struct SourceDeleter {
    void operator()(GSource* source) const;
  };
  struct ContextDeleter {
    void operator()(GMainContext* context) const;
  };

  void Enqueue(Entry entry);
  // Takes the first due entry; otherwise sets *wait to the time until the next one.
  bool TakeDue(Entry* entry, Clock::duration* wait);
  void Dispatch(Entry& entry);
  void Wake();
  void DispatchDue();
  static int SourcePrepare(GSource* source, int* timeout);
  static int SourceCheck(GSource* source);
  static int SourceDispatch(GSource* source, int (*callback)(void*), void* data);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Entry> queue_;  // guarded by mutex_, ordered by (due, sequence)
  uint64_t next_sequence_ = 0;
  bool quitting_ = false;
  std::thread thread_;
  std::thread::id thread_id_;
  bool wrapped_ = false;
  std::unique_ptr<GMainContext, ContextDeleter> context_;
  std::unique_ptr<GSource, SourceDeleter> source_;
};

}  // namespace rtc

#pragma once

// A thread on which a share's GStreamer calls that may wait for a streaming thread run: pad
// links, state changes, events and encoder settings (an encoder busy with a large key frame
// holds its locks for hundreds of milliseconds on a loaded machine). The signalling thread is
// the UI thread, which must never wait so; it posts the work here, in order, and hears of the
// results through tasks posted back.

#include <functional>
#include <memory>

#include "webrtc/base/thread.h"

namespace webrtc {

class MediaWorker {
 public:
  // Starts the thread.
  MediaWorker();
  // Runs what is still queued (a closed connection's teardown), then joins. Not on the worker.
  ~MediaWorker();
  MediaWorker(const MediaWorker&) = delete;
  MediaWorker& operator=(const MediaWorker&) = delete;

  // Any thread. Runs task on the worker after everything posted before it.
  void Post(std::function<void()> task);
  bool IsCurrent() const { return thread_.IsCurrent(); }

 private:
  rtc::Thread thread_;
};

// The process's two workers, shared by the factory and its connections: webrtcbin's operations
// (offers, descriptions, candidates, the pipeline's stop) on one, the send chains' (links,
// encoder settings, unlinks) on the other, so that a chain waiting for its encoder never holds
// up a candidate and with it the connection.
struct MediaWorkers {
  std::shared_ptr<MediaWorker> webrtcbin;
  std::shared_ptr<MediaWorker> send_chain;
};

}  // namespace webrtc

#pragma once

#include <thread>

#include "webrtc/gst_handles.h"

namespace webrtc {

// Makes, off the calling thread, what the first share would otherwise make on its own path: the
// DTLS certificate that GStreamer's dtls elements generate once per process (100-500 ms of key
// generation), the plugins webrtcbin loads, what its first offer sets up, and the encoder's
// library (one small frame encoded). A share started meanwhile simply waits for the certificate
// instead of generating a second one. It also holds one SRTP session while it lives: the crypto
// library behind SRTP starts with the first session of the process and stops with the last, so
// every share's first packet would otherwise start it again.
class MediaWarmup {
 public:
  // Any thread, after gst_init. Starts the work on a thread of its own.
  MediaWarmup();
  // Joins that thread, so no element work outlives the owner, and ends the held session.
  ~MediaWarmup();

  MediaWarmup(const MediaWarmup&) = delete;
  MediaWarmup& operator=(const MediaWarmup&) = delete;

 private:
  GstElementPtr srtp_session_;  // made by the worker thread
  std::jthread worker_;
};

}  // namespace webrtc

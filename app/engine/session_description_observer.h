#pragma once

#include <functional>

#include "webrtc/base/ref_count.h"
#include "webrtc/peer_connection_interface.h"

// Logs the outcome of setting a local or remote description; every set gets a new one.
class DummySetSessionDescriptionObserver : public webrtc::SetSessionDescriptionObserver {
 public:
  // Any thread. The caller holds the first reference. on_failure, when given, runs after a
  // failure is logged.
  static rtc::scoped_refptr<DummySetSessionDescriptionObserver> Create(
      std::function<void()> on_failure = nullptr);

  // Signalling thread.
  void OnSuccess() override;
  void OnFailure(webrtc::RTCError error) override;

 protected:
  explicit DummySetSessionDescriptionObserver(std::function<void()> on_failure)
      : on_failure_(std::move(on_failure)) {}

 private:
  std::function<void()> on_failure_;
};

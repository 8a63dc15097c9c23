#pragma once

#include "webrtc/base/ref_count.h"
#include "webrtc/peer_connection_interface.h"

// Logs the outcome of setting a local or remote description; every set gets a new one.
class DummySetSessionDescriptionObserver : public webrtc::SetSessionDescriptionObserver {
 public:
  // Any thread. The caller holds the first reference.
  static rtc::scoped_refptr<DummySetSessionDescriptionObserver> Create();

  // Signalling thread.
  void OnSuccess() override;
  void OnFailure(webrtc::RTCError error) override;
};

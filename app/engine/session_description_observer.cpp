#include "app/engine/session_description_observer.h"

#include "webrtc/base/logging.h"

rtc::scoped_refptr<DummySetSessionDescriptionObserver>
DummySetSessionDescriptionObserver::Create() {
  return new rtc::RefCountedObject<DummySetSessionDescriptionObserver>();
}

void DummySetSessionDescriptionObserver::OnSuccess() {
  RTC_LOG(LS_INFO) << "DummySetSessionDescriptionObserver::OnSuccess";
}

void DummySetSessionDescriptionObserver::OnFailure(webrtc::RTCError error) {
  RTC_LOG(LS_INFO) << "DummySetSessionDescriptionObserver::OnFailure " << ToString(error.type())
                   << ": " << error.message();
}

/*
 * Receives the result of setting a session description, logs it, and passes a failure on to an
 * optional callback.
 */
#include "app/engine/session_description_observer.h"

#include "webrtc/base/logging.h"

rtc::scoped_refptr<DummySetSessionDescriptionObserver> DummySetSessionDescriptionObserver::Create(
    std::function<void()> on_failure) {
  // RefCountedObject supplies the reference counting that the observer interface leaves abstract;
  // the returned scoped_refptr takes the first reference.
  return new rtc::RefCountedObject<DummySetSessionDescriptionObserver>(std::move(on_failure));
}

void DummySetSessionDescriptionObserver::OnSuccess() {
  RTC_LOG(LS_INFO) << "DummySetSessionDescriptionObserver::OnSuccess";
}

void DummySetSessionDescriptionObserver::OnFailure(webrtc::RTCError error) {
  RTC_LOG(LS_INFO) << "DummySetSessionDescriptionObserver::OnFailure " << ToString(error.type())
                   << ": " << error.message();
  // Calling an empty std::function would throw, so the default of no callback has to be tested
  // for.
  if (on_failure_) on_failure_();
}

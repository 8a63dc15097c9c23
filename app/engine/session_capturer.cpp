/*
 * Wraps a screen capturer and forwards each capturer call to it, so the video source sees one
 * ordinary capturer. Sinks are registered with the inner capturer, whose frames therefore reach
 * them without passing through this object. The base class keeps its own copy of the formats,
 * which the constructor, Start and Stop bring into line with the inner one.
 */
#include "app/engine/session_capturer.h"

SessionCapturer::SessionCapturer(std::unique_ptr<cricket::VideoCapturer> capturer)
    : inner_(std::move(capturer)) {
  // Dereferences the inner capturer at once, which is why null is not allowed. Without this copy
  // the base class would report no supported formats.
  SetSupportedFormats(*inner_->GetSupportedFormats());
}

SessionCapturer::~SessionCapturer() = default;

bool SessionCapturer::GetBestCaptureFormat(const cricket::VideoFormat& desired,
                                           cricket::VideoFormat* best_format) {
  return inner_->GetBestCaptureFormat(desired, best_format);
}

cricket::CaptureState SessionCapturer::Start(const cricket::VideoFormat& capture_format) {
  cricket::CaptureState state = inner_->Start(capture_format);
  // Takes the format the inner capturer reports after starting, which need not equal the requested
  // one. It is copied whatever state Start returned.
  SetCaptureFormat(inner_->GetCaptureFormat());
  return state;
}

void SessionCapturer::Stop() {
  inner_->Stop();
  // Null clears the base class's current format, so a stopped wrapper no longer reports one.
  SetCaptureFormat(nullptr);
}

bool SessionCapturer::IsRunning() { return inner_->IsRunning(); }

bool SessionCapturer::GetApplyRotation() { return inner_->GetApplyRotation(); }

bool SessionCapturer::IsScreencast() const { return inner_->IsScreencast(); }

void SessionCapturer::OnSinkWantsChanged(const rtc::VideoSinkWants& wants) {
  inner_->OnSinkWantsChanged(wants);
}

bool SessionCapturer::GetPreferredFourccs(std::vector<uint32_t>* fourccs) {
  return inner_->GetPreferredFourccs(fourccs);
}

bool SessionCapturer::GetOutputSize(int* width, int* height) const {
  return inner_->GetOutputSize(width, height);
}

void SessionCapturer::AddOrUpdateSink(rtc::VideoSinkInterface<webrtc::VideoFrame>* sink,
                                      const rtc::VideoSinkWants& wants) {
  inner_->AddOrUpdateSink(sink, wants);
}

void SessionCapturer::RemoveSink(rtc::VideoSinkInterface<webrtc::VideoFrame>* sink) {
  inner_->RemoveSink(sink);
}

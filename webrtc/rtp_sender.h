#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "webrtc/rtp_sender_interface.h"

namespace webrtc {

// The sender of the connection's video track: one encoding, limits kept here and read by the
// connection's rate control.
class RtpSender : public RtpSenderInterface {
 public:
  static rtc::scoped_refptr<RtpSender> Create(rtc::scoped_refptr<MediaStreamTrackInterface> track,
                                              std::vector<std::string> stream_ids,
                                              std::function<void()> on_changed);

  rtc::scoped_refptr<MediaStreamTrackInterface> track() const override { return track_; }
  std::vector<std::string> stream_ids() const override { return stream_ids_; }
  std::string id() const override { return track_ ? track_->id() : ""; }
  RtpParameters GetParameters() const override;
  RTCError SetParameters(const RtpParameters& parameters) override;

  // The connection is gone: later changes are kept but reach nobody. Any thread.
  void Detach();

 protected:
  RtpSender(rtc::scoped_refptr<MediaStreamTrackInterface> track,
            std::vector<std::string> stream_ids, std::function<void()> on_changed);
  ~RtpSender() override = default;

 private:
  const rtc::scoped_refptr<MediaStreamTrackInterface> track_;
  const std::vector<std::string> stream_ids_;
  mutable std::mutex mutex_;
  RtpParameters parameters_;
  std::function<void()> on_changed_;
};

}  // namespace webrtc

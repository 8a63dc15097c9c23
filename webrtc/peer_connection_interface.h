#pragma once

// The peer connection as the session controller uses it, its observers and its settings.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "webrtc/base/ref_count.h"
#include "webrtc/media_stream_interface.h"
#include "webrtc/rtc_error.h"
#include "webrtc/rtp_parameters.h"
#include "webrtc/rtp_sender_interface.h"
#include "webrtc/session_description.h"

namespace webrtc {

enum class SdpSemantics { kPlanB, kUnifiedPlan };

// Observer of CreateOffer; called on the signalling thread. OnSuccess takes ownership.
class CreateSessionDescriptionObserver : public rtc::RefCountInterface {
 public:
  virtual void OnSuccess(SessionDescriptionInterface* desc) = 0;
  virtual void OnFailure(RTCError error) = 0;
};

// Observer of SetLocalDescription/SetRemoteDescription; called on the signalling thread.
class SetSessionDescriptionObserver : public rtc::RefCountInterface {
 public:
  virtual void OnSuccess() = 0;
  virtual void OnFailure(RTCError error) = 0;
};

class PeerConnectionInterface : public rtc::RefCountInterface {
 public:
  enum SignalingState {
    kStable,
    kHaveLocalOffer,
    kHaveLocalPrAnswer,
    kHaveRemoteOffer,
    kHaveRemotePrAnswer,
    kClosed,
  };
  enum IceGatheringState { kIceGatheringNew, kIceGatheringGathering, kIceGatheringComplete };
  enum IceConnectionState {
    kIceConnectionNew,
    kIceConnectionChecking,
    kIceConnectionConnected,
    kIceConnectionCompleted,
    kIceConnectionFailed,
    kIceConnectionDisconnected,
    kIceConnectionClosed,
    kIceConnectionMax,
  };
  enum BundlePolicy { kBundlePolicyBalanced, kBundlePolicyMaxBundle, kBundlePolicyMaxCompat };

  struct IceServer {
    std::vector<std::string> urls;
  };

  struct RTCConfiguration {
    SdpSemantics sdp_semantics = SdpSemantics::kUnifiedPlan;
    // DTLS-SRTP is the only protection offered; false is refused.
    std::optional<bool> enable_dtls_srtp;
    std::vector<IceServer> servers;
    BundlePolicy bundle_policy = kBundlePolicyMaxBundle;
  };

  struct RTCOfferAnswerOptions {
    int offer_to_receive_video = -1;
    int offer_to_receive_audio = -1;
    bool voice_activity_detection = true;
    bool ice_restart = false;
    bool use_rtp_mux = true;
  };

  // Signalling thread (or any thread: the work is carried there). The observer is called
  // there with the offer.
  virtual void CreateOffer(CreateSessionDescriptionObserver* observer,
                           const RTCOfferAnswerOptions& options) = 0;
  // Any thread. Takes ownership of desc; the observer is called on the signalling thread.
  virtual void SetLocalDescription(SetSessionDescriptionObserver* observer,
                                   SessionDescriptionInterface* desc) = 0;
  virtual void SetRemoteDescription(SetSessionDescriptionObserver* observer,
                                    SessionDescriptionInterface* desc) = 0;
  // Any thread. False when the candidate cannot be applied (no remote description yet, a
  // closed connection, an unknown media line).
  virtual bool AddIceCandidate(const IceCandidateInterface* candidate) = 0;
  // Signalling thread. One video track per connection; audio tracks are refused.
  virtual RTCErrorOr<rtc::scoped_refptr<RtpSenderInterface>> AddTrack(
      rtc::scoped_refptr<MediaStreamTrackInterface> track,
      const std::vector<std::string>& stream_ids) = 0;
  virtual std::vector<rtc::scoped_refptr<RtpSenderInterface>> GetSenders() const = 0;
  // Any thread. Connection-wide bitrate limits for the send chain.
  virtual RTCError SetBitrate(const BitrateSettings& bitrate) = 0;
  virtual SignalingState signaling_state() = 0;
  virtual IceConnectionState ice_connection_state() = 0;
  // Signalling thread. Ends the media and ICE; the observer hears nothing more, so a close
  // is never reported as a lost connection.
  virtual void Close() = 0;
};

// Called on the signalling thread.
class PeerConnectionObserver {
 public:
  virtual ~PeerConnectionObserver() = default;
  virtual void OnSignalingChange(PeerConnectionInterface::SignalingState) {}
  virtual void OnRenegotiationNeeded() {}
  virtual void OnIceConnectionChange(PeerConnectionInterface::IceConnectionState) {}
  virtual void OnIceGatheringChange(PeerConnectionInterface::IceGatheringState) {}
  virtual void OnIceCandidate(const IceCandidateInterface* candidate) = 0;
  virtual void OnAddTrack(rtc::scoped_refptr<RtpReceiverInterface>,
                          const std::vector<rtc::scoped_refptr<MediaStreamInterface>>&) {}
  virtual void OnRemoveTrack(rtc::scoped_refptr<RtpReceiverInterface>) {}
};

}  // namespace webrtc

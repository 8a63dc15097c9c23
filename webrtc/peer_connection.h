#pragma once

// The peer connection over webrtcbin: one send-only video transceiver offered with the
// codec preferences in order, the encoder chain linked to the transceiver's own sink pad
// once the answer has chosen the codec, every webrtcbin signal and promise carried to the
// signalling thread before an observer hears of it, and the ICE state kept honest by a
// liveness check on what the remote side sends. The signalling thread is the UI thread: what
// may wait for webrtcbin's operations or a streaming thread (descriptions, candidates, offers,
// the chain's links and settings, the teardown) runs on the media worker instead.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "webrtc/authenticated_remote.h"
#include "webrtc/base/thread.h"
#include "webrtc/gst_handles.h"
#include "webrtc/liveness_monitor.h"
#include "webrtc/media_worker.h"
#include "webrtc/peer_connection_interface.h"
#include "webrtc/resend_budget.h"
#include "webrtc/rtcp_intake.h"
#include "webrtc/video_send_control.h"

typedef struct _GstWebRTCRTPTransceiver GstWebRTCRTPTransceiver;

namespace webrtc {

class RtpSender;

class GstPeerConnection : public PeerConnectionInterface, public rtc::MessageHandler {
 public:
  // Signalling thread. ignore_mask: PeerConnectionFactoryInterface::AdapterType bits whose
  // addresses ICE leaves out. workers: where the connection's waiting GStreamer calls run.
  static RTCErrorOr<rtc::scoped_refptr<PeerConnectionInterface>> Create(
      const RTCConfiguration& configuration, PeerConnectionObserver* observer,
      rtc::Thread* signaling_thread, int ignore_mask, MediaWorkers workers);

  void CreateOffer(CreateSessionDescriptionObserver* observer,
                   const RTCOfferAnswerOptions& options) override;
  void SetLocalDescription(SetSessionDescriptionObserver* observer,
                           SessionDescriptionInterface* desc) override;
  void SetRemoteDescription(SetSessionDescriptionObserver* observer,
                            SessionDescriptionInterface* desc) override;
  bool AddIceCandidate(const IceCandidateInterface* candidate) override;
  RTCErrorOr<rtc::scoped_refptr<RtpSenderInterface>> AddTrack(
      rtc::scoped_refptr<MediaStreamTrackInterface> track,
      const std::vector<std::string>& stream_ids) override;
  std::vector<rtc::scoped_refptr<RtpSenderInterface>> GetSenders() const override;
  RTCError SetBitrate(const BitrateSettings& bitrate) override;
  SignalingState signaling_state() override;
  IceConnectionState ice_connection_state() override;
  void Close() override;

  // Signalling thread: the periodic liveness and rate ticks.
  void OnMessage(rtc::Message* msg) override;

  // Called by the sender when its parameters change. Any thread.
  void OnSenderParametersChanged();

  // Shared with GStreamer's threads, which reach the connection only through it.
  struct Life {
    std::mutex mutex;
    GstPeerConnection* pc = nullptr;  // null once closed
    rtc::Thread* thread = nullptr;
  };

 protected:
  GstPeerConnection(PeerConnectionObserver* observer, rtc::Thread* signaling_thread,
                    MediaWorkers workers);
  ~GstPeerConnection() override;

 private:
  enum MessageId : uint32_t { kTick = 1 };

  bool Build(int ignore_mask);
  void ConnectSignals();
  void EmitCreateOffer(rtc::scoped_refptr<CreateSessionDescriptionObserver> observer);
  void ApplyDescription(bool local, SetSessionDescriptionObserver* observer,
                        SessionDescriptionInterface* desc);
  // Signalling thread, once a track is added: the chain for the first offered format, its
  // encoder set up and the capture started ahead of the answer.
  void PrepareSendChain();
  void ReportIceState(IceConnectionState state);
  // Any thread: runs task on webrtcbin's worker with webrtcbin, while the connection has one.
  void OnMedia(std::function<void(GstElement* webrtcbin)> task);

  // Signalling thread, from the signals and promises.
  friend struct SignalHandlers;
  void OnNegotiationNeeded();
  void OnOfferCreated(rtc::scoped_refptr<CreateSessionDescriptionObserver> observer,
                      std::optional<std::string> sdp, std::string error);
  void OnDescriptionSet(bool local, rtc::scoped_refptr<SetSessionDescriptionObserver> observer,
                        std::string sdp, std::string error);
  void OnLocalCandidate(int mline_index, std::string candidate);
  void OnWebrtcbinIceState(int state);
  void OnIceGatheringState(int state);
  void OnSignalingState(int state);
  void OnConnectionState(int state);
  void OnPadAdded(GstPadPtr pad);

  PeerConnectionObserver* const observer_;
  rtc::Thread* const signaling_thread_;
  const MediaWorkers workers_;
  std::shared_ptr<Life> life_;
  // Shared with the retransmission sender's probes.
  const std::shared_ptr<ResendBudget> resend_budget_ = std::make_shared<ResendBudget>();
  // What the remote side has proven; shared with the probes on what comes in.
  const std::shared_ptr<AuthenticatedRemote> remote_ = std::make_shared<AuthenticatedRemote>();
  // Shared with the probes on the RTP session's RTCP inputs.
  const std::shared_ptr<WindowRateLimit> rtcp_limit_ =
      std::make_shared<WindowRateLimit>(kMaxRtcpPacketsPerSecond);

  // Made and started on the signalling thread (nothing streams yet, so nothing can wait), then
  // used on the media worker, and released there after Close.
  GstPipelinePtr pipeline_;
  GstElement* webrtcbin_ = nullptr;                 // owned by the pipeline
  GstWebRTCRTPTransceiver* transceiver_ = nullptr;  // our reference

  mutable std::mutex mutex_;  // guards the fields below that other threads read
  bool closed_ = false;
  bool remote_submitted_ = false;
  size_t remote_mlines_ = 0;
  rtc::scoped_refptr<RtpSender> sender_;
  BitrateSettings bitrate_;
  SignalingState signaling_state_ = kStable;
  IceConnectionState ice_state_ = kIceConnectionNew;

  // Signalling thread only.
  bool negotiation_needed_ = false;
  std::vector<rtc::scoped_refptr<CreateSessionDescriptionObserver>> pending_offers_;
  std::map<int, std::string> local_mids_;
  std::unique_ptr<VideoSendControl> send_;  // from Build on
  LivenessMonitor liveness_;
  bool ticking_ = false;
  int tick_count_ = 0;
};

}  // namespace webrtc

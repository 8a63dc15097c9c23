#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/engine/engine_clock.h"
#include "app/engine/group_talk_manager_observer.h"
#include "app/engine/incoming_message_gate.h"
#include "app/engine/main_wnd_callback.h"
#include "app/engine/message_ids.h"
#include "app/engine/message_rate_limit.h"
#include "app/engine/sent_message_list.h"
#include "app/engine/session_capturer.h"
#include "app/engine/session_end_reason.h"
#include "app/engine/session_media.h"
#include "webrtc/peer_connection_factory_interface.h"
#include "webrtc/peer_connection_interface.h"

#include <json/value.h>

class GroupTalkManager;
class MainWindow;
class ShareWatchdog;

namespace rtc {
class Thread;
}

// The session controller: turns the user's request to share with a device into a WebRTC peer
// connection (always the offering side), handles every session message the device sends, keeps
// our own messages until they are acknowledged, and ends sessions with a reason code.
//
// Threads: the UI thread (WebRTC's signalling thread) runs the request, the set-up, the
// teardown and every WebRTC callback; the manager's worker thread acknowledges and checks
// received messages and hands the answer and candidates to the UI thread; one watchdog thread
// per request resends and gives up. Lives as rtc::RefCountedObject<Conductor>.
class Conductor : public webrtc::PeerConnectionObserver,
                  public webrtc::CreateSessionDescriptionObserver,
                  public GroupTalkManagerObserver,
                  public MainWndCallback {
 public:
  static constexpr char kStreamId[] = "stream_id";
  static constexpr char kVideoLabel[] = "video_label";

  // Registers itself with both; neither is owned and both must outlive the controller.
  Conductor(GroupTalkManager* manager, MainWindow* main_window);
  // For tests: fake media, a movable clock, texts of the test's own. clock must outlive it.
  Conductor(GroupTalkManager* manager, MainWindow* main_window, SessionMedia media,
            const EngineClock& clock, LanguageLookup texts);

  // UI thread, once, after the main window exists: starts the manager and makes the audio
  // module and the factory. False (after ending with reason 9) when the factory failed.
  bool InitializePeerConnectionFactory();

  // MainWndCallback.
  void StartSearch() override;
  void ConnectToPeer(const std::string& guid, bool retry) override;
  bool StartSharing(const std::string& guid) override;
  void DisconnectFromCurrentPeer() override;
  void UIThreadCallback(int msg_id, void* data) override;
  void Close() override;
  void GetDeviceInfo(STRU_Peer& out, const std::string& guid) override;
  void ForEachDevice(const std::function<void(DeviceMap&)>& function) override;
  int32_t GetDeviceCount(bool include_manual) override;
  void AddManualDevice(const std::string& ip) override;
  void RemoveManualDevice() override;

  // GroupTalkManagerObserver.
  void OnSignedIn() override;
  void OnDisconnected() override;
  void OnPeerConnected() override;
  void OnDeviceFound(const std::string& guid, bool is_new, bool name_changed) override;
  void OnDeviceRemoved(const std::string& guid) override;
  void OnDisconnectFromCurrentPeer(const std::string& guid, int reason) override;
  void OnPeerCallReply(const std::string& sid, const std::string& reply,
                       const std::string& busy_reason) override;
  void OnMessageFromPeer(const std::string& guid, const std::string& sid,
                         const ReceivedDatagram* datagram, const std::string& msgid) override;
  void OnServerMessage(const std::string& first, const std::string& second) override;
  void OnNetworkChanged() override;

  // webrtc::PeerConnectionObserver, UI thread.
  void OnIceConnectionChange(webrtc::PeerConnectionInterface::IceConnectionState state) override;
  void OnIceCandidate(const webrtc::IceCandidateInterface* candidate) override;
  void OnAddTrack(
      rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver,
      const std::vector<rtc::scoped_refptr<webrtc::MediaStreamInterface>>& streams) override;
  void OnRemoveTrack(rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver) override;

  // webrtc::CreateSessionDescriptionObserver, UI thread. OnSuccess takes the description.
  void OnSuccess(webrtc::SessionDescriptionInterface* desc) override;
  void OnFailure(webrtc::RTCError error) override;

  // UI thread: the one teardown every end goes through (reason codes: SessionEndReason).
  void Disconnect(int reason, bool show);
  // Any thread: queues a message for the current device and keeps it until acknowledged.
  void SendMessage(const std::string& msgid, const std::string& text);

  // For tests and the shell: the current session's identifiers (empty when idle). Any thread.
  std::string current_guid() const;
  std::string current_sid() const;

 protected:
  // Stops and joins the watchdog. The peer connection must be gone by now.
  ~Conductor() override;

 private:
  using IceState = webrtc::PeerConnectionInterface::IceConnectionState;

  // Session state shared between the UI, worker and watchdog threads.
  struct Shared {
    std::string guid;
    std::string sid;           // the session as the device knows it
    std::string retry_sid;     // a reconnection request the device has not been seen to take
    std::string accepted_sid;  // the session whose accept has started the share
    EngineClock::TimePoint last_received{};
    std::string end_msgid;  // our "ScreenSharedEndRQ/RS" of this session, if any
  };

  // Any thread: posts UI-thread message 2 with the reason.
  void PostEnd(int reason);
  void PostToUi(int msg_id, void* data);
  // Worker thread: the current device's record (empty guid when none) and the SID.
  STRU_Peer CurrentDevice();
  // Worker thread. The SID a message of this CMD and SID is checked against: the session's, or a
  // pending reconnection's when the message carries that one, which the session then adopts.
  std::string SessionIdFor(const std::string& cmd, const std::string& sid);
  void SendInvalideSession();
  // Any thread. Sends again what found no route, now that the sockets have changed.
  void ResendUnrouted();
  void Acknowledge(const STRU_Peer& device, const ReceivedDatagram& datagram,
                   const std::string& msgid, const std::string& sid);
  void Dispatch(const std::string& cmd, const Json::Value& message, const std::string& sid,
                const std::string& msgid);
  // Runs task on the UI thread if the session with this SID is still the current one then.
  void RunOnUiForSession(const std::string& sid, std::function<void()> task);

  // UI thread.
  void SendNextQueued(std::unique_ptr<PendingMessage> message);
  void ApplyRemoteDescription(const Json::Value& message);
  void ApplyOrQueueCandidate(const Json::Value& message);
  void SetLocalDescriptionFromSdp(webrtc::SdpType type);
  bool InitializePeerConnection();
  bool CreatePeerConnection(bool dtls);
  void AddTracks();
  std::unique_ptr<cricket::VideoCapturer> OpenVideoCaptureDevice();
  void ClosePeerConnection();
  void WaitForLastCapturer();
  void ShowFailureMessage(int reason);
  void ResetSession();
  // The offer of the session is gone: a new one is coming, or none will.
  void ForgetOffer();
  // A new session takes new candidates, up to its own limit.
  void ForgetRemoteCandidates();
  void StopWatchdog();

  GroupTalkManager* const manager_;
  MainWindow* const main_window_;
  const SessionMedia media_;
  const EngineClock& clock_;
  const LanguageLookup texts_;
  MessageIdSource ids_;

  mutable std::mutex shared_mutex_;
  Shared shared_;  // guarded by shared_mutex_
  std::atomic<int> ice_state_{webrtc::PeerConnectionInterface::kIceConnectionNew};
  std::atomic<bool> connected_{false};
  std::atomic<bool> has_peer_connection_{false};

  SentMessageList sent_;
  IncomingMessageGate gate_;
  MessageRateLimit refusals_;  // worker thread only

  // UI thread only.
  rtc::Thread* signaling_thread_ = nullptr;
  std::unique_ptr<rtc::Thread> wrapped_thread_;
  rtc::scoped_refptr<webrtc::AudioDeviceModule> audio_module_;
  rtc::scoped_refptr<webrtc::PeerConnectionFactoryInterface> factory_;
  rtc::scoped_refptr<webrtc::PeerConnectionInterface> peer_connection_;
  std::string local_sdp_;
  std::string offer_msgid_;  // the session's offer message, once made
  bool offer_sent_ = false;  // it has left: only now can an answer apply
  std::deque<std::unique_ptr<PendingMessage>> outgoing_;
  bool remote_description_applied_ = false;
  std::vector<std::unique_ptr<webrtc::IceCandidateInterface>> queued_candidates_;
  int remote_candidates_ = 0;  // taken in this session, queued or applied
  bool end_message_sent_ = false;
  std::unique_ptr<ShareWatchdog> watchdog_;
};

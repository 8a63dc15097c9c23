#include "app/engine/conductor.h"

#include <chrono>
#include <thread>
#include <utility>

#include "app/engine/group_talk_manager.h"
#include "app/engine/ipv4_text.h"
#include "app/engine/json_fields.h"
#include "app/engine/last_capturer.h"
#include "app/base/language_table.h"
#include "app/engine/main_window.h"
#include "app/engine/received_datagram.h"
#include "app/engine/session_description_observer.h"
#include "app/engine/share_watchdog.h"
#include "app/engine/signalling_messages.h"
#include "app/engine/ui_thread_messages.h"
#include "rtcscreencapture/include/capture_size.h"
#include "webrtc/base/logging.h"
#include "webrtc/base/thread.h"

namespace {

using PC = webrtc::PeerConnectionInterface;

constexpr char kSlowModel[] = "KTR-5";
constexpr int kSlowModelFps = 15;
constexpr int kFps = 30;
constexpr auto kRetryGuard = std::chrono::seconds(5);
constexpr auto kCapturerStopPoll = std::chrono::milliseconds(200);
constexpr int kMinBitrate = 2097152;
constexpr int kStartBitrate = 4194304;
constexpr int kMaxBitrate = 6291456;
constexpr int kEncodingMinBitrate = 4194304;
constexpr int kEncodingMaxBitrate = 6291456;
// Refusals of wrong-SID messages per second: a device out of step needs one, a flood no more.
constexpr int kRefusalsPerSecond = 4;
// A device sends a handful of candidates; a session takes this many at most, before and after
// the answer together, so that a flood costs neither memory nor ICE checks.
constexpr int kMaxRemoteCandidates = 100;

LanguageLookup ProgramTexts() {
  return [](const std::wstring& key) { return g_LanguageTable.GetText(key); };
}

bool IsIceUp(int state) {
  return state == PC::kIceConnectionConnected || state == PC::kIceConnectionCompleted;
}

}  // namespace

Conductor::Conductor(GroupTalkManager* manager, MainWindow* main_window)
    : Conductor(manager, main_window, DefaultSessionMedia(), SystemEngineClock(), ProgramTexts()) {}

Conductor::Conductor(GroupTalkManager* manager, MainWindow* main_window, SessionMedia media,
                     const EngineClock& clock, LanguageLookup texts)
    : manager_(manager),
      main_window_(main_window),
      media_(std::move(media)),
      clock_(clock),
      texts_(std::move(texts)),
      ids_(clock),
      refusals_(clock, kRefusalsPerSecond) {
  manager_->SetObserver(this);
  main_window_->RegisterObserver(this);
}

Conductor::~Conductor() {
  StopWatchdog();
  if (peer_connection_) ClosePeerConnection();
  manager_->SetObserver(nullptr);
}

bool Conductor::InitializePeerConnectionFactory() {
  manager_->Init();
  signaling_thread_ = rtc::Thread::Current();
  if (!signaling_thread_) {
    wrapped_thread_ = rtc::Thread::WrapCurrent();
    signaling_thread_ = wrapped_thread_.get();
  }
  audio_module_ = media_.make_audio_module();
  factory_ = media_.make_factory(signaling_thread_, audio_module_);
  if (!factory_) {
    RTC_LOG(LS_INFO) << "PeerConnectionFactoryInterface 初始化失败";
    Disconnect(kReasonFactoryFailed, true);
    return false;
  }
  return true;
}

// ---- Requests from the main window ----

void Conductor::StartSearch() { manager_->SendFindDevice(); }

void Conductor::ConnectToPeer(const std::string& guid, bool retry) {
  STRU_Peer device;
  manager_->GetDeviceInfo(device, guid);
  if (device.guid.empty()) {
    PostEnd(kReasonUnknownDevice);
    return;
  }
  if (retry && clock_.Now() - device.rename_time < kRetryGuard) {
    // The device answered an attempt moments ago and that attempt is still being set up: a
    // new request now would only disturb it. Skipped; the next retry asks again.
    RTC_LOG(LS_INFO) << "ConnectToPeer: retry skipped, the last reply is under 5 s old";
    return;
  }
  // One watchdog at a time: the previous request's must not resend or give up into this one.
  StopWatchdog();
  // Leftovers of an earlier session would be resent to, or applied in, this one.
  sent_.Clear();
  gate_.ResetSession();
  ForgetRemoteCandidates();
  ForgetOffer();
  std::string sid = ids_.NewSid(guid);
  {
    std::lock_guard<std::mutex> lock(shared_mutex_);
    // A reconnection keeps the session's SID until the device is seen to take the new one: if
    // the request is lost and the old connection comes back, both sides still share a session.
    bool reconnecting = retry && shared_.guid == guid && !shared_.sid.empty();
    shared_.guid = guid;
    if (reconnecting) {
      shared_.retry_sid = sid;
    } else {
      shared_.sid = sid;
      shared_.retry_sid.clear();
    }
    shared_.last_received = clock_.Now();
    shared_.end_msgid.clear();
  }
  end_message_sent_ = false;
  // From here until the session really ends, the session talks to this address only; a
  // reconnection keeps the one its session started with.
  if (!retry) {
    manager_->UnpinSessionDevice();
    if (device.manual && !device.local_ip.empty()) {
      // A typed address is sought on every interface at each new share, as when it was added:
      // the one it answered on last time may be gone. Its answer names the interface again.
      device.local_ip.clear();
      device.local_port = 0;
      manager_->UpdateDevice(device);
    }
  }
  manager_->MarkRequested(guid);
  manager_->PinSessionDevice(guid);
  signalling::OutgoingMessage request =
      signalling::BuildScreenSharedRQ(device, sid, ids_.NewMsgId());
  SendMessage(request.msgid, request.text);

  ShareWatchdog::Hooks hooks;
  hooks.session_open = [this] {
    std::lock_guard<std::mutex> lock(shared_mutex_);
    return !shared_.guid.empty() && !shared_.sid.empty();
  };
  hooks.ice_up = [this] { return IsIceUp(ice_state_.load()); };
  hooks.last_received = [this] {
    std::lock_guard<std::mutex> lock(shared_mutex_);
    return shared_.last_received;
  };
  hooks.resend = [this](const std::string& text) {
    manager_->SendToPeer(current_guid(), text.data(), static_cast<int>(text.size()));
  };
  hooks.give_up = [this] { PostEnd(kReasonNoAnswer); };
  watchdog_ = std::make_unique<ShareWatchdog>(clock_, sent_, std::move(hooks), retry);
  watchdog_->Start();
}

bool Conductor::StartSharing(const std::string&) {
  if (peer_connection_) {
    ClosePeerConnection();
    WaitForLastCapturer();
  }
  ForgetOffer();
  if (!InitializePeerConnection()) return false;
  PC::RTCOfferAnswerOptions options;
  options.offer_to_receive_video = 1;
  options.offer_to_receive_audio = 0;
  options.voice_activity_detection = true;
  options.ice_restart = false;
  options.use_rtp_mux = true;
  peer_connection_->CreateOffer(this, options);
  return true;
}

void Conductor::DisconnectFromCurrentPeer() {
  RTC_LOG(LS_INFO) << "Conductor::DisconnectFromCurrentPeer";
  // Our own close that follows is no lost connection.
  connected_ = false;
  std::string guid, sid, retry_sid;
  {
    std::lock_guard<std::mutex> lock(shared_mutex_);
    shared_.last_received = clock_.Now();
    guid = shared_.guid;
    sid = shared_.sid;
    retry_sid = shared_.retry_sid;
  }
  STRU_Peer device;
  manager_->GetDeviceInfo(device, guid);
  if (has_peer_connection_ && !device.guid.empty()) {
    signalling::OutgoingMessage end =
        signalling::BuildScreenSharedEndRQ(device, sid, ids_.NewMsgId());
    {
      std::lock_guard<std::mutex> lock(shared_mutex_);
      shared_.end_msgid = end.msgid;
    }
    SendMessage(end.msgid, end.text);
    if (!retry_sid.empty()) {
      // The device may have taken the pending reconnection without our hearing of it yet.
      signalling::OutgoingMessage retry_end =
          signalling::BuildScreenSharedEndRQ(device, retry_sid, ids_.NewMsgId());
      SendMessage(retry_end.msgid, retry_end.text);
    }
    manager_->ClearSessionFlags(guid, kReasonStopped);
  }
  PostEnd(kReasonStopped);
}

void Conductor::Close() { Disconnect(kReasonStopped, true); }

void Conductor::GetDeviceInfo(STRU_Peer& out, const std::string& guid) {
  manager_->GetDeviceInfo(out, guid);
}

void Conductor::ForEachDevice(const std::function<void(DeviceMap&)>& function) {
  manager_->ForEachDevice(function);
}

int32_t Conductor::GetDeviceCount(bool include_manual) {
  return manager_->GetDeviceCount(include_manual);
}

void Conductor::AddManualDevice(const std::string& ip) { manager_->AddManualDevice(ip); }

void Conductor::RemoveManualDevice() { manager_->RemoveManualDevice(); }

// ---- UI-thread messages ----

void Conductor::UIThreadCallback(int msg_id, void* data) {
  switch (msg_id) {
    case PEER_CONNECTION_CLOSED: {
      std::unique_ptr<int> reason(static_cast<int*>(data));
      RTC_LOG(LS_INFO) << "PEER_CONNECTION_CLOSED， reason :" << *reason;
      // The end message already cleared the send queues before it left; clearing again
      // could drop it before the sender thread has sent it.
      bool end_message_sent = end_message_sent_;
      Disconnect(*reason, true);
      if (!end_message_sent) manager_->ClearSendQueues();
      return;
    }
    case PEER_CALL_ACCEPTED:
      // A session ended since the device accepted must not start capturing the screen.
      if (!current_guid().empty()) StartSharing(current_guid());
      return;
    case SEND_MESSAGE_TO_PEER:
      RTC_LOG(LS_INFO) << "SEND_MESSAGE_TO_PEER";
      SendNextQueued(std::unique_ptr<PendingMessage>(static_cast<PendingMessage*>(data)));
      return;
    case TRACK_ADDED: {
      auto* track = static_cast<webrtc::MediaStreamTrackInterface*>(data);
      if (!track) return;
      if (track->kind() == webrtc::MediaStreamTrackInterface::kVideoKind)
        main_window_->StartRemoteVideo(static_cast<webrtc::VideoTrackInterface*>(track));
      track->Release();
      return;
    }
    case TRACK_REMOVED:
      if (data) static_cast<webrtc::MediaStreamTrackInterface*>(data)->Release();
      return;
    case CONNECTION_LOST: {
      std::unique_ptr<int> code(static_cast<int*>(data));
      RTC_LOG(LS_INFO) << "PEER_CONNECTION_CLOSED， reason :" << *code;
      main_window_->ShowReconnectNotice(code.get());
      return;
    }
    case CONNECTION_ESTABLISHED:
      main_window_->CloseReconnectNotice();
      return;
    default:
      return;
  }
}

void Conductor::SendMessage(const std::string& msgid, const std::string& text) {
  PostToUi(SEND_MESSAGE_TO_PEER, new PendingMessage{msgid, text, 0});
}

void Conductor::SendNextQueued(std::unique_ptr<PendingMessage> message) {
  if (message) outgoing_.push_back(std::move(message));
  if (outgoing_.empty()) return;
  std::unique_ptr<PendingMessage> next = std::move(outgoing_.front());
  outgoing_.pop_front();
  std::string guid;
  bool is_end_message;
  {
    std::lock_guard<std::mutex> lock(shared_mutex_);
    guid = shared_.guid;
    is_end_message = !shared_.end_msgid.empty() && shared_.end_msgid == next->msgid;
  }
  if (is_end_message) {
    // Stale offers and candidates go; the end message must not follow them into the bin.
    manager_->ClearSendQueues();
    end_message_sent_ = true;
  }
  if (!offer_msgid_.empty() && next->msgid == offer_msgid_) offer_sent_ = true;
  // Kept before it leaves: a quick acknowledgement finds it, and a socket that appears meanwhile
  // sends it again rather than missing it.
  const std::string msgid = next->msgid;
  const std::string text = next->text;
  next->routed = false;
  bool kept = sent_.Append(std::move(*next));
  if (!kept)
    RTC_LOG(LS_ERROR) << "Too many unacknowledged messages; not kept for resending: " << msgid;
  if (manager_->SendToPeer(guid, text.data(), static_cast<int>(text.size()))) {
    if (kept) sent_.MarkRouted(msgid);
  } else if (!guid.empty()) {
    RTC_LOG(LS_ERROR) << "SendToPeer failed";
  }
}

void Conductor::ResendUnrouted() {
  std::string guid = current_guid();
  if (guid.empty()) return;
  for (const PendingMessage& message : sent_.Unrouted()) {
    if (manager_->SendToPeer(guid, message.text.data(), static_cast<int>(message.text.size())))
      sent_.MarkRouted(message.msgid);
  }
}

void Conductor::PostToUi(int msg_id, void* data) {
  if (main_window_->QueueUIThreadCallback(msg_id, data)) return;
  // Not posted: the data is still ours.
  switch (msg_id) {
    case PEER_CONNECTION_CLOSED:
    case CONNECTION_LOST:
      delete static_cast<int*>(data);
      break;
    case SEND_MESSAGE_TO_PEER:
      delete static_cast<PendingMessage*>(data);
      break;
    case TRACK_ADDED:
    case TRACK_REMOVED:
      if (data) static_cast<webrtc::MediaStreamTrackInterface*>(data)->Release();
      break;
    default:
      break;
  }
}

void Conductor::PostEnd(int reason) { PostToUi(PEER_CONNECTION_CLOSED, new int(reason)); }

// ---- Received session messages (worker thread) ----

STRU_Peer Conductor::CurrentDevice() {
  STRU_Peer device;
  manager_->GetDeviceInfo(device, current_guid());
  return device;
}

void Conductor::OnMessageFromPeer(const std::string&, const std::string& sid,
                                  const ReceivedDatagram* datagram, const std::string& msgid) {
  if (!datagram) return;
  STRU_Peer device = CurrentDevice();
  // Only the session's device may speak in it; a stranger must not even keep it alive.
  if (!signalling::IsFromSessionDevice(device, datagram->from, datagram->local)) return;
  {
    std::lock_guard<std::mutex> lock(shared_mutex_);
    shared_.last_received = clock_.Now();
  }
  std::optional<Json::Value> message = ParseJsonText(datagram->data);
  if (!message) {
    RTC_LOG(LS_INFO) << "Received unknown message. " << datagram->data;
    return;
  }
  std::string cmd = ReadTextField(*message, "CMD");
  if (cmd.empty()) {
    RTC_LOG(LS_ERROR) << "命令字段为空";
    return;
  }
  std::string current_sid = SessionIdFor(cmd, sid);
  IncomingMessageGate::Decision decision =
      gate_.Decide(device, current_sid, datagram->from, datagram->local, cmd, sid, msgid);
  if (decision.acknowledge) Acknowledge(device, *datagram, msgid, current_sid);
  if (decision.refuse_session) {
    // Refusing a refusal or an acknowledgement would only make the two sides refuse each
    // other forever.
    if (cmd != signalling::kAck && cmd != signalling::kInvalideSession) SendInvalideSession();
    return;
  }
  if (!decision.handle) {
    if (!current_sid.empty()) RTC_LOG(LS_ERROR) << "重复的消息，不做处理";
    return;
  }
  Dispatch(cmd, *message, sid, msgid);
}

std::string Conductor::SessionIdFor(const std::string& cmd, const std::string& sid) {
  std::lock_guard<std::mutex> lock(shared_mutex_);
  if (shared_.retry_sid.empty() || sid != shared_.retry_sid) return shared_.sid;
  // The device speaks in the reconnection's session: it has taken it and left the old one. An
  // acknowledgement alone does not show that.
  if (cmd != signalling::kAck) {
    shared_.sid = shared_.retry_sid;
    shared_.retry_sid.clear();
  }
  return sid;
}

void Conductor::Acknowledge(const STRU_Peer& device, const ReceivedDatagram& datagram,
                            const std::string& msgid, const std::string& sid) {
  if (device.manual) {
    // Later sends to a typed-in device leave through the interface it answered on.
    STRU_Peer learned = device;
    learned.local_ip = Ipv4ToText(datagram.local.sin_addr.s_addr);
    learned.local_port = ntohs(datagram.local.sin_port);
    manager_->UpdateDevice(learned);
  }
  signalling::OutgoingMessage ack = signalling::BuildAck(msgid, sid);
  manager_->SendToPeer(device.guid, ack.text.data(), static_cast<int>(ack.text.size()));
}

void Conductor::SendInvalideSession() {
  STRU_Peer device = CurrentDevice();
  if (device.guid.empty()) return;
  // Each refusal is kept until acknowledged: a flood of wrong SIDs gets a few per second.
  if (!refusals_.Allow()) return;
  signalling::OutgoingMessage refusal =
      signalling::BuildInvalideSession(device, current_sid(), ids_.NewMsgId());
  SendMessage(refusal.msgid, refusal.text);
}

void Conductor::Dispatch(const std::string& cmd, const Json::Value& message, const std::string& sid,
                         const std::string& msgid) {
  if (cmd == signalling::kScreenSharedRS) {
    manager_->UpdateSharingDeviceName(ReadTextField(message, "DeviceName"));
    OnPeerCallReply(ReadTextField(message, "SID"), ReadTextField(message, "reply"),
                    ReadTextField(message, "busyReason"));
  } else if (cmd == signalling::kAnswer) {
    RunOnUiForSession(sid, [this, message] { ApplyRemoteDescription(message); });
  } else if (cmd == signalling::kIceCandidate) {
    RunOnUiForSession(sid, [this, message] { ApplyOrQueueCandidate(message); });
  } else if (cmd == signalling::kAck) {
    sent_.Acknowledge(msgid);
  } else if (cmd == signalling::kScreenSharedEndRQ || cmd == signalling::kScreenSharedTimeOut) {
    OnDisconnectFromCurrentPeer(current_guid(), ReadNumberField(message, "Reason"));
  } else if (cmd == signalling::kScreenSharedEndRS) {
    PostEnd(kReasonStopped);
  } else if (cmd == signalling::kInvalideSession) {
    RTC_LOG(LS_INFO) << "无效的会话ID";
    PostEnd(kReasonInvalidSession);
  } else {
    RTC_LOG(LS_ERROR) << "无效的命令字段:" << cmd;
  }
}

void Conductor::RunOnUiForSession(const std::string& sid, std::function<void()> task) {
  if (!signaling_thread_) return;  // the engine was never started
  rtc::scoped_refptr<Conductor> self(this);
  signaling_thread_->PostTask([self, sid, task = std::move(task)] {
    // A session ended meanwhile must not get a peer connection back.
    if (self->current_sid() == sid) task();
  });
}

void Conductor::OnPeerCallReply(const std::string& sid, const std::string& reply,
                                const std::string& busy_reason) {
  if (sid != current_sid()) return;
  if (reply == "accept") {
    {
      // One offer per session, however often its accept arrives (a replay, a resent reply).
      std::lock_guard<std::mutex> lock(shared_mutex_);
      if (shared_.accepted_sid == sid) return;
      shared_.accepted_sid = sid;
    }
    PostToUi(PEER_CALL_ACCEPTED, nullptr);
  } else if (reply == "busy" && busy_reason == "2") {
    RTC_LOG(LS_INFO) << "对方忙线中，请稍后重试。Reason=2。。";
    PostEnd(kReasonDeviceForbidden);
  } else if (reply == "busy") {
    RTC_LOG(LS_INFO) << "对方忙线中，请稍后重试。Reason=1。。";
    PostEnd(kReasonDeviceBusy);
  }
}

void Conductor::OnDisconnectFromCurrentPeer(const std::string& guid, int reason) {
  RTC_LOG(LS_INFO) << "Conductor::OnDisconnectFromCurrentPeer";
  std::string current = current_guid();
  if (guid != current) {
    RTC_LOG(LS_INFO) << "非法的结束投屏操作，不处理";
    RTC_LOG(LS_INFO) << "pc 不是当前正在投屏的设备";
    return;
  }
  STRU_Peer device;
  manager_->GetDeviceInfo(device, guid);
  if (!device.guid.empty()) {
    signalling::OutgoingMessage end =
        signalling::BuildScreenSharedEndRS(device, current_sid(), ids_.NewMsgId());
    std::optional<SessionEndReason> ends = ReasonForDeviceEnd(reason);
    if (ends) {
      std::lock_guard<std::mutex> lock(shared_mutex_);
      shared_.end_msgid = end.msgid;
    }
    SendMessage(end.msgid, end.text);
    manager_->ClearSessionFlags(guid, kReasonStopped);
  }
  RTC_LOG(LS_INFO) << "Our peer disconnected";
  if (!main_window_->GetHandle()) return;
  if (std::optional<SessionEndReason> ends = ReasonForDeviceEnd(reason)) PostEnd(*ends);
}

// ---- Answer and candidates (UI thread) ----

void Conductor::ApplyRemoteDescription(const Json::Value& message) {
  // Only the offer this session has sent can be answered: an early or stale answer would make a
  // connection and apply another session's offer.
  if (!peer_connection_ || !offer_sent_) {
    RTC_LOG(LS_ERROR) << "An answer without an offer of this session; ignored";
    return;
  }
  std::string type = ReadTextField(message, "type");
  if (type.empty()) {
    RTC_LOG(LS_ERROR) << "无法识别的++SDP 类型";
    return;
  }
  if (type == "offer-loopback") {
    // A loopback offer would go out without DTLS: the share's media must stay encrypted, so
    // this set-up fails instead.
    RTC_LOG(LS_ERROR) << "Failed to initialize our PeerConnection instance";
    PostEnd(kReasonPeerConnectionFailed);
    return;
  }
  std::optional<webrtc::SdpType> sdp_type = webrtc::SdpTypeFromString(type);
  if (!sdp_type) {
    RTC_LOG(LS_ERROR) << "Unknown SDP type: " << type;
    return;
  }
  if (!message.isObject() || !message.isMember("sdp")) {
    RTC_LOG(LS_INFO) << "Can't parse received session description message.";
    return;
  }
  webrtc::SdpParseError error;
  std::unique_ptr<webrtc::SessionDescriptionInterface> description =
      webrtc::CreateSessionDescription(*sdp_type, ReadTextField(message, "sdp"), &error);
  if (!description) {
    RTC_LOG(LS_INFO) << "Can't parse received session description message. "
                     << "SdpParseError was: " << error.description;
    return;
  }
  if (*sdp_type == webrtc::SdpType::kOffer) {
    peer_connection_->SetRemoteDescription(DummySetSessionDescriptionObserver::Create().get(),
                                           description.release());
    remote_description_applied_ = true;
    return;
  }
  SetLocalDescriptionFromSdp(webrtc::SdpType::kOffer);
  // An answer refused (one with no video format the sender can produce, say) leaves a share
  // that can never show anything: it ends, its reason logged above.
  rtc::scoped_refptr<Conductor> self(this);
  const std::string sid = current_sid();
  peer_connection_->SetRemoteDescription(DummySetSessionDescriptionObserver::Create([self, sid] {
                                           if (self->current_sid() == sid)
                                             self->PostEnd(kReasonPeerConnectionFailed);
                                         }).get(),
                                         description.release());
  while (!queued_candidates_.empty()) {
    if (!peer_connection_->AddIceCandidate(queued_candidates_.front().get())) {
      RTC_LOG(LS_INFO) << "Failed to apply the received candidate";
      return;
    }
    queued_candidates_.erase(queued_candidates_.begin());
  }
  remote_description_applied_ = true;
}

void Conductor::SetLocalDescriptionFromSdp(webrtc::SdpType type) {
  webrtc::SdpParseError error;
  std::unique_ptr<webrtc::SessionDescriptionInterface> description =
      webrtc::CreateSessionDescription(type, local_sdp_, &error);
  if (!description) {
    RTC_LOG(LS_INFO) << "Can't parse received session description message. "
                     << "SdpParseError was: " << error.description;
    return;
  }
  peer_connection_->SetLocalDescription(DummySetSessionDescriptionObserver::Create().get(),
                                        description.release());
}

void Conductor::ApplyOrQueueCandidate(const Json::Value& message) {
  if (!message.isObject() || !message.isMember("sdpMid") || !message.isMember("sdpMLineIndex") ||
      !message.isMember("candidate")) {
    RTC_LOG(LS_INFO) << "Can't parse received message.";
    return;
  }
  webrtc::SdpParseError error;
  std::unique_ptr<webrtc::IceCandidateInterface> candidate(webrtc::CreateIceCandidate(
      ReadTextField(message, "sdpMid"), ReadIntField(message, "sdpMLineIndex"),
      ReadTextField(message, "candidate"), &error));
  if (!candidate) {
    RTC_LOG(LS_INFO) << "Can't parse received candidate message. "
                     << "SdpParseError was: " << error.description;
    return;
  }
  if (remote_candidates_ >= kMaxRemoteCandidates) {
    // One line, not one per candidate: a flood must not turn into a flood of log lines.
    if (remote_candidates_ == kMaxRemoteCandidates) {
      RTC_LOG(LS_INFO) << "Too many candidates from the device; the rest of this session's dropped";
      ++remote_candidates_;
    }
    return;
  }
  ++remote_candidates_;
  if (!remote_description_applied_) {
    queued_candidates_.push_back(std::move(candidate));
    return;
  }
  if (peer_connection_ && !peer_connection_->AddIceCandidate(candidate.get()))
    RTC_LOG(LS_INFO) << "Failed to apply the received candidate";
}

// ---- Peer connection set-up (UI thread) ----

bool Conductor::InitializePeerConnection() {
  if (!CreatePeerConnection(/*dtls=*/true)) {
    RTC_LOG(LS_INFO) << "PeerConnection 初始化失败";
    Disconnect(kReasonPeerConnectionFailed, true);
    return false;
  }
  webrtc::BitrateSettings bitrate;
  bitrate.min_bitrate_bps = kMinBitrate;
  bitrate.start_bitrate_bps = kStartBitrate;
  bitrate.max_bitrate_bps = kMaxBitrate;
  peer_connection_->SetBitrate(bitrate);
  AddTracks();
  remote_description_applied_ = false;
  connected_ = false;
  return true;
}

bool Conductor::CreatePeerConnection(bool dtls) {
  if (!factory_) return false;
  PC::RTCConfiguration configuration;
  configuration.sdp_semantics = webrtc::SdpSemantics::kUnifiedPlan;
  configuration.enable_dtls_srtp = dtls;
  peer_connection_ = factory_->CreatePeerConnection(configuration, nullptr, nullptr, this);
  has_peer_connection_ = static_cast<bool>(peer_connection_);
  return has_peer_connection_;
}

void Conductor::AddTracks() {
  if (!peer_connection_->GetSenders().empty()) return;
  std::unique_ptr<cricket::VideoCapturer> capturer = OpenVideoCaptureDevice();
  if (!capturer) {
    RTC_LOG(LS_ERROR) << "OpenVideoCaptureDevice failed";
    return;
  }
  rtc::scoped_refptr<webrtc::VideoTrackSourceInterface> source =
      factory_->CreateVideoSource(std::move(capturer));
  rtc::scoped_refptr<webrtc::VideoTrackInterface> track =
      factory_->CreateVideoTrack(kVideoLabel, source.get());
  if (!track) {
    RTC_LOG(LS_ERROR) << "Failed to add video track to PeerConnection: no track";
    return;
  }
  main_window_->StartLocalVideo(track.get());
  auto added = peer_connection_->AddTrack(track, {kStreamId});
  if (!added.ok())
    RTC_LOG(LS_ERROR) << "Failed to add video track to PeerConnection: " << added.error().message();
}

std::unique_ptr<cricket::VideoCapturer> Conductor::OpenVideoCaptureDevice() {
  STRU_Peer device = CurrentDevice();
  int width = device.recv_width;
  int height = device.recv_height;
  if (!cricket::IsCaptureSizeInRange(width, height)) {
    width = cricket::kDefaultCaptureWidth;
    height = cricket::kDefaultCaptureHeight;
  }
  int fps = device.model == kSlowModel ? kSlowModelFps : kFps;
  std::unique_ptr<cricket::VideoCapturer> opened = media_.open_screen_capturer(width, height, fps);
  if (!opened) return nullptr;
  auto capturer = std::make_unique<SessionCapturer>(std::move(opened));
  SetLastScreenCapturer(capturer->hold());
  return capturer;
}

void Conductor::ClosePeerConnection() {
  // Our own close of a connected share is no lost connection.
  connected_ = false;
  if (peer_connection_) peer_connection_->Close();
  peer_connection_ = nullptr;
  has_peer_connection_ = false;
}

void Conductor::WaitForLastCapturer() {
  while (std::shared_ptr<cricket::VideoCapturer> capturer = LastScreenCapturer().lock()) {
    if (!capturer->IsRunning()) return;
    capturer->Stop();
    capturer.reset();
    std::this_thread::sleep_for(kCapturerStopPoll);
  }
}

// ---- WebRTC callbacks (UI thread) ----

void Conductor::OnSuccess(webrtc::SessionDescriptionInterface* desc) {
  std::unique_ptr<webrtc::SessionDescriptionInterface> description(desc);
  description->ToString(&local_sdp_);
  STRU_Peer device = CurrentDevice();
  if (!device.guid.empty()) {
    signalling::OutgoingMessage offer = signalling::BuildDescription(
        device, current_sid(), ids_.NewMsgId(), description->type(), local_sdp_);
    offer_msgid_ = offer.msgid;
    SendMessage(offer.msgid, offer.text);
  }
  // An offer becomes the local description only when the device's answer arrives.
  if (description->GetType() == webrtc::SdpType::kAnswer && peer_connection_)
    peer_connection_->SetLocalDescription(DummySetSessionDescriptionObserver::Create().get(),
                                          description.release());
}

void Conductor::OnFailure(webrtc::RTCError error) {
  RTC_LOG(LS_ERROR) << ToString(error.type()) << ": " << error.message();
}

void Conductor::OnIceCandidate(const webrtc::IceCandidateInterface* candidate) {
  RTC_LOG(LS_INFO) << "Conductor::OnIceCandidate " << candidate->sdp_mline_index();
  std::string text;
  if (!candidate->ToString(&text)) {
    RTC_LOG(LS_ERROR) << "Failed to serialize candidate";
    return;
  }
  STRU_Peer device = CurrentDevice();
  if (device.guid.empty()) return;
  signalling::OutgoingMessage message =
      signalling::BuildIceCandidate(device, current_sid(), ids_.NewMsgId(), candidate->sdp_mid(),
                                    candidate->sdp_mline_index(), text);
  SendMessage(message.msgid, message.text);
}

void Conductor::OnIceConnectionChange(IceState state) {
  ice_state_ = state;
  switch (state) {
    case PC::kIceConnectionNew:
    case PC::kIceConnectionChecking:
      connected_ = false;
      return;
    case PC::kIceConnectionConnected: {
      connected_ = true;
      std::string guid = current_guid();
      manager_->MarkSharing(guid, false);
      main_window_->SwitchToStreamingUI(guid);
      manager_->SaveManualIP(guid);
      if (peer_connection_) {
        for (const auto& sender : peer_connection_->GetSenders()) {
          auto track = sender->track();
          if (!track || track->kind() != webrtc::MediaStreamTrackInterface::kVideoKind) continue;
          webrtc::RtpParameters parameters = sender->GetParameters();
          for (auto& encoding : parameters.encodings) {
            encoding.max_bitrate_bps = kEncodingMaxBitrate;
            encoding.min_bitrate_bps = kEncodingMinBitrate;
          }
          parameters.degradation_preference = webrtc::DegradationPreference::MAINTAIN_RESOLUTION;
          sender->SetParameters(parameters);
        }
      }
      PostToUi(CONNECTION_ESTABLISHED, nullptr);
      return;
    }
    case PC::kIceConnectionFailed:
    case PC::kIceConnectionClosed:
      if (connected_) PostToUi(CONNECTION_LOST, new int(kReasonConnectionLost));
      return;
    default:
      return;
  }
}

void Conductor::OnAddTrack(rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver,
                           const std::vector<rtc::scoped_refptr<webrtc::MediaStreamInterface>>&) {
  RTC_LOG(LS_INFO) << "Conductor::OnAddTrack " << receiver->id();
  PostToUi(TRACK_ADDED, receiver->track().release());
}

void Conductor::OnRemoveTrack(rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver) {
  RTC_LOG(LS_INFO) << "Conductor::OnRemoveTrack " << receiver->id();
  PostToUi(TRACK_REMOVED, receiver->track().release());
}

// ---- Ending (UI thread) ----

void Conductor::Disconnect(int reason, bool show) {
  RTC_LOG(LS_INFO) << "Disconnect reason : " << reason;
  StopWatchdog();
  std::string guid = current_guid();
  if (ice_state_ == PC::kIceConnectionClosed && guid.empty()) {
    ClosePeerConnection();
    manager_->ClearSessionFlags(guid, reason);
    main_window_->OnSessionEnded(guid);
    ResetSession();
    return;
  }
  manager_->ClearSessionFlags(guid, reason);
  main_window_->OnSessionEnded(guid);
  ResetSession();
  // The share is over: no frame goes out while the user reads why.
  ClosePeerConnection();
  if (show) ShowFailureMessage(reason);
  manager_->ClearSessionFlags(std::string(), reason);
  main_window_->OnSessionEnded(std::string());
  ResetSession();
}

void Conductor::ResetSession() {
  manager_->UnpinSessionDevice();
  ice_state_ = PC::kIceConnectionClosed;
  connected_ = false;
  {
    std::lock_guard<std::mutex> lock(shared_mutex_);
    shared_.guid.clear();
    shared_.sid.clear();
    shared_.retry_sid.clear();
    shared_.accepted_sid.clear();
    shared_.end_msgid.clear();
  }
  end_message_sent_ = false;
  ForgetOffer();
  // Nothing of an ended session may be resent or applied in the next one.
  sent_.Clear();
  ForgetRemoteCandidates();
  gate_.ResetSession();
}

void Conductor::ForgetRemoteCandidates() {
  queued_candidates_.clear();
  remote_candidates_ = 0;
  remote_description_applied_ = false;
}

void Conductor::ForgetOffer() {
  local_sdp_.clear();
  offer_msgid_.clear();
  offer_sent_ = false;
}

void Conductor::ShowFailureMessage(int reason) {
  if (main_window_->IsReconnecting()) return;
  std::optional<FailureMessage> message = FailureMessageFor(reason, texts_);
  if (!message) return;
  MsgBoxButton button;
  main_window_->ShowMessage(message->title, message->text, message->kind, true, &button);
}

void Conductor::StopWatchdog() {
  if (watchdog_) watchdog_->Stop();
  watchdog_.reset();
}

// ---- Device table and transport notifications ----

void Conductor::OnSignedIn() { RTC_LOG(LS_INFO) << "Conductor::OnSignedIn"; }

void Conductor::OnDisconnected() {}

void Conductor::OnPeerConnected() {
  RTC_LOG(LS_INFO) << "Conductor::OnPeerConnected";
  main_window_->NotifyPeerConnected();
}

void Conductor::OnDeviceFound(const std::string& guid, bool is_new, bool name_changed) {
  main_window_->OnDeviceFound(guid, is_new, name_changed);
}

void Conductor::OnDeviceRemoved(const std::string& guid) { main_window_->OnDeviceRemoved(guid); }

void Conductor::OnServerMessage(const std::string&, const std::string&) {}

void Conductor::OnNetworkChanged() {
  ResendUnrouted();
  main_window_->OnNetworkChanged();
}

std::string Conductor::current_guid() const {
  std::lock_guard<std::mutex> lock(shared_mutex_);
  return shared_.guid;
}

std::string Conductor::current_sid() const {
  std::lock_guard<std::mutex> lock(shared_mutex_);
  return shared_.sid;
}

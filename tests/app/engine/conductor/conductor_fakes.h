/*
 * Stands in for the window, the sockets and the media stack by recording what reaches them in
 * public containers that a test reads afterwards. MediaOver joins the media fakes: the hooks it
 * builds hand out one shared FakeFactory, which keeps the connections it makes and the capture
 * sizes asked for. The OrderedSocket objects write to one shared SocketEvents, so sends from
 * several interfaces stay comparable in order. The queue of posted messages and the socket records
 * have mutexes because other threads may write them while a test reads; the remaining records have
 * none.
 */
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/engine/interface_socket.h"
#include "app/engine/ipv4_text.h"
#include "app/engine/main_window.h"
#include "app/engine/session_media.h"
#include "webrtc/base/ref_count.h"
#include "webrtc/peer_connection_factory_interface.h"
#include "webrtc/peer_connection_interface.h"

// Fakes of the pieces around the session controller whose real versions need a display, a
// network or GStreamer: the main window, the sockets and the media stack.
namespace conductortest {

// The main window: records what the engine shows and keeps posted UI-thread messages for the
// test to run.
class FakeMainWindow : public MainWindow {
 public:
  struct Box {
    std::wstring title;
    std::wstring text;
    int kind;
  };

  // Stores the pointer without ever calling it; a test takes the posted messages and passes them
  // to the conductor itself.
  void RegisterObserver(MainWndCallback* callback) override { this->callback = callback; }
  bool IsWindow() override { return true; }
  // Returns 0 at once instead of waiting for a button, so the caller goes on and the test looks at
  // the box later. The flag and the buttons are not recorded.
  int ShowMessage(const std::wstring& title, const std::wstring& text, int kind, bool,
                  const MsgBoxButton*) override {
    boxes.push_back({title, text, kind});
    return 0;
  }
  int GetViewState() override { return 0; }
  void NotifyPeerConnected() override {}
  void OnDeviceFound(const std::string&, bool, bool) override {}
  void OnDeviceRemoved(const std::string&) override {}
  void SwitchToStreamingUI(const std::string& guid) override { streaming.push_back(guid); }
  void OnSessionEnded(const std::string& guid) override { ended.push_back(guid); }
  void OnNetworkChanged() override {}
  void StopSharingUI() override {}
  void StartLocalVideo(webrtc::VideoTrackInterface*) override {}
  void StopLocalVideo() override {}
  void StartRemoteVideo(webrtc::VideoTrackInterface*) override {}
  void StopRemoteVideo() override {}
  // Callable from any thread, because the message is only stored until the test takes it. The data
  // pointer is kept as it is, so it must still be valid when the message is finally handled.
  bool QueueUIThreadCallback(int msg_id, void* data) override {
    std::lock_guard<std::mutex> lock(mutex);
    posted.emplace_back(msg_id, data);
    return true;
  }
  // The object's own address gives a non-null value, good for comparing and null checks only, as
  // it names no real window.
  HWND GetHandle() override { return reinterpret_cast<HWND>(this); }
  // The code is copied during the call, so the pointer must be non-null but need not stay valid
  // afterwards.
  void ShowReconnectNotice(int* code) override { reconnect_notices.push_back(*code); }
  void CloseReconnectNotice() override { ++closed_notices; }
  bool IsReconnecting() override { return reconnecting; }

  // Test thread: the oldest posted message, if any.
  bool TakePosted(std::pair<int, void*>* out) {
    // One lock covers the empty check and the removal. It is released before the caller runs the
    // message, so a handler may post again without blocking on this non-recursive mutex.
    std::lock_guard<std::mutex> lock(mutex);
    if (posted.empty()) return false;
    *out = posted.front();
    posted.pop_front();
    return true;
  }

  MainWndCallback* callback = nullptr;
  std::vector<Box> boxes;
  std::vector<std::string> streaming;
  std::vector<std::string> ended;
  std::vector<int> reconnect_notices;
  int closed_notices = 0;
  bool reconnecting = false;
  // Guards posted only; the other records are written without it.
  std::mutex mutex;
  std::deque<std::pair<int, void*>> posted;
};

// Every socket's sends and queue clears, in the order they happened.
struct SocketEvents {
  // Where one datagram went: the socket's local address and the destination address.
  struct Route {
    std::string local;
    std::string to;
    std::string text;
  };
  // Guards both lists, but Take and TakeRoutes empty them separately: taking one leaves the
  // entries of the same sends in the other.
  std::mutex mutex;
  std::vector<std::string> events;  // "send <text>" or "clear"
  std::vector<Route> routes;        // every send, in order

  void Add(std::string event) {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(std::move(event));
  }
  void AddRoute(Route route) {
    std::lock_guard<std::mutex> lock(mutex);
    routes.push_back(std::move(route));
  }
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(mutex);
    // Moving the list out and leaving an empty one under one lock means an event added meanwhile
    // lands in this result or in the next, never in both.
    return std::exchange(events, {});
  }
  std::vector<Route> TakeRoutes() {
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(routes, {});
  }
};

// Delivers nothing and reports to a SocketEvents that it does not own and that must outlive it.
// Group sends and Stop leave no trace, so the events hold only sends to a single address and queue
// clears.
class OrderedSocket : public InterfaceSocket {
 public:
  explicit OrderedSocket(SocketEvents* events, in_addr_t local = 0)
      : events_(events), local_(local) {}
  void SendToGroup(const char*, int) override {}
  void SendTo(const char* data, int length, const sockaddr_in& to) override {
    // One send makes two records under two separate locks, so sends from two threads may be
    // ordered differently in events and in routes. The length ends the text; no terminating zero
    // is needed.
    events_->Add("send " + std::string(data, length));
    events_->AddRoute(
        {Ipv4ToText(local_), Ipv4ToText(to.sin_addr.s_addr), std::string(data, length)});
  }
  void ClearQueue() override { events_->Add("clear"); }
  void Stop() override {}

 private:
  SocketEvents* events_;
  in_addr_t local_;
};

// Gives fixed answers: set_enabled reports success without changing anything, and there is no
// source to follow.
class FakeTrack : public webrtc::VideoTrackInterface {
 public:
  std::string kind() const override { return kVideoKind; }
  std::string id() const override { return "video_label"; }
  bool enabled() const override { return true; }
  bool set_enabled(bool) override { return true; }
  webrtc::VideoTrackSourceInterface* GetSource() const override { return nullptr; }
};

// Owns the capturer so that it lives as long as the source. Sinks are ignored, so no frame is ever
// delivered.
class FakeSource : public webrtc::VideoTrackSourceInterface {
 public:
  explicit FakeSource(std::unique_ptr<cricket::VideoCapturer> capturer)
      : capturer(std::move(capturer)) {}
  bool is_screencast() const override { return true; }
  void AddOrUpdateSink(rtc::VideoSinkInterface<webrtc::VideoFrame>*,
                       const rtc::VideoSinkWants&) override {}
  void RemoveSink(rtc::VideoSinkInterface<webrtc::VideoFrame>*) override {}
  std::unique_ptr<cricket::VideoCapturer> capturer;
};

class FakeSender : public webrtc::RtpSenderInterface {
 public:
  explicit FakeSender(rtc::scoped_refptr<webrtc::MediaStreamTrackInterface> track)
      : track_(std::move(track)) {
    // A default RtpParameters has no encodings, and whoever reads or limits encodings[0] needs an
    // entry there.
    parameters.encodings.resize(1);
  }
  rtc::scoped_refptr<webrtc::MediaStreamTrackInterface> track() const override { return track_; }
  std::vector<std::string> stream_ids() const override { return {"stream_id"}; }
  std::string id() const override { return "sender"; }
  webrtc::RtpParameters GetParameters() const override { return parameters; }
  // Accepts any parameters, without checking that they came from a preceding GetParameters.
  webrtc::RTCError SetParameters(const webrtc::RtpParameters& p) override {
    parameters = p;
    return webrtc::RTCError::OK();
  }
  webrtc::RtpParameters parameters;

 private:
  rtc::scoped_refptr<webrtc::MediaStreamTrackInterface> track_;
};

// Records the calls the controller makes, as short lines.
class FakePeerConnection : public webrtc::PeerConnectionInterface {
 public:
  // The observer is never called, so no offer appears by itself: a test continues by calling the
  // conductor's OnSuccess with a description of its own.
  void CreateOffer(webrtc::CreateSessionDescriptionObserver*,
                   const RTCOfferAnswerOptions&) override {
    events.push_back("create-offer");
  }
  void SetLocalDescription(webrtc::SetSessionDescriptionObserver*,
                           webrtc::SessionDescriptionInterface* desc) override {
    // The description is owned by this call, so its type has to be read before the delete.
    events.push_back(std::string("local ") + desc->type());
    delete desc;
  }
  void SetRemoteDescription(webrtc::SetSessionDescriptionObserver* observer,
                            webrtc::SessionDescriptionInterface* desc) override {
    events.push_back(std::string("remote ") + desc->type());
    delete desc;
    // Only a refusal is reported; after an accepted description the observer hears nothing.
    if (refuse_remote && observer) {
      // The observer may arrive without any other reference. Holding one keeps it alive during
      // OnFailure and destroys it afterwards if nobody else owns it.
      rtc::scoped_refptr<webrtc::SetSessionDescriptionObserver> hold(observer);
      observer->OnFailure(webrtc::RTCError(webrtc::RTCErrorType::UNSUPPORTED_PARAMETER, "refused"));
    }
  }
  // The candidate is only borrowed here, unlike the descriptions above, so it is not deleted.
  bool AddIceCandidate(const webrtc::IceCandidateInterface* candidate) override {
    std::string text;
    candidate->ToString(&text);
    events.push_back("candidate " + text);
    return true;
  }
  webrtc::RTCErrorOr<rtc::scoped_refptr<webrtc::RtpSenderInterface>> AddTrack(
      rtc::scoped_refptr<webrtc::MediaStreamTrackInterface> track,
      const std::vector<std::string>&) override {
    rtc::scoped_refptr<webrtc::RtpSenderInterface> sender(
        new rtc::RefCountedObject<FakeSender>(track));
    // The caller and the list share one sender object, so limits set on it later are visible to
    // the test.
    senders.push_back(sender);
    return sender;
  }
  std::vector<rtc::scoped_refptr<webrtc::RtpSenderInterface>> GetSenders() const override {
    return senders;
  }
  webrtc::RTCError SetBitrate(const webrtc::BitrateSettings& bitrate) override {
    this->bitrate = bitrate;
    return webrtc::RTCError::OK();
  }
  SignalingState signaling_state() override { return kStable; }
  IceConnectionState ice_connection_state() override { return kIceConnectionNew; }
  // Changes no state and calls no observer; the object goes on recording whatever is called after
  // it.
  void Close() override { events.push_back("close"); }

  std::vector<std::string> events;
  std::vector<rtc::scoped_refptr<webrtc::RtpSenderInterface>> senders;
  webrtc::BitrateSettings bitrate;
  bool refuse_remote = false;  // the answer is refused, as one without a sendable format is
};

// Produces no frames and ignores the format given to Start; the requested size is recorded by the
// hook in MediaOver instead.
class FakeCapturer : public cricket::VideoCapturer {
 public:
  cricket::CaptureState Start(const cricket::VideoFormat&) override {
    running = true;
    return cricket::CS_RUNNING;
  }
  void Stop() override { running = false; }
  bool IsRunning() override { return running; }
  bool IsScreencast() const override { return true; }
  bool GetPreferredFourccs(std::vector<uint32_t>*) override { return false; }
  bool running = false;
};

// The factory and what it made; every connection is kept for the test to look at.
class FakeFactory : public webrtc::PeerConnectionFactoryInterface {
 public:
  void SetOptions(const Options&) override {}
  rtc::scoped_refptr<webrtc::PeerConnectionInterface> CreatePeerConnection(
      const webrtc::PeerConnectionInterface::RTCConfiguration& configuration, void*, void*,
      webrtc::PeerConnectionObserver*) override {
    // An unset option counts as on, so false appears only when the configuration turns DTLS off
    // explicitly.
    dtls.push_back(configuration.enable_dtls_srtp.value_or(true));
    rtc::scoped_refptr<FakePeerConnection> pc(new rtc::RefCountedObject<FakePeerConnection>());
    // This reference keeps the connection readable after the controller has closed and released
    // it.
    connections.push_back(pc);
    return pc;
  }
  webrtc::RTCErrorOr<rtc::scoped_refptr<webrtc::PeerConnectionInterface>>
  CreatePeerConnectionOrError(
      const webrtc::PeerConnectionInterface::RTCConfiguration& configuration,
      webrtc::PeerConnectionObserver* observer) override {
    // Both ways of creating a connection fill the same lists, so a test need not know which one is
    // used.
    return CreatePeerConnection(configuration, nullptr, nullptr, observer);
  }
  rtc::scoped_refptr<webrtc::VideoTrackSourceInterface> CreateVideoSource(
      std::unique_ptr<cricket::VideoCapturer> capturer) override {
    return new rtc::RefCountedObject<FakeSource>(std::move(capturer));
  }
  rtc::scoped_refptr<webrtc::VideoTrackInterface> CreateVideoTrack(
      const std::string&, webrtc::VideoTrackSourceInterface*) override {
    return new rtc::RefCountedObject<FakeTrack>();
  }

  // The newest connection, or null before the first; the pointer is borrowed from the list.
  FakePeerConnection* last() { return connections.empty() ? nullptr : connections.back().get(); }

  std::vector<bool> dtls;
  std::vector<rtc::scoped_refptr<FakePeerConnection>> connections;
  struct Opened {
    int width, height, fps;
  };
  std::vector<Opened> capturers;
};

// The make_factory hook holds a counted reference, so the factory lives at least as long as that
// hook.
inline SessionMedia MediaOver(rtc::scoped_refptr<FakeFactory> factory) {
  SessionMedia media;
  media.make_audio_module = [] { return rtc::scoped_refptr<webrtc::AudioDeviceModule>(); };
  media.make_factory = [factory](rtc::Thread*, rtc::scoped_refptr<webrtc::AudioDeviceModule>) {
    return rtc::scoped_refptr<webrtc::PeerConnectionFactoryInterface>(factory);
  };
  // The capturer hook holds a plain pointer and relies on make_factory's reference; copied out and
  // kept alone, it would not keep the factory alive.
  FakeFactory* raw = factory.get();
  media.open_screen_capturer = [raw](int width, int height, int fps) {
    raw->capturers.push_back({width, height, fps});
    return std::unique_ptr<cricket::VideoCapturer>(std::make_unique<FakeCapturer>());
  };
  return media;
}

}  // namespace conductortest

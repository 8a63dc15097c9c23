#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <fstream>
#include <sys/syscall.h>
#include <unistd.h>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/forged_udp.h"
#include "tests/support/netns_udp_socket.h"
#include "tests/support/resident_memory.h"
#include "tools/receiver-sim/webrtcbin_answerer.h"
#include "webrtc/base/logging.h"
#include "webrtc/base/thread.h"
#include "webrtc/gst_handles.h"
#include "webrtc/gst_log_route.h"
#include "webrtc/peer_connection_factory_interface.h"

namespace webrtc {
namespace {

using namespace std::chrono_literals;

// Synthetic I420 frames of one colour at about 30 per second, from a thread of its own.
class TestCapturer : public cricket::VideoCapturer {
 public:
  TestCapturer(int width, int height) : width_(width), height_(height) {
    SetSupportedFormats({cricket::VideoFormat(
        width, height, cricket::VideoFormat::FpsToInterval(30), cricket::FOURCC_I420)});
  }
  ~TestCapturer() override { Stop(); }

  cricket::CaptureState Start(const cricket::VideoFormat& format) override {
    if (thread_.joinable()) return cricket::CS_FAILED;
    SetCaptureFormat(&format);
    running_ = true;
    thread_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      while (running_) {
        lock.unlock();
        auto buffer = I420Buffer::Create(width_, height_);
        memset(buffer->MutableDataY(), 81, buffer->StrideY() * height_);
        memset(buffer->MutableDataU(), 90, buffer->StrideU() * buffer->ChromaHeight());
        memset(buffer->MutableDataV(), 240, buffer->StrideV() * buffer->ChromaHeight());
        OnFrame(VideoFrame(buffer, 0, 0, kVideoRotation_0), width_, height_);
        lock.lock();
        // A stop ends the pause at once, as the screen capture's does.
        stopped_.wait_for(lock, 33ms, [this] { return !running_; });
      }
    });
    return cricket::CS_RUNNING;
  }
  void Stop() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running_ = false;
    }
    stopped_.notify_all();
    if (thread_.joinable()) thread_.join();
    SetCaptureFormat(nullptr);
  }
  bool IsRunning() override { return thread_.joinable(); }
  bool IsScreencast() const override { return true; }
  bool GetPreferredFourccs(std::vector<uint32_t>* fourccs) override {
    if (!fourccs) return false;
    fourccs->push_back(cricket::FOURCC_I420);
    return true;
  }

 private:
  const int width_;
  const int height_;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool running_ = false;  // guarded by mutex_
  std::thread thread_;
};

// The offer with only the payload types of one codec left: a receiver that takes nothing else.
std::string OnlyCodec(const std::string& sdp, const std::string& codec) {
  std::istringstream in(sdp);
  std::vector<std::string> lines;
  std::set<std::string> kept;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (line.rfind("a=rtpmap:", 0) == 0 && line.find(" " + codec + "/") != std::string::npos)
      kept.insert(line.substr(9, line.find(' ') - 9));
  }
  std::string out;
  for (const std::string& line : lines) {
    if (line.rfind("m=video ", 0) == 0) {
      std::istringstream fields(line);
      std::string field, media;
      for (int i = 0; i < 3 && fields >> field; ++i) media += field + " ";
      while (fields >> field)
        if (kept.count(field)) media += field + " ";
      media.pop_back();
      out += media + "\r\n";
      continue;
    }
    bool other_payload = false;
    for (const char* prefix : {"a=rtpmap:", "a=fmtp:", "a=rtcp-fb:"}) {
      std::string p(prefix);
      if (line.rfind(p, 0) == 0) {
        std::string pt = line.substr(p.size(), line.find(' ') - p.size());
        other_payload = !kept.count(pt);
      }
    }
    if (!other_payload) out += line + "\r\n";
  }
  return out;
}

// An encoder as slow as openh264 with a large frame on a loaded machine: every frame, and the
// set-up for its input format, keeps the encoder's streaming thread and its object lock for a
// while, as openh264enc does around its encode.
class SlowEncoder {
 public:
  explicit SlowEncoder(std::chrono::milliseconds per_frame)
      : per_frame_(per_frame),
        hook_(g_signal_add_emission_hook(g_signal_lookup("element-added", GST_TYPE_BIN), 0,
                                         &SlowEncoder::OnElementAdded, this, nullptr)) {}
  ~SlowEncoder() {
    g_signal_remove_emission_hook(g_signal_lookup("element-added", GST_TYPE_BIN), hook_);
  }
  SlowEncoder(const SlowEncoder&) = delete;
  SlowEncoder& operator=(const SlowEncoder&) = delete;

 private:
  static gboolean OnElementAdded(GSignalInvocationHint*, guint count, const GValue* values,
                                 gpointer self) {
    if (count < 2) return TRUE;
    auto* element = GST_ELEMENT(g_value_get_object(&values[1]));
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || g_strcmp0(GST_OBJECT_NAME(factory), "openh264enc") != 0) return TRUE;
    GstPadPtr input(gst_element_get_static_pad(element, "sink"));
    gst_pad_add_probe(
        input.get(),
        GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
        &SlowEncoder::Encode, self, nullptr);
    return TRUE;
  }
  static GstPadProbeReturn Encode(GstPad* pad, GstPadProbeInfo* info, gpointer self) {
    if ((GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) &&
        GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_CAPS) {
      return GST_PAD_PROBE_OK;
    }
    GstObject* encoder = GST_OBJECT_PARENT(pad);
    GST_OBJECT_LOCK(encoder);
    std::this_thread::sleep_for(static_cast<SlowEncoder*>(self)->per_frame_);
    GST_OBJECT_UNLOCK(encoder);
    return GST_PAD_PROBE_OK;
  }

  const std::chrono::milliseconds per_frame_;
  const gulong hook_;
};

// Nanoseconds a thread of this process has spent ready to run but waiting for a CPU.
int64_t RunQueueWaitNs(pid_t tid) {
  std::ifstream schedstat("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  int64_t on_cpu = 0, waiting = 0;
  schedstat >> on_cpu >> waiting;
  return waiting;
}

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The signalling thread's time as the program would not have it: its own pauses between turns
// of its context (a loaded machine may take a while to bring it back from one), and the time it
// was ready to run but given no CPU.
class LostTime {
 public:
  // The signalling thread, between turns of its context.
  void Pause(std::chrono::milliseconds pause) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      tid_ = static_cast<pid_t>(syscall(SYS_gettid));
      pause_start_ns_ = SteadyNs();
      pause_queued_ns_ = RunQueueWaitNs(tid_);
    }
    std::this_thread::sleep_for(pause);
    std::lock_guard<std::mutex> lock(mutex_);
    paused_ns_ += SteadyNs() - pause_start_ns_;
    queued_in_pauses_ns_ += RunQueueWaitNs(tid_) - pause_queued_ns_;
    pause_start_ns_ = 0;
  }
  // Any thread: the signalling thread's lost time so far, a pause under way included.
  int64_t Ns() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!tid_) return 0;
    const int64_t queued = RunQueueWaitNs(tid_);
    int64_t paused = paused_ns_;
    int64_t queued_in_pauses = queued_in_pauses_ns_;
    if (pause_start_ns_) {
      paused += SteadyNs() - pause_start_ns_;
      queued_in_pauses += queued - pause_queued_ns_;
    }
    // A pause's wait for a CPU is part of its time already.
    return paused + queued - queued_in_pauses;
  }

 private:
  mutable std::mutex mutex_;
  pid_t tid_ = 0;
  int64_t pause_start_ns_ = 0;  // 0 when not pausing
  int64_t pause_queued_ns_ = 0;
  int64_t paused_ns_ = 0;
  int64_t queued_in_pauses_ns_ = 0;
};
LostTime g_lost_time;

// How long tasks posted to the signalling thread wait before it runs them, its lost time left
// out: one is posted every 10 ms from a thread of its own, as the program's other threads post
// to its UI thread.
class PostedTaskDelay {
 public:
  explicit PostedTaskDelay(rtc::Thread* thread)
      : state_(std::make_shared<State>()), poster_([this, thread] {
          while (running_) {
            const int64_t lost_before = g_lost_time.Ns();
            // When the task was surely queued: this thread too may stall before it posts.
            auto posted = std::make_shared<std::atomic<int64_t>>(SteadyNs());
            thread->PostTask([state = state_, posted, lost_before] {
              const auto waited = std::chrono::nanoseconds(SteadyNs() - posted->load() -
                                                           (g_lost_time.Ns() - lost_before));
              std::lock_guard<std::mutex> lock(state->mutex);
              state->longest = std::max(state->longest, waited);
            });
            posted->store(SteadyNs());
            std::this_thread::sleep_for(10ms);
          }
        }) {}
  ~PostedTaskDelay() {
    running_ = false;
    poster_.join();
  }
  std::chrono::milliseconds longest() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return std::chrono::duration_cast<std::chrono::milliseconds>(state_->longest);
  }

 private:
  struct State {
    std::mutex mutex;
    std::chrono::nanoseconds longest{};
  };
  const std::shared_ptr<State> state_;
  std::atomic<bool> running_{true};
  std::thread poster_;
};

// Turns the main thread's GLib context (the signalling thread here) until done or timeout.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_lost_time.Pause(5ms);
  }
  return true;
}

int ThreadCount() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') ++count;
    }
    closedir(dir);
  }
  return count;
}

struct Observer : PeerConnectionObserver, CreateSessionDescriptionObserver {
  void OnIceCandidate(const IceCandidateInterface* candidate) override {
    std::string text;
    candidate->ToString(&text);
    EXPECT_TRUE(thread->IsCurrent());
    candidates.push_back({candidate->sdp_mid(), candidate->sdp_mline_index(), text});
  }
  void OnIceConnectionChange(PeerConnectionInterface::IceConnectionState state) override {
    EXPECT_TRUE(thread->IsCurrent());
    states.push_back(state);
  }
  void OnSuccess(SessionDescriptionInterface* desc) override {
    EXPECT_TRUE(thread->IsCurrent());
    offer.reset(desc);
  }
  void OnFailure(RTCError error) override { failure = error.message(); }
  void AddRef() const override {}
  rtc::RefCountReleaseStatus Release() const override {
    return rtc::RefCountReleaseStatus::kOtherRefsRemained;
  }
  bool Saw(PeerConnectionInterface::IceConnectionState state) const {
    return std::find(states.begin(), states.end(), state) != states.end();
  }

  rtc::Thread* thread = nullptr;
  struct Candidate {
    std::string mid;
    int index;
    std::string text;
  };
  std::vector<Candidate> candidates;
  std::vector<PeerConnectionInterface::IceConnectionState> states;
  std::unique_ptr<SessionDescriptionInterface> offer;
  std::string failure;
};

// The answerer's results, handed over from its threads.
struct AnswerListener : MediaAnswerer::Listener {
  void OnAnswerCreated(const std::string& sdp) override {
    std::lock_guard<std::mutex> lock(mutex);
    answer = sdp;
  }
  void OnLocalCandidate(const std::string& mid, int index, const std::string& candidate) override {
    std::lock_guard<std::mutex> lock(mutex);
    candidates.push_back({mid, index, candidate});
  }
  std::mutex mutex;
  std::string answer;
  std::vector<Observer::Candidate> candidates;
};

struct SetObserver : SetSessionDescriptionObserver {
  void OnSuccess() override { ++successes; }
  void OnFailure(RTCError) override { ++failures; }
  std::atomic<int> successes{0};
  std::atomic<int> failures{0};
};

// Ends the receiver's session and expects the connection to report it gone: disconnected
// within 8 s, failed within failed_within.
void ExpectGoneNoticed(Observer* observer, WebrtcbinAnswerer* answerer,
                       std::chrono::milliseconds failed_within) {
  answerer->OnSessionEnded();
  const auto gone = std::chrono::steady_clock::now();
  ASSERT_TRUE(RunUntil(
      [&] { return observer->Saw(PeerConnectionInterface::kIceConnectionDisconnected); }, 15s))
      << "the gone receiver is still taken for connected";
  EXPECT_LT(std::chrono::steady_clock::now() - gone, 8s);
  ASSERT_TRUE(
      RunUntil([&] { return observer->Saw(PeerConnectionInterface::kIceConnectionFailed); }, 15s));
  EXPECT_LT(std::chrono::steady_clock::now() - gone, failed_within);
}

class PeerConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signaling_ = rtc::Thread::WrapCurrent();
    factory_ = CreatePeerConnectionFactory(nullptr, nullptr, signaling_.get(), nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(factory_);
    PeerConnectionFactoryInterface::Options options;
    // Loopback only: the test never leaves the host.
    options.network_ignore_mask = PeerConnectionFactoryInterface::ADAPTER_TYPE_ETHERNET |
                                  PeerConnectionFactoryInterface::ADAPTER_TYPE_WIFI |
                                  PeerConnectionFactoryInterface::ADAPTER_TYPE_VPN;
    factory_->SetOptions(options);
  }
  void TearDown() override {
    factory_ = nullptr;
    RunUntil([] { return false; }, 50ms);
  }

  // One share up to decoded frames: offer, answer, candidates both ways, ICE connected.
  // edit_offer, when given, changes the offer the answerer sees; at_receiver, when given, runs
  // the answerer's calls (on a thread of the receiver's own, as a real receiver would).
  void Connect(Observer* observer, WebrtcbinAnswerer* answerer, AnswerListener* listener,
               rtc::scoped_refptr<PeerConnectionInterface>* pc,
               const std::function<std::string(const std::string&)>& edit_offer = {},
               std::function<void(std::function<void()>)> at_receiver = {}) {
    if (!at_receiver) at_receiver = [](std::function<void()> call) { call(); };
    observer->thread = signaling_.get();
    answerer->SetListener(listener);
    PeerConnectionInterface::RTCConfiguration config;
    config.enable_dtls_srtp = true;
    *pc = factory_->CreatePeerConnection(config, nullptr, nullptr, observer);
    ASSERT_TRUE(*pc);
    auto source = factory_->CreateVideoSource(std::make_unique<TestCapturer>(640, 360));
    auto track = factory_->CreateVideoTrack("video_label", source.get());
    ASSERT_TRUE((*pc)->AddTrack(track, {"stream_id"}).ok());
    (*pc)->CreateOffer(observer, PeerConnectionInterface::RTCOfferAnswerOptions());
    ASSERT_TRUE(RunUntil([&] { return observer->offer || !observer->failure.empty(); }, 10s));
    ASSERT_TRUE(observer->offer) << observer->failure;
    std::string offer_sdp;
    observer->offer->ToString(&offer_sdp);
    offer_sdp_ = offer_sdp;
    const std::string offered = edit_offer ? edit_offer(offer_sdp) : offer_sdp;
    at_receiver([answerer, offered] { answerer->OnOffer(offered); });
    ASSERT_TRUE(RunUntil(
        [&] {
          std::lock_guard<std::mutex> lock(listener->mutex);
          return !listener->answer.empty();
        },
        10s));
    auto set_local = new rtc::RefCountedObject<SetObserver>();
    rtc::scoped_refptr<SetObserver> keep_local(set_local);
    (*pc)->SetLocalDescription(set_local, observer->offer.release());
    std::string answer;
    {
      std::lock_guard<std::mutex> lock(listener->mutex);
      answer = listener->answer;
    }
    auto set_remote = new rtc::RefCountedObject<SetObserver>();
    rtc::scoped_refptr<SetObserver> keep_remote(set_remote);
    (*pc)->SetRemoteDescription(
        set_remote, CreateSessionDescription(SdpType::kAnswer, answer, nullptr).release());
    size_t given = 0, taken = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
          for (; given < observer->candidates.size(); ++given) {
            const auto c = observer->candidates[given];
            at_receiver([answerer, c] { answerer->OnRemoteCandidate(c.mid, c.index, c.text); });
          }
          std::lock_guard<std::mutex> lock(listener->mutex);
          for (; taken < listener->candidates.size(); ++taken) {
            const auto& c = listener->candidates[taken];
            std::unique_ptr<IceCandidateInterface> candidate(
                CreateIceCandidate(c.mid, c.index, c.text, nullptr));
            EXPECT_TRUE(candidate && (*pc)->AddIceCandidate(candidate.get())) << c.text;
          }
          return observer->Saw(PeerConnectionInterface::kIceConnectionConnected);
        },
        20s));
    EXPECT_EQ(set_local->successes, 1);
    EXPECT_EQ(set_remote->successes, 1);
    // The ignore mask leaves ICE the loopback address alone.
    for (const auto& c : observer->candidates)
      EXPECT_NE(c.text.find(" 127.0.0.1 "), std::string::npos) << c.text;
  }

  // One whole share: connected, `frames` decoded by the receiver, closed on both sides.
  void ShareAndClose(int frames) {
    Observer observer;
    WebrtcbinAnswerer answerer({"127.0.0.1"});
    AnswerListener listener;
    rtc::scoped_refptr<PeerConnectionInterface> pc;
    Connect(&observer, &answerer, &listener, &pc);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunUntil([&] { return answerer.frames_decoded() >= frames; }, 20s));
    pc->Close();
    pc = nullptr;
    answerer.OnSessionEnded();
    RunUntil([] { return false; }, 200ms);
  }

  std::unique_ptr<rtc::Thread> signaling_;
  rtc::scoped_refptr<PeerConnectionFactoryInterface> factory_;
  std::string offer_sdp_;
};

TEST_F(PeerConnectionTest, SharesDecodableVideoAndClosesWithoutALostConnection) {
  Observer observer;
  WebrtcbinAnswerer answerer({"127.0.0.1"});
  AnswerListener listener;
  rtc::scoped_refptr<PeerConnectionInterface> pc;
  Connect(&observer, &answerer, &listener, &pc);
  ASSERT_FALSE(HasFatalFailure());

  // H.264 first, the High-profile format among the H.264 entries, then VP8.
  size_t h264 = offer_sdp_.find("H264/90000");
  size_t high = offer_sdp_.find("profile-level-id=64001f");
  size_t vp8 = offer_sdp_.find("VP8/90000");
  ASSERT_NE(h264, std::string::npos);
  ASSERT_NE(high, std::string::npos);
  ASSERT_NE(vp8, std::string::npos);
  EXPECT_LT(h264, high);
  EXPECT_LT(high, vp8);
  EXPECT_NE(offer_sdp_.find("a=sendonly"), std::string::npos);
  for (const auto& c : observer.candidates) EXPECT_NE(c.text.find("127.0.0.1"), std::string::npos);

  ASSERT_TRUE(RunUntil([&] { return answerer.frames_decoded() >= 10; }, 20s));
  EXPECT_EQ(answerer.last_width(), 640);
  EXPECT_EQ(answerer.last_height(), 360);
  int y = 0, u = 0, v = 0;
  ASSERT_TRUE(answerer.SampleLastFrame(320, 180, &y, &u, &v));
  EXPECT_NEAR(y, 81, 12);
  EXPECT_NEAR(u, 90, 12);
  EXPECT_NEAR(v, 240, 12);

  size_t reported = observer.states.size();
  pc->Close();
  RunUntil([] { return false; }, 500ms);
  EXPECT_EQ(observer.states.size(), reported) << "a close must not be reported";
  EXPECT_EQ(pc->ice_connection_state(), PeerConnectionInterface::kIceConnectionClosed);
  pc = nullptr;
}

// The chain made ahead of the answer is for the first offered format; an answer that picks
// another one still gets video, from a chain of its own.
TEST_F(PeerConnectionTest, AnAnswerPickingAnotherFormatThanTheFirstStillGetsVideo) {
  Observer observer;
  WebrtcbinAnswerer answerer({"127.0.0.1"});
  AnswerListener listener;
  rtc::scoped_refptr<PeerConnectionInterface> pc;
  Connect(&observer, &answerer, &listener, &pc,
          [](const std::string& offer) { return OnlyCodec(offer, "VP8"); });
  ASSERT_FALSE(HasFatalFailure());
  {
    std::lock_guard<std::mutex> lock(listener.mutex);
    ASSERT_NE(listener.answer.find("VP8/90000"), std::string::npos);
    ASSERT_EQ(listener.answer.find("H264/90000"), std::string::npos);
  }
  ASSERT_TRUE(RunUntil([&] { return answerer.frames_decoded() >= 10; }, 20s));
  EXPECT_EQ(answerer.last_width(), 640);
  int y = 0, u = 0, v = 0;
  ASSERT_TRUE(answerer.SampleLastFrame(320, 180, &y, &u, &v));
  EXPECT_NEAR(y, 81, 12);
  pc->Close();
  pc = nullptr;
}

// The first frame is not left waiting for the answer: the capture (and the encoder for the first
// offered format) start once the track is added, while the offer and answer travel.
TEST_F(PeerConnectionTest, TheCaptureStartsBeforeTheAnswer) {
  Observer observer;
  observer.thread = signaling_.get();
  PeerConnectionInterface::RTCConfiguration config;
  config.enable_dtls_srtp = true;
  auto pc = factory_->CreatePeerConnection(config, nullptr, nullptr, &observer);
  ASSERT_TRUE(pc);
  auto capturer = std::make_unique<TestCapturer>(640, 360);
  TestCapturer* capture = capturer.get();
  auto source = factory_->CreateVideoSource(std::move(capturer));
  auto track = factory_->CreateVideoTrack("video_label", source.get());
  ASSERT_TRUE(pc->AddTrack(track, {"stream_id"}).ok());
  pc->CreateOffer(&observer, PeerConnectionInterface::RTCOfferAnswerOptions());
  ASSERT_TRUE(RunUntil([&] { return observer.offer || !observer.failure.empty(); }, 10s));
  ASSERT_TRUE(observer.offer) << observer.failure;
  EXPECT_TRUE(RunUntil([&] { return capture->IsRunning(); }, 5s))
      << "the capture waits for the answer";
  pc->Close();
  EXPECT_FALSE(capture->IsRunning()) << "a closed connection leaves the capture running";
  pc = nullptr;
}

// The signalling thread is the program's UI thread: nothing of a share may keep it waiting for
// the encoder, neither the set-up, nor the encoder's settings while it runs, nor the teardown.
TEST_F(PeerConnectionTest, TheSignallingThreadAnswersWithin50MsWhileTheEncoderIsSlow) {
  // webrtcbin's plugins loaded, as the program's media warm-up loads them before a share.
  {
    Observer warm_up;
    PeerConnectionInterface::RTCConfiguration config;
    config.enable_dtls_srtp = true;
    auto pc = factory_->CreatePeerConnection(config, nullptr, nullptr, &warm_up);
    ASSERT_TRUE(pc);
    pc->Close();
  }
  SlowEncoder slow(300ms);
  rtc::Thread receiver;
  ASSERT_TRUE(receiver.Start());
  Observer observer;
  WebrtcbinAnswerer answerer({"127.0.0.1"});
  AnswerListener listener;
  rtc::scoped_refptr<PeerConnectionInterface> pc;
  auto delay = std::make_unique<PostedTaskDelay>(signaling_.get());
  Connect(&observer, &answerer, &listener, &pc, {},
          [&receiver](std::function<void()> call) { receiver.PostTask(std::move(call)); });
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(RunUntil([&] { return answerer.frames_decoded() >= 3; }, 30s));
  // Rate ticks set the encoder's bitrate and limits while it runs.
  RunUntil([] { return false; }, 2500ms);
  pc->Close();
  pc = nullptr;
  RunUntil([] { return false; }, 500ms);
  const std::chrono::milliseconds longest = delay->longest();
  delay.reset();
  EXPECT_LT(longest, 50ms) << "a posted task waited " << longest.count() << " ms";
  receiver.Stop();
}

TEST_F(PeerConnectionTest, ReportsDisconnectedWhenTheReceiverGoesAway) {
  Observer observer;
  WebrtcbinAnswerer answerer({"127.0.0.1"});
  AnswerListener listener;
  rtc::scoped_refptr<PeerConnectionInterface> pc;
  Connect(&observer, &answerer, &listener, &pc);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(RunUntil([&] { return answerer.frames_decoded() >= 5; }, 20s));
  // Alive: a few seconds pass without a false alarm.
  RunUntil([] { return false; }, 5s);
  EXPECT_FALSE(observer.Saw(PeerConnectionInterface::kIceConnectionDisconnected));

  ExpectGoneNoticed(&observer, &answerer, 15s);
  pc->Close();
}

// A receiver that answers and then goes quiet: the answer is applied, frames flow into the send
// chain, and the DTLS handshake that they wait for never comes. Closing must not wait for it.
TEST_F(PeerConnectionTest, ClosesPromptlyWhenAnsweredButNeverConnected) {
  for (bool with_candidates : {false, true}) {
    SCOPED_TRACE(with_candidates ? "remote candidates applied" : "no remote candidates");
    Observer observer;
    observer.thread = signaling_.get();
    WebrtcbinAnswerer answerer({"127.0.0.1"});
    AnswerListener listener;
    answerer.SetListener(&listener);
    PeerConnectionInterface::RTCConfiguration config;
    config.enable_dtls_srtp = true;
    auto pc = factory_->CreatePeerConnection(config, nullptr, nullptr, &observer);
    ASSERT_TRUE(pc);
    auto source = factory_->CreateVideoSource(std::make_unique<TestCapturer>(640, 360));
    auto track = factory_->CreateVideoTrack("video_label", source.get());
    ASSERT_TRUE(pc->AddTrack(track, {"stream_id"}).ok());
    pc->CreateOffer(&observer, PeerConnectionInterface::RTCOfferAnswerOptions());
    ASSERT_TRUE(RunUntil([&] { return observer.offer != nullptr; }, 10s));
    std::string offer_sdp;
    observer.offer->ToString(&offer_sdp);
    answerer.OnOffer(offer_sdp);
    ASSERT_TRUE(RunUntil(
        [&] {
          std::lock_guard<std::mutex> lock(listener.mutex);
          return !listener.answer.empty();
        },
        10s));
    // The receiver goes away before any packet of ours reaches it.
    answerer.OnSessionEnded();
    pc->SetLocalDescription(nullptr, observer.offer.release());
    std::string answer;
    {
      std::lock_guard<std::mutex> lock(listener.mutex);
      answer = listener.answer;
    }
    pc->SetRemoteDescription(nullptr,
                             CreateSessionDescription(SdpType::kAnswer, answer, nullptr).release());
    if (with_candidates) {
      std::lock_guard<std::mutex> lock(listener.mutex);
      for (const auto& c : listener.candidates) {
        std::unique_ptr<IceCandidateInterface> candidate(
            CreateIceCandidate(c.mid, c.index, c.text, nullptr));
        if (candidate) pc->AddIceCandidate(candidate.get());
      }
    }
    // Frames reach the send chain and queue up behind the handshake.
    RunUntil([] { return false; }, 3s);
    EXPECT_FALSE(observer.Saw(PeerConnectionInterface::kIceConnectionConnected));

    std::atomic<bool> closed{false};
    std::thread guard([&closed] {
      for (int i = 0; i < 300 && !closed; ++i) std::this_thread::sleep_for(100ms);
      if (!closed) {
        fprintf(stderr, "Close() hung for 30 s\n");
        std::_Exit(1);
      }
    });
    auto started = std::chrono::steady_clock::now();
    pc->Close();
    closed = true;
    guard.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    pc = nullptr;
  }
}

// The offer as a WebRTC receiver expects it when asked to offer receiving video: a sendrecv
// section naming the track's stream, VP9 after VP8, NACK with its retransmission format, and
// no feedback the sender would not act on.
TEST_F(PeerConnectionTest, OfferIsWhatAWebRtcReceiverExpects) {
  Observer observer;
  observer.thread = signaling_.get();
  PeerConnectionInterface::RTCConfiguration config;
  config.enable_dtls_srtp = true;
  auto pc = factory_->CreatePeerConnection(config, nullptr, nullptr, &observer);
  ASSERT_TRUE(pc);
  auto source = factory_->CreateVideoSource(std::make_unique<TestCapturer>(640, 360));
  auto track = factory_->CreateVideoTrack("video_label", source.get());
  ASSERT_TRUE(pc->AddTrack(track, {"stream_id"}).ok());
  PeerConnectionInterface::RTCOfferAnswerOptions options;
  options.offer_to_receive_video = 1;
  options.offer_to_receive_audio = 0;
  pc->CreateOffer(&observer, options);
  ASSERT_TRUE(RunUntil([&] { return observer.offer || !observer.failure.empty(); }, 10s));
  ASSERT_TRUE(observer.offer) << observer.failure;
  std::string sdp;
  observer.offer->ToString(&sdp);
  SCOPED_TRACE(sdp);
  EXPECT_NE(sdp.find("a=sendrecv"), std::string::npos);
  EXPECT_EQ(sdp.find("a=sendonly"), std::string::npos);
  EXPECT_NE(sdp.find("a=msid:stream_id video_label"), std::string::npos);
  size_t vp8 = sdp.find("VP8/90000");
  size_t vp9 = sdp.find("VP9/90000");
  ASSERT_NE(vp8, std::string::npos);
  ASSERT_NE(vp9, std::string::npos);
  EXPECT_LT(vp8, vp9);
  EXPECT_NE(sdp.find("a=rtcp-fb:96 nack\r\n"), std::string::npos);
  EXPECT_NE(sdp.find(" rtx/90000"), std::string::npos);
  EXPECT_NE(sdp.find("apt=96"), std::string::npos);
  EXPECT_EQ(sdp.find("a=rtcp-fb:97 nack\r\n"), std::string::npos) << "NACK without resends";
  EXPECT_EQ(sdp.find("transport-cc"), std::string::npos);
  EXPECT_EQ(sdp.find("a=extmap"), std::string::npos);
  pc->Close();
}

TEST_F(PeerConnectionTest, RefusesAConnectionWithoutDtls) {
  Observer observer;
  observer.thread = signaling_.get();
  PeerConnectionInterface::RTCConfiguration config;
  config.enable_dtls_srtp = false;
  auto result = factory_->CreatePeerConnectionOrError(config, &observer);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().type(), RTCErrorType::UNSUPPORTED_PARAMETER);
  EXPECT_FALSE(factory_->CreatePeerConnection(config, nullptr, nullptr, &observer));
}

// GStreamer's warnings of one share, as the program's log gets them.
struct WarningLines : rtc::LogSink {
  WarningLines() {
    RouteGStreamerLogToRtcLog();
    rtc::LogMessage::AddLogToStream(this, rtc::LS_WARNING);
  }
  ~WarningLines() override { rtc::LogMessage::RemoveLogToStream(this); }
  void OnLogMessage(const std::string& message) override {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(message);
  }
  int Count(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    }));
  }
  std::mutex mutex;
  std::vector<std::string> lines;
};

// The RTP session knows the pipeline's latency before its first packet; without it GStreamer
// warns for every packet sent.
TEST_F(PeerConnectionTest, EveryPacketIsSentWithTheLatencyConfigured) {
  WarningLines log;
  ASSERT_NO_FATAL_FAILURE(ShareAndClose(30));
  EXPECT_EQ(log.Count("without knowing configured latency"), 0);
}

TEST_F(PeerConnectionTest, RepeatedSharesLeaveNoThreadsBehind) {
  auto share = [this] { ShareAndClose(3); };
  share();  // the first share makes process-wide things (certificate, thread pools)
  g_thread_pool_stop_unused_threads();
  int before = ThreadCount();
  for (int i = 0; i < 5; ++i) {
    share();
    ASSERT_FALSE(HasFatalFailure());
  }
  g_thread_pool_stop_unused_threads();
  RunUntil([] { return false; }, 500ms);
  EXPECT_LE(ThreadCount(), before + 2);
}

// The port of a candidate ("candidate:1 1 UDP 2015363327 127.0.0.1 45678 typ host").
uint16_t CandidatePort(const std::string& candidate) {
  std::istringstream fields(candidate);
  std::string field;
  for (int i = 0; i < 6 && fields >> field; ++i) {
  }
  return static_cast<uint16_t>(std::atoi(field.c_str()));
}

// The lines that the receiving path's elements (the ICE transport's queue, the DTLS-SRTP
// demultiplexer and decoders) add to the program's log, routed there as the program routes them.
class ReceivePathLogLines : public rtc::LogSink {
 public:
  ReceivePathLogLines() {
    RouteGStreamerLogToRtcLog();
    rtc::LogMessage::AddLogToStream(this, rtc::LS_WARNING);
  }
  ~ReceivePathLogLines() override { rtc::LogMessage::RemoveLogToStream(this); }
  void OnLogMessage(const std::string& message) override {
    for (const char* category : {"GStreamer webrtctransportreceivebin:", "GStreamer dtlssrtp",
                                 "GStreamer srtpdec:", "GStreamer dtlsdec:"}) {
      if (message.find(category) != std::string::npos) {
        ++lines_;
        return;
      }
    }
  }
  int lines() const { return lines_; }

 private:
  std::atomic<int> lines_{0};
};

// A third host on the link sending 5,000 junk datagrams a second to the sender's media port with
// the receiver's address and port on them: every shape an attacker tries, replays of the
// receiver's own packets among them.
class ForgedDatagramTest : public PeerConnectionTest {
 protected:
  void SetUp() override {
    PeerConnectionTest::SetUp();
    std::string error;
    sender_ = testsupport::ForgedUdpSender::Open(&error);
    if (!sender_) GTEST_SKIP() << error;
  }

  void StartFlood(const Observer& observer, AnswerListener& listener,
                  const WebrtcbinAnswerer& answerer) {
    testsupport::JunkFlood::Options options;
    ASSERT_FALSE(observer.candidates.empty());
    options.to = testsupport::Ipv4Address("127.0.0.1", CandidatePort(observer.candidates[0].text));
    {
      std::lock_guard<std::mutex> lock(listener.mutex);
      ASSERT_FALSE(listener.candidates.empty());
      options.claimed_from =
          testsupport::Ipv4Address("127.0.0.1", CandidatePort(listener.candidates[0].text));
    }
    options.per_second = 5000;
    options.peer_ssrc = answerer.rtcp_ssrc();
    for (auto& datagram : testsupport::CaptureUdp(options.claimed_from, options.to, 8, 3s))
      options.captured.push_back(std::move(datagram.payload));
    ASSERT_FALSE(options.captured.empty()) << "nothing of the receiver's to replay";
    using testsupport::JunkShape;
    options.shapes = {JunkShape::kRandom, JunkShape::kStun, JunkShape::kDtls,
                      JunkShape::kRtp,    JunkShape::kRtcp, JunkShape::kRtcpOfPeer,
                      JunkShape::kReplay};
    flood_ = std::make_unique<testsupport::JunkFlood>(std::move(sender_), options);
  }

  std::unique_ptr<testsupport::ForgedUdpSender> sender_;
  std::unique_ptr<testsupport::JunkFlood> flood_;
};

// The receiver asks for a key frame twice a second; junk claiming its address must neither
// crowd those requests out nor cost the sender memory or log lines.
TEST_F(ForgedDatagramTest, JunkFromTheReceiversAddressLeavesItsRequestsAnsweredAndCostsLittle) {
  Observer observer;
  WebrtcbinAnswerer answerer({"127.0.0.1"});
  answerer.SetStorm(2, 0);
  AnswerListener listener;
  rtc::scoped_refptr<PeerConnectionInterface> pc;
  Connect(&observer, &answerer, &listener, &pc);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(RunUntil([&] { return answerer.frames_decoded() >= 5; }, 20s));
  ReceivePathLogLines log;
  auto key_frames_in = [&answerer](std::chrono::seconds window) {
    int before = answerer.key_frames();
    RunUntil([] { return false; }, window);
    return answerer.key_frames() - before;
  };
  const int quiet = key_frames_in(10s);
  const int quiet_lines = log.lines();

  ASSERT_NO_FATAL_FAILURE(StartFlood(observer, listener, answerer));
  const double rss_before = ResidentMegabytes();
  const int frames_before = answerer.frames_decoded();
  const int attacked = key_frames_in(10s);
  const double rss_growth_mb = ResidentMegabytes() - rss_before;
  RecordProperty("junk_sent", std::to_string(flood_->sent()));
  RecordProperty("key_frames",
                 std::to_string(quiet) + " quiet, " + std::to_string(attacked) + " under junk");
  ASSERT_GE(flood_->sent(), 30000) << "the flood fell short";
  EXPECT_GE(attacked * 10, quiet * 7) << "key-frame requests were lost behind the junk";
  EXPECT_GE(answerer.frames_decoded() - frames_before, 150) << "the picture stalled";
  EXPECT_LE(log.lines() - quiet_lines, 10) << "junk writes the log";
  EXPECT_LT(rss_growth_mb, 10) << "junk costs memory";
  flood_.reset();
  pc->Close();
}

// A receiver that is gone is noticed as soon as without junk, though junk with its address
// keeps coming.
TEST_F(ForgedDatagramTest, NoticesTheReceiverGoneWhileJunkWithItsAddressKeepsComing) {
  Observer observer;
  WebrtcbinAnswerer answerer({"127.0.0.1"});
  AnswerListener listener;
  rtc::scoped_refptr<PeerConnectionInterface> pc;
  Connect(&observer, &answerer, &listener, &pc);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(RunUntil([&] { return answerer.frames_decoded() >= 5; }, 20s));
  ASSERT_NO_FATAL_FAILURE(StartFlood(observer, listener, answerer));
  RunUntil([] { return false; }, 2s);
  EXPECT_FALSE(observer.Saw(PeerConnectionInterface::kIceConnectionDisconnected));

  // Eight seconds of silence, and the tick that sees it.
  ExpectGoneNoticed(&observer, &answerer, 9500ms);
  flood_.reset();
  pc->Close();
}

}  // namespace
}  // namespace webrtc

/*
 * Runs a Conductor and a GroupTalkManager through whole screen-sharing sessions over fake windows,
 * sockets, addresses, media and time. Device messages enter as datagrams through Receive, Pump
 * runs the work they leave behind on the test's thread, and the recorded sends, boxes and
 * connection events show the outcome. The fake connection neither makes offers nor reports ICE
 * states, so the tests hand both to the conductor. Timeouts follow the fake clock, but the threads
 * that notice them sleep in real time, which is why some tests poll with WaitFor. Sent and
 * TakeRoutes empty what they return, so their order relative to Pump matters.
 */
#include "app/engine/conductor.h"
#include "app/engine/last_capturer.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/engine/group_talk_manager.h"
#include "app/engine/json_fields.h"
#include "app/engine/received_datagram.h"
#include "app/engine/signalling_message.h"
#include "tests/app/engine/conductor/conductor_fakes.h"
#include "tests/app/engine/engine_fakes.h"
#include "webrtc/session_description.h"

namespace {

using conductortest::FakeCapturer;
using conductortest::FakeFactory;
using conductortest::FakeMainWindow;
using conductortest::FakePeerConnection;
using conductortest::OrderedSocket;
using conductortest::SocketEvents;
using enginetest::Addr;
using enginetest::FakeAddressSource;
using enginetest::FakeClock;
using enginetest::Ip;
using PC = webrtc::PeerConnectionInterface;

constexpr char kGuid[] = "dev-1";
constexpr char kDeviceIp[] = "10.0.0.7";
constexpr char kStrangerIp[] = "10.0.0.99";
constexpr char kLocalIp[] = "10.0.0.1";
// One video section whose mid, video0, is the sdpMid that the tests' candidates carry.
constexpr char kSdp[] =
    "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n"
    "m=video 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=mid:video0\r\n";

// Only the port varies, so it identifies a candidate when a test checks order or count.
std::string Candidate(int port) {
  return "candidate:1 1 UDP 2015363327 10.0.0.7 " + std::to_string(port) + " typ host";
}

class ConductorTest : public ::testing::Test {
 protected:
  // Every socket made for the manager reports to the same sockets_ and carries its interface
  // address, so a test can tell which interface a datagram left through.
  ConductorTest()
      : manager_(clock_, std::make_unique<FakeAddressSource>(addresses_),
                 [this](CGroupTalkObserver*, in_addr_t local) {
                   return std::make_shared<OrderedSocket>(&sockets_, local);
                 }) {}

  void SetUp() override {
    addresses_->addresses = std::vector<uint32_t>{Ip(kLocalIp)};
    // The text lookup answers with T: and the key, so a looked-up text such as T:ZAL_TXT_KICKOUT
    // can be told from one the engine holds literally.
    conductor_ = new rtc::RefCountedObject<Conductor>(
        &manager_, &window_, conductortest::MediaOver(factory_), clock_,
        [](const std::wstring& key) { return L"T:" + key; });
    ASSERT_TRUE(conductor_->InitializePeerConnectionFactory());
    // The socket is opened on another thread, so wait in real time, at most about two seconds (200
    // steps of 10 ms).
    for (int i = 0; i < 200 && manager_.SocketCount() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(manager_.SocketCount(), 1u);
    // The device has to be known before a request, since a request to an unknown GUID ends at once
    // with a message box.
    Report(1280, 720, "SIM-1");
  }

  // Close leaves posted work behind, and Pump must run it while the conductor still exists; only
  // then is the fixture's reference dropped.
  void TearDown() override {
    conductor_->Close();
    Pump();
    conductor_ = nullptr;
  }

  // Takes the path of a real device message, so sizes such as 0 or 2147483647 reach the engine
  // unaltered.
  void Report(int width, int height, const std::string& model) {
    SignallingMessage report;
    report.Set("CMD", "ReportDevice")
        .Set("GUID", kGuid)
        .Set("DeviceName", "TV")
        .Set("Device", model)
        .Set("RecvResolutionW", int64_t{width})
        .Set("RecvResolutionH", int64_t{height});
    Receive(kDeviceIp, report.Write());
  }

  // Hands the text to the manager on the calling thread. Both addresses matter: a session listens
  // to its device's address only, and only on the interface it started on.
  void Receive(const char* from_ip, const std::string& text, const char* local_ip = kLocalIp) {
    ReceivedDatagram datagram;
    datagram.from = Addr(from_ip, 30001);
    datagram.local = Addr(local_ip, 30001);
    datagram.data = text;
    manager_.ParseDatagram(datagram);
  }

  // A device message of this session (or of the given SID) with a fresh MSGID.
  SignallingMessage FromDevice(const std::string& cmd, const std::string& sid) {
    SignallingMessage message;
    // The number rises with each call, also across sessions, so no two built messages count as
    // repeats. To test a repeat, keep the written text and receive it twice.
    message.Set("CMD", cmd).Set("SID", sid).Set("MSGID", std::to_string(++device_msgid_));
    return message;
  }
  SignallingMessage FromDevice(const std::string& cmd) {
    // The SID is read when the message is built: a text kept from an earlier session still carries
    // that session's SID.
    return FromDevice(cmd, conductor_->current_sid());
  }

  // Runs posted UI-thread messages and the signalling thread's tasks until both are idle.
  void Pump() {
    // Either kind of work can create the other, so the loop ends only after a round that found
    // neither. The glib call does not block, so a timer that is not yet due stays for a later
    // Pump. After 100 rounds it stops even if work keeps coming.
    for (int round = 0; round < 100; ++round) {
      bool any = false;
      std::pair<int, void*> posted;
      while (window_.TakePosted(&posted)) {
        conductor_->UIThreadCallback(posted.first, posted.second);
        any = true;
      }
      while (g_main_context_iteration(nullptr, FALSE)) any = true;
      if (!any) return;
    }
  }

  // What went out since the last call: "clear", or the CMD of each datagram sent.
  std::vector<std::string> Sent(std::vector<Json::Value>* messages = nullptr) {
    std::vector<std::string> out;
    for (const std::string& event : sockets_.Take()) {
      if (event == "clear") {
        out.push_back(event);
        continue;
      }
      // Drops the five characters of "send " so that only the JSON text is parsed. The result is
      // dereferenced unchecked, so every datagram must hold valid JSON.
      Json::Value message = *ParseJsonText(event.substr(5));
      out.push_back(ReadTextField(message, "CMD"));
      // Clears add nothing here, so the indexes of messages match those of the returned list only
      // as long as no clear precedes them.
      if (messages) messages->push_back(message);
    }
    return out;
  }

  // Request, accept and offer: the session waits for the device's answer.
  void StartAcceptedSession() {
    conductor_->ConnectToPeer(kGuid, false);
    Pump();
    Receive(kDeviceIp, FromDevice("ScreenSharedRS").Set("reply", "accept").Write());
    Pump();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(factory_->last(), nullptr);
    // Plays the part of the media stack, whose fake never delivers an offer. OnSuccess takes over
    // ownership of the released description.
    conductor_->OnSuccess(
        webrtc::CreateSessionDescription(webrtc::SdpType::kOffer, kSdp, nullptr).release());
    Pump();
    // Drops the request, the acknowledgement and the offer, so the next call shows only what the
    // test itself causes.
    Sent();
  }

  void Connect() {
    // The fake connection never calls its observer, so the state change is reported to the
    // conductor directly.
    conductor_->OnIceConnectionChange(PC::kIceConnectionConnected);
    Pump();
  }

  // Declaration order matters here: the manager uses the clock, the addresses and the socket
  // record, and the conductor uses all of those plus the window and the factory. Members are
  // destroyed in reverse, so each user goes before what it uses.
  FakeClock clock_;
  std::shared_ptr<FakeAddressSource::Shared> addresses_ =
      std::make_shared<FakeAddressSource::Shared>();
  SocketEvents sockets_;
  GroupTalkManager manager_;
  FakeMainWindow window_;
  rtc::scoped_refptr<FakeFactory> factory_{new rtc::RefCountedObject<FakeFactory>()};
  rtc::scoped_refptr<Conductor> conductor_;
  uint64_t device_msgid_ = 1000;
};

TEST_F(ConductorTest, RequestGoesToTheDeviceWithANewSessionId) {
  conductor_->ConnectToPeer(kGuid, false);
  Pump();
  std::vector<Json::Value> messages;
  EXPECT_EQ(Sent(&messages), std::vector<std::string>{"ScreenSharedRQ"});
  std::string sid = ReadTextField(messages[0], "SID");
  // Searching backwards from position 0 can match only at the start, so this checks a prefix.
  EXPECT_EQ(sid.rfind(kGuid, 0), 0u);
  // With the five characters of dev-1 the SID must be longer than 15, so at least 11 characters
  // follow the GUID.
  EXPECT_GT(sid.size(), std::string(kGuid).size() + 10);
  EXPECT_EQ(ReadTextField(messages[0], "to"), kDeviceIp);
  EXPECT_EQ(ReadTextField(messages[0], "from"), kLocalIp);
  EXPECT_EQ(conductor_->current_sid(), sid);
}

TEST_F(ConductorTest, UnknownDeviceEndsWithReasonOneAndItsMessage) {
  conductor_->ConnectToPeer("nobody", false);
  Pump();
  // The queues are cleared but no request goes out, as there is no address to send it to.
  EXPECT_EQ(Sent(), std::vector<std::string>{"clear"});
  ASSERT_EQ(window_.boxes.size(), 1u);
  EXPECT_EQ(window_.boxes[0].title, L"T:ZAL_TXT_BT_TITLE");
  // A literal text, unlike the looked-up title. It has an ASCII comma, while the text for a silent
  // device has a full-width one; the comparison is exact, so the two strings cannot be exchanged.
  EXPECT_EQ(window_.boxes[0].text, L"无法投屏,请重试");
  EXPECT_EQ(window_.boxes[0].kind, 1);
}

// A retry while the attempt the device just answered is still being set up is skipped: the
// share goes on and the next retry asks again.
TEST_F(ConductorTest, RetryWithinFiveSecondsOfTheLastReplyIsSkippedAndTheShareGoesOn) {
  struct Case {
    int seconds_after_reply;
    bool sent;
  };
  // The limit falls exactly at five seconds: after four the retry is skipped, after five it is
  // sent.
  for (const Case& c : {Case{4, false}, Case{5, true}}) {
    SCOPED_TRACE(c.seconds_after_reply);
    StartAcceptedSession();
    // The fake clock stood still during the set-up, so this is the whole time since the device's
    // reply.
    clock_.Advance(std::chrono::seconds(c.seconds_after_reply));
    conductor_->ConnectToPeer(kGuid, true);
    Pump();
    std::vector<std::string> sent = Sent();
    // Only requests are counted, so other traffic of the running session does not disturb the
    // result.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "ScreenSharedRQ"), c.sent ? 1 : 0);
    EXPECT_TRUE(window_.boxes.empty());
    EXPECT_TRUE(window_.ended.empty());
    // Both cases share one fixture, so the session is ended and its records are dropped before the
    // next one.
    conductor_->Close();
    Pump();
    Sent();
    window_.ended.clear();
  }
}

TEST_F(ConductorTest, AcceptIsAcknowledgedThenBuildsTheConnectionAndSendsTheOffer) {
  conductor_->ConnectToPeer(kGuid, false);
  Pump();
  Sent();
  Receive(kDeviceIp, FromDevice("ScreenSharedRS").Set("reply", "accept").Write());
  EXPECT_EQ(Sent(), std::vector<std::string>{"ACK"});  // at once, on the receiving thread
  Pump();
  FakePeerConnection* pc = factory_->last();
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(factory_->dtls, std::vector<bool>{true});
  EXPECT_EQ(pc->events, std::vector<std::string>{"create-offer"});
  // The limit is 6 x 1024 x 1024 bits per second.
  EXPECT_EQ(pc->bitrate.max_bitrate_bps, 6291456);
  ASSERT_EQ(pc->senders.size(), 1u);

  conductor_->OnSuccess(
      webrtc::CreateSessionDescription(webrtc::SdpType::kOffer, kSdp, nullptr).release());
  Pump();
  std::vector<Json::Value> messages;
  ASSERT_EQ(Sent(&messages), std::vector<std::string>{"offer"});
  // In the offer the from field is the number 30001, whereas in the request it is the local
  // address as text.
  EXPECT_TRUE(messages[0]["from"].isInt());
  EXPECT_EQ(messages[0]["from"].asInt(), 30001);
  EXPECT_EQ(ReadTextField(messages[0], "sdp"), kSdp);
  // The offer waits for the answer before it becomes the local description.
  EXPECT_EQ(pc->events, std::vector<std::string>{"create-offer"});
}

TEST_F(ConductorTest, AcceptOfASessionEndedMeanwhileStartsNoCapture) {
  conductor_->ConnectToPeer(kGuid, false);
  Pump();
  Receive(kDeviceIp, FromDevice("ScreenSharedRS").Set("reply", "accept").Write());
  conductor_->Close();  // ends the session before the accept's UI-thread message runs
  Pump();
  // The accept was already queued when the session ended, so Pump delivered it late. A connection
  // or a capturer made at that point would belong to no session.
  EXPECT_EQ(factory_->last(), nullptr);
  EXPECT_TRUE(factory_->capturers.empty());
}

TEST_F(ConductorTest, CapturesAtTheReportedSizeAndRate) {
  struct Case {
    int width, height;
    std::string model;
    int want_width, want_height, want_fps;
  };
  // A size of zero and sizes that are too large fall back to 1920x1080. 46341 x 46341 is
  // 2147488281, just above the largest 32-bit int (2147483647), so a product computed in int would
  // overflow. Odd sizes are rounded down to even ones, 1281x721 to 1280x720. The model KTR-5 gets
  // 15 frames per second, the other one 30.
  for (const Case& c :
       {Case{1280, 720, "SIM-1", 1280, 720, 30}, Case{0, 0, "SIM-1", 1920, 1080, 30},
        Case{1920, 1080, "KTR-5", 1920, 1080, 15}, Case{2147483647, 1080, "SIM-1", 1920, 1080, 30},
        Case{46341, 46341, "SIM-1", 1920, 1080, 30}, Case{1281, 721, "SIM-1", 1280, 720, 30}}) {
    SCOPED_TRACE(c.model + " " + std::to_string(c.width));
    // The report comes before the session because the capturer is opened when the device accepts.
    Report(c.width, c.height, c.model);
    StartAcceptedSession();
    ASSERT_FALSE(factory_->capturers.empty());
    // The factory's list grows over all cases, so only its last entry belongs to this one.
    EXPECT_EQ(factory_->capturers.back().width, c.want_width);
    EXPECT_EQ(factory_->capturers.back().height, c.want_height);
    EXPECT_EQ(factory_->capturers.back().fps, c.want_fps);
    conductor_->Close();
    Pump();
  }
}

TEST(LastScreenCapturer, HandsOutTheCapturerOnlyWhileItLives) {
  auto capturer = std::make_shared<FakeCapturer>();
  SetLastScreenCapturer(capturer);
  // Locking yields a second owner, so both held and capturer must be reset before the capturer
  // dies and the lookup turns null.
  std::shared_ptr<cricket::VideoCapturer> held = LastScreenCapturer().lock();
  EXPECT_EQ(held.get(), capturer.get());
  held.reset();
  capturer.reset();
  EXPECT_EQ(LastScreenCapturer().lock(), nullptr);
  // Empties the slot, which is shared by the whole process, so nothing of this test remains for
  // others.
  SetLastScreenCapturer({});
}

TEST_F(ConductorTest, BusyRepliesEndWithTheirMessages) {
  struct Case {
    std::string busy_reason;
    std::wstring text;
  };
  for (const Case& c :
       {Case{"2", L"您投屏的设备被禁止共享，无法投屏"}, Case{"1", L"您投屏的设备正忙，请稍候"}}) {
    SCOPED_TRACE(c.busy_reason);
    // Boxes add up over the cases, and exactly one is expected for each.
    window_.boxes.clear();
    conductor_->ConnectToPeer(kGuid, false);
    Pump();
    Receive(
        kDeviceIp,
        FromDevice("ScreenSharedRS").Set("reply", "busy").Set("busyReason", c.busy_reason).Write());
    Pump();
    ASSERT_EQ(window_.boxes.size(), 1u);
    EXPECT_EQ(window_.boxes[0].text, c.text);
    // The busy reply itself ended the session, so the next case can start without a Close.
    EXPECT_TRUE(conductor_->current_guid().empty());
    EXPECT_EQ(factory_->last(), nullptr);
  }
}

TEST_F(ConductorTest, WrongSessionIsAcknowledgedAndRefusedButRefusalsAndAcksNeverAre) {
  struct Case {
    std::string cmd;
    std::vector<std::string> sent;
  };
  // A message with a foreign SID is acknowledged and then refused. A refusal is only acknowledged
  // and an ACK gets nothing back: answering those in kind could keep both sides replying to each
  // other forever.
  for (const Case& c : {Case{"ScreenSharedRS", {"ACK", "InvalideSession"}},
                        Case{"ICECandidate", {"ACK", "InvalideSession"}},
                        Case{"InvalideSession", {"ACK"}}, Case{"ACK", {}}}) {
    SCOPED_TRACE(c.cmd);
    conductor_->ConnectToPeer(kGuid, false);
    Pump();
    // The previous case's session is still open, so whatever the new request sent is dropped
    // before the reply is checked.
    Sent();
    Receive(kDeviceIp, FromDevice(c.cmd, "another-session").Set("reply", "accept").Write());
    Pump();
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(factory_->last(), nullptr);
    EXPECT_TRUE(window_.boxes.empty());
    // A stray message must not cost the running session either.
    EXPECT_FALSE(conductor_->current_guid().empty());
  }
}

TEST_F(ConductorTest, MessagesFromAnotherAddressAreDroppedWhole) {
  conductor_->ConnectToPeer(kGuid, false);
  Pump();
  Sent();
  // The SID is the right one and the MSGID is new, so the sender's address is the only thing
  // wrong. Not even an ACK may go back, since that would tell the stranger that the session
  // exists.
  Receive(kStrangerIp, FromDevice("ScreenSharedRS").Set("reply", "accept").Write());
  Receive(kStrangerIp, FromDevice("ScreenSharedEndRQ").Set("Reason", int64_t{2}).Write());
  Pump();
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(factory_->last(), nullptr);
  EXPECT_FALSE(conductor_->current_guid().empty());
}

TEST_F(ConductorTest, CandidatesBeforeTheAnswerAreAppliedRightAfterItInArrivalOrder) {
  StartAcceptedSession();
  auto candidate = [&](int port) {
    Receive(kDeviceIp, FromDevice("ICECandidate")
                           .Set("sdpMid", "video0")
                           .Set("sdpMLineIndex", int64_t{0})
                           .Set("candidate", Candidate(port))
                           .Write());
  };
  candidate(50001);
  candidate(50002);
  Pump();
  Receive(kDeviceIp,
          FromDevice("answer").Set("type", "answer").Set("sdp", std::string(kSdp)).Write());
  // Received before Pump runs again, so this one must also keep its place behind the answer and
  // the two earlier candidates.
  candidate(50003);
  Pump();
  std::vector<std::string> expected = {"create-offer",
                                       "local offer",
                                       "remote answer",
                                       "candidate " + Candidate(50001),
                                       "candidate " + Candidate(50002),
                                       "candidate " + Candidate(50003)};
  EXPECT_EQ(factory_->last()->events, expected);
}

TEST_F(ConductorTest, RepeatedMessageIsAcknowledgedAgainButHandledOnce) {
  StartAcceptedSession();
  // Written once and received twice, so both copies carry the same MSGID.
  std::string candidate = FromDevice("ICECandidate")
                              .Set("sdpMid", "video0")
                              .Set("sdpMLineIndex", int64_t{0})
                              .Set("candidate", Candidate(50001))
                              .Write();
  Receive(kDeviceIp,
          FromDevice("answer").Set("type", "answer").Set("sdp", std::string(kSdp)).Write());
  Receive(kDeviceIp, candidate);
  Receive(kDeviceIp, candidate);
  Pump();
  // One ACK for the answer and one for each copy of the candidate: the device repeats a message
  // when it missed the ACK, so a repeat has to be acknowledged as well.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"ACK", "ACK", "ACK"}));
  EXPECT_EQ(std::count(factory_->last()->events.begin(), factory_->last()->events.end(),
                       "candidate " + Candidate(50001)),
            1);
}

TEST_F(ConductorTest, LoopbackAnswerFailsTheSetUpAndNeverSwitchesDtlsOff) {
  StartAcceptedSession();
  Receive(kDeviceIp,
          FromDevice("answer").Set("type", "offer-loopback").Set("sdp", std::string(kSdp)).Write());
  Pump();
  // A second entry would mean that a new connection was made for the loopback, and a false one
  // that DTLS was switched off for it.
  EXPECT_EQ(factory_->dtls, std::vector<bool>{true});
  EXPECT_TRUE(conductor_->current_guid().empty());
  EXPECT_EQ(factory_->last()->events.back(), "close");
  EXPECT_TRUE(window_.boxes.empty());  // reason 10 shows nothing
}

TEST_F(ConductorTest, UserStopSendsTheEndRequestAfterTheQueueClearAndEndsQuietly) {
  StartAcceptedSession();
  Connect();
  // The shell's stop runs on a thread of its own.
  std::thread stop([&] { conductor_->DisconnectFromCurrentPeer(); });
  // Joining before Pump also checks that the stop does not wait for the UI thread: that work runs
  // on this thread, so a stop that waited for it would hang here.
  stop.join();
  Pump();
  // The order matters, because a clear after the end request could throw it out of the send queue
  // before the device hears of the stop.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"clear", "ScreenSharedEndRQ"}));
  EXPECT_TRUE(window_.boxes.empty());
  EXPECT_TRUE(window_.reconnect_notices.empty());  // our own close is no lost connection
  EXPECT_EQ(factory_->last()->events.back(), "close");
  EXPECT_TRUE(conductor_->current_guid().empty());
  // The device's reply finds no session: nothing goes back.
  Receive(kDeviceIp, FromDevice("ScreenSharedEndRS", "").Write());
  Pump();
  EXPECT_TRUE(Sent().empty());
}

TEST_F(ConductorTest, DeviceEndIsAnsweredAndShowsItsReason) {
  struct Case {
    int reason;
    bool ends;
    std::wstring text;
  };
  // Reasons 1 to 3 end the session, each with its own text. Reason 0 is acknowledged and answered
  // too, but the share goes on and no box appears.
  for (const Case& c : {Case{1, true, L"T:ZAL_TXT_HANDUP"}, Case{2, true, L"T:ZAL_TXT_KICKOUT"},
                        Case{3, true, L"T:ZAL_TXT_FORBID"}, Case{0, false, L""}}) {
    SCOPED_TRACE(c.reason);
    window_.boxes.clear();
    StartAcceptedSession();
    Connect();
    Sent();
    Receive(kDeviceIp, FromDevice("ScreenSharedEndRQ").Set("Reason", int64_t{c.reason}).Write());
    Pump();
    std::vector<std::string> sent = Sent();
    EXPECT_EQ(sent.front(), "ACK");
    // Counted instead of compared as a whole list, because a session that ends also puts clears
    // among the sends.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "ScreenSharedEndRS"), 1);
    EXPECT_EQ(conductor_->current_guid().empty(), c.ends);
    if (c.ends) {
      ASSERT_EQ(window_.boxes.size(), 1u);
      EXPECT_EQ(window_.boxes[0].title, L"");
      EXPECT_EQ(window_.boxes[0].text, c.text);
      EXPECT_EQ(window_.boxes[0].kind, 0);
      // The answer left after any clearing of the send queues.
      EXPECT_EQ(sent.back(), "ScreenSharedEndRS");
    } else {
      EXPECT_TRUE(window_.boxes.empty());
    }
    // The session of reason 0 is still running here and would otherwise reach into whatever
    // follows.
    conductor_->Close();
    Pump();
  }
}

TEST_F(ConductorTest, NoMessageWhileTheShellIsReconnecting) {
  StartAcceptedSession();
  // Reason 2 shows a box in the test above; with this flag the session ends just the same, but
  // silently.
  window_.reconnecting = true;
  Receive(kDeviceIp, FromDevice("ScreenSharedEndRQ").Set("Reason", int64_t{2}).Write());
  Pump();
  EXPECT_TRUE(conductor_->current_guid().empty());
  EXPECT_TRUE(window_.boxes.empty());
}

TEST_F(ConductorTest, IceStatesAfterConnectingReportOnlyARealLoss) {
  struct Case {
    bool connect_first;
    PC::IceConnectionState then;
    size_t notices;
  };
  // Failed and closed count as a loss once the share has been connected. Completed is a good
  // state, and disconnected may recover by itself. A failure before the first connection belongs
  // to the set-up and gives no reconnect notice.
  for (const Case& c :
       {Case{true, PC::kIceConnectionFailed, 1}, Case{true, PC::kIceConnectionClosed, 1},
        Case{true, PC::kIceConnectionCompleted, 0}, Case{true, PC::kIceConnectionDisconnected, 0},
        Case{false, PC::kIceConnectionFailed, 0}}) {
    SCOPED_TRACE(std::to_string(c.connect_first) + " " + std::to_string(c.then));
    window_.reconnect_notices.clear();
    StartAcceptedSession();
    if (c.connect_first) Connect();
    conductor_->OnIceConnectionChange(c.then);
    Pump();
    EXPECT_EQ(window_.reconnect_notices.size(), c.notices);
    // A loss keeps the connection for the shell's retries.
    EXPECT_NE(factory_->last()->events.back(), "close");
    conductor_->Close();
    Pump();
    // Checked again because ending the session closes the connection, and that must not be counted
    // as a loss.
    EXPECT_EQ(window_.reconnect_notices.size(), c.notices);
  }
}

TEST_F(ConductorTest, ConnectedShareIsShownAndGetsItsBitrateLimits) {
  StartAcceptedSession();
  Connect();
  EXPECT_EQ(window_.streaming, std::vector<std::string>{kGuid});
  // Connecting closes the reconnect notice even when none was shown, so the shell has to accept
  // such a call.
  EXPECT_EQ(window_.closed_notices, 1);
  // The cast holds because FakePeerConnection::AddTrack creates nothing but FakeSender objects.
  const auto& sender = static_cast<conductortest::FakeSender&>(*factory_->last()->senders.front());
  EXPECT_EQ(sender.parameters.encodings[0].max_bitrate_bps, 6291456);
  // The lower limit is 4 x 1024 x 1024 and the upper 6 x 1024 x 1024. With the preference below,
  // the sender gives up frame rate before resolution when it runs short.
  EXPECT_EQ(sender.parameters.encodings[0].min_bitrate_bps, 4194304);
  EXPECT_EQ(sender.parameters.degradation_preference,
            webrtc::DegradationPreference::MAINTAIN_RESOLUTION);
}

TEST_F(ConductorTest, SecondStartClosesThePreviousConnectionWithoutReportingALoss) {
  StartAcceptedSession();
  Connect();
  // Starts directly, without a new request and accept, while the first connection is still up.
  conductor_->StartSharing(kGuid);
  Pump();
  ASSERT_EQ(factory_->connections.size(), 2u);
  EXPECT_EQ(factory_->connections[0]->events.back(), "close");
  EXPECT_TRUE(window_.reconnect_notices.empty());
}

// The watchdog runs on real 200 ms sleeps over the fake clock: wait for its work.
template <class Condition>
bool WaitFor(Condition condition, int steps = 100) {
  // The default of 100 steps waits about two seconds, 500 steps about ten. The condition is tried
  // once more after the last sleep, so late work still counts. It runs on every step, so one that
  // empties a record has to collect what it took.
  for (int i = 0; i < steps; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

TEST_F(ConductorTest, SilentDeviceIsGivenUpWithReasonSeven) {
  conductor_->ConnectToPeer(kGuid, false);
  Pump();
  // The device has sent neither an ACK nor a reply, and 16 seconds are enough for the conductor to
  // give it up.
  clock_.Advance(std::chrono::seconds(16));
  ASSERT_TRUE(WaitFor([&] {
    // The message is posted from another thread, so the queue is read under its lock. The lock
    // ends with each try, before Pump takes it again.
    std::lock_guard<std::mutex> lock(window_.mutex);
    return !window_.posted.empty();
  }));
  Pump();
  ASSERT_EQ(window_.boxes.size(), 1u);
  EXPECT_EQ(window_.boxes[0].text, L"无法投屏，请重试");
}

TEST_F(ConductorTest, NewRequestStopsThePreviousWatchdog) {
  conductor_->ConnectToPeer(kGuid, false);
  Pump();
  // With its ACK the first request counts as received, so only the missing reply is left for its
  // watchdog to notice.
  Receive(kDeviceIp, FromDevice("ACK").Write());
  clock_.Advance(std::chrono::seconds(6));
  conductor_->ConnectToPeer(kGuid, true);  // a reconnection attempt ends quietly
  Pump();
  // This makes 23 seconds since the first request. The second attempt expires quietly, so a box
  // could come only from a first watchdog that was still running.
  clock_.Advance(std::chrono::seconds(17));
  // Three of the watchdog's 200 ms sleeps in real time, so a leftover one would have woken and
  // posted its message by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  Pump();
  EXPECT_TRUE(window_.boxes.empty());
}

TEST_F(ConductorTest, NothingOfAnEndedSessionIsResentOrAppliedInTheNext) {
  StartAcceptedSession();
  Receive(kDeviceIp, FromDevice("ICECandidate")
                         .Set("sdpMid", "video0")
                         .Set("sdpMLineIndex", int64_t{0})
                         .Set("candidate", Candidate(50009))
                         .Write());
  Pump();
  // Closed with the offer unanswered and a candidate waiting for the answer: two leftovers that
  // the next session must not pick up.
  conductor_->Close();
  Pump();
  Sent();

  conductor_->ConnectToPeer(kGuid, false);
  Pump();
  std::string sid = conductor_->current_sid();
  Sent();
  // Long enough for the unacknowledged request to be sent again, yet far below the time after
  // which a silent device is given up.
  clock_.Advance(std::chrono::milliseconds(2500));
  std::vector<Json::Value> resent;
  ASSERT_TRUE(WaitFor([&] {
    // Each poll takes the new sends out of the record and adds them to resent, so none is lost
    // between polls.
    Sent(&resent);
    return !resent.empty();
  }));
  for (const Json::Value& message : resent) {
    EXPECT_EQ(ReadTextField(message, "CMD"), "ScreenSharedRQ");
    EXPECT_EQ(ReadTextField(message, "SID"), sid);
  }
  // The old session's queued candidate is gone too.
  Receive(kDeviceIp, FromDevice("ScreenSharedRS").Set("reply", "accept").Write());
  Pump();
  conductor_->OnSuccess(
      webrtc::CreateSessionDescription(webrtc::SdpType::kOffer, kSdp, nullptr).release());
  Receive(kDeviceIp,
          FromDevice("answer").Set("type", "answer").Set("sdp", std::string(kSdp)).Write());
  Pump();
  // A line with the candidate of port 50009 would show that the queue had survived into this
  // session.
  EXPECT_EQ(factory_->last()->events,
            (std::vector<std::string>{"create-offer", "local offer", "remote answer"}));
}

// An answer the media refuses (no video format the sender can produce) ends the set-up instead
// of leaving a share that never shows anything.
TEST_F(ConductorTest, RefusedAnswerEndsTheSetUp) {
  StartAcceptedSession();
  // The flag belongs to one connection, so it can be set only after the set-up has made it.
  factory_->last()->refuse_remote = true;
  Receive(kDeviceIp,
          FromDevice("answer").Set("type", "answer").Set("sdp", std::string(kSdp)).Write());
  Pump();
  EXPECT_TRUE(conductor_->current_guid().empty());
  EXPECT_NE(std::find(factory_->last()->events.begin(), factory_->last()->events.end(), "close"),
            factory_->last()->events.end());
}

TEST_F(ConductorTest, CloseBeforeAnySessionShowsNothing) {
  conductor_->Close();
  Pump();
  conductor_->Close();
  Pump();
  EXPECT_TRUE(window_.boxes.empty());
  EXPECT_EQ(window_.ended.size(), 3u);  // the first pass twice, the torn-down pass once
}

// An answer is applied only to the offer this session has sent: one that comes early, or
// after the session it answered, must not make a connection or apply an old offer.
TEST_F(ConductorTest, AnswerWithoutAnOfferOfThisSessionIsDropped) {
  auto answer = [&] {
    // Built anew for each call, so it carries the current SID and a fresh MSGID: neither a wrong
    // session nor a repeat can be the reason why it is dropped.
    Receive(kDeviceIp,
            FromDevice("answer").Set("type", "answer").Set("sdp", std::string(kSdp)).Write());
    Pump();
  };
  conductor_->ConnectToPeer(kGuid, false);
  Pump();
  answer();  // before the device accepted
  EXPECT_EQ(factory_->last(), nullptr);

  Receive(kDeviceIp, FromDevice("ScreenSharedRS").Set("reply", "accept").Write());
  Pump();
  ASSERT_NE(factory_->last(), nullptr);
  answer();  // accepted, but the offer has not been made yet
  EXPECT_EQ(factory_->last()->events, std::vector<std::string>{"create-offer"});
  conductor_->Close();
  Pump();

  // The next session before its accept: the previous session's offer stays unused.
  conductor_->ConnectToPeer(kGuid, false);
  Pump();
  answer();
  EXPECT_EQ(factory_->connections.size(), 1u);
  // No local offer appears, neither before the close nor after it, so the first session's offer
  // was never applied.
  EXPECT_EQ(factory_->last()->events, (std::vector<std::string>{"create-offer", "close"}));
  EXPECT_FALSE(conductor_->current_guid().empty());
}

TEST_F(ConductorTest, AReportFromAnotherHostDoesNotMoveTheSessionDevice) {
  conductor_->ConnectToPeer(kGuid, false);
  Pump();
  Sent();
  // Any host can claim the device's GUID.
  SignallingMessage spoofed;
  // Only the GUID is borrowed; the sender's address is what gives the report away.
  spoofed.Set("CMD", "ReportDevice").Set("GUID", kGuid).Set("DeviceName", "TV");
  Receive(kStrangerIp, spoofed.Write());
  // Carries the session's real SID, so the end request can be rejected only because of where it
  // came from.
  Receive(kStrangerIp, FromDevice("ScreenSharedEndRQ").Set("Reason", int64_t{2}).Write());
  Pump();
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(conductor_->current_guid().empty());
  STRU_Peer device;
  manager_.GetDeviceInfo(device, kGuid);
  // Still the address of the report that SetUp made.
  EXPECT_EQ(device.ip, kDeviceIp);
}

TEST_F(ConductorTest, ABurstOfWrongSessionMessagesIsRefusedAtABoundedRate) {
  conductor_->ConnectToPeer(kGuid, false);
  Pump();
  Sent();
  // Returns the number of refusals and checks on the way that every message was acknowledged,
  // since only refusals are limited.
  auto burst = [&](int count) {
    for (int i = 0; i < count; ++i) Receive(kDeviceIp, FromDevice("answer", "stale").Write());
    Pump();
    std::vector<std::string> sent = Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "ACK"), count);
    return std::count(sent.begin(), sent.end(), "InvalideSession");
  };
  // Of 2000 messages at least one is refused, so the device can learn of the mismatch, but at most
  // ten are.
  long first = burst(2000);
  EXPECT_GE(first, 1);
  EXPECT_LE(first, 10);
  // The fake clock has not moved, so nothing of the allowance has come back; one second later a
  // refusal is possible again.
  EXPECT_EQ(burst(100), 0);
  clock_.Advance(std::chrono::seconds(1));
  EXPECT_GE(burst(1), 1);
}

TEST_F(ConductorTest, CandidatesQueuedBeforeTheAnswerAreBounded) {
  StartAcceptedSession();
  // The ports run from 10000 to 12999, so each candidate differs from the others and its place can
  // be checked.
  for (int i = 0; i < 3000; ++i) {
    Receive(kDeviceIp, FromDevice("ICECandidate")
                           .Set("sdpMid", "video0")
                           .Set("sdpMLineIndex", int64_t{0})
                           .Set("candidate", Candidate(10000 + i))
                           .Write());
  }
  Pump();
  Receive(kDeviceIp,
          FromDevice("answer").Set("type", "answer").Set("sdp", std::string(kSdp)).Write());
  Pump();
  const std::vector<std::string>& events = factory_->last()->events;
  long applied = std::count_if(events.begin(), events.end(), [](const std::string& event) {
    return event.rfind("candidate ", 0) == 0;
  });
  // Only a range is fixed here; the total for a session, 100, is checked in the next test. The
  // first candidate sits at index 3, behind create-offer, local offer and remote answer.
  EXPECT_GE(applied, 16);
  EXPECT_LE(applied, 256);
  // The first ones are kept, in order.
  EXPECT_EQ(events[3], "candidate " + Candidate(10000));
}

TEST_F(ConductorTest, CandidatesOfASessionAreBoundedInTotalAfterTheAnswerToo) {
  StartAcceptedSession();
  auto candidate = [this](int i) {
    Receive(kDeviceIp, FromDevice("ICECandidate")
                           .Set("sdpMid", "video0")
                           .Set("sdpMLineIndex", int64_t{0})
                           .Set("candidate", Candidate(10000 + i))
                           .Write());
  };
  // Counts on the newest connection only, so after a new session has been accepted the count
  // starts from zero.
  auto applied = [this] {
    const std::vector<std::string>& events = factory_->last()->events;
    return std::count_if(events.begin(), events.end(), [](const std::string& event) {
      return event.rfind("candidate ", 0) == 0;
    });
  };
  for (int i = 0; i < 50; ++i) candidate(i);
  Pump();
  Receive(kDeviceIp,
          FromDevice("answer").Set("type", "answer").Set("sdp", std::string(kSdp)).Write());
  Pump();
  // All 50 were waiting and stayed below the limit, so none may be missing.
  EXPECT_EQ(applied(), 50);
  // After the answer a flood goes on to the connection only up to the session's limit.
  for (int i = 50; i < 3000; ++i) candidate(i);
  Pump();
  // The 50 from before the answer and the first 50 of the 2950 after it: the limit covers both
  // together, so waiting for the answer does not open a second allowance.
  EXPECT_EQ(applied(), 100);
  // The next session has a limit of its own.
  conductor_->Close();
  Pump();
  StartAcceptedSession();
  Receive(kDeviceIp,
          FromDevice("answer").Set("type", "answer").Set("sdp", std::string(kSdp)).Write());
  Pump();
  for (int i = 0; i < 10; ++i) candidate(i);
  Pump();
  EXPECT_EQ(applied(), 10);
}

TEST_F(ConductorTest, AnOldAcceptReplayedAfterManyMessagesStartsNoSecondOffer) {
  conductor_->ConnectToPeer(kGuid, false);
  Pump();
  // Kept as text so that the replays carry the same MSGID as the first accept.
  std::string accept = FromDevice("ScreenSharedRS").Set("reply", "accept").Write();
  Receive(kDeviceIp, accept);
  Pump();
  ASSERT_EQ(factory_->connections.size(), 1u);
  // Together with the accept these make 4096 different messages before the first replay.
  for (int i = 0; i < 4095; ++i) Receive(kDeviceIp, FromDevice("Unknown").Write());
  Receive(kDeviceIp, accept);
  Pump();
  EXPECT_EQ(factory_->connections.size(), 1u);
  // Long forgotten, it still starts nothing: a session is accepted once.
  for (int i = 0; i < 5000; ++i) Receive(kDeviceIp, FromDevice("Unknown").Write());
  Receive(kDeviceIp, accept);
  // This accept has a new MSGID, so no check for repeats can stop it; only the rule of one accept
  // for each session does.
  Receive(kDeviceIp, FromDevice("ScreenSharedRS").Set("reply", "accept").Write());
  Pump();
  EXPECT_EQ(factory_->connections.size(), 1u);
}

// A reconnection request that the device has not taken yet must not leave the two sides in
// different sessions, whichever way the share comes back.
TEST_F(ConductorTest, RetryKeepsTheSessionUntilTheDeviceTakesTheNewOne) {
  struct Case {
    const char* path;
    bool device_takes_retry;
  };
  // The path only labels a failure. In the first case the retry stays unanswered, in the second
  // the device moves to the new session.
  for (const Case& c : {Case{"old connection recovers", false}, Case{"device accepts", true}}) {
    SCOPED_TRACE(c.path);
    StartAcceptedSession();
    Receive(kDeviceIp,
            FromDevice("answer").Set("type", "answer").Set("sdp", std::string(kSdp)).Write());
    Pump();
    Connect();
    std::string first_sid = conductor_->current_sid();
    conductor_->OnIceConnectionChange(PC::kIceConnectionFailed);
    Pump();
    // More than five seconds since the device's reply; sooner, the retry would be skipped.
    clock_.Advance(std::chrono::seconds(6));
    Sent();
    conductor_->ConnectToPeer(kGuid, true);
    Pump();
    std::vector<Json::Value> requests;
    ASSERT_EQ(Sent(&requests), std::vector<std::string>{"ScreenSharedRQ"});
    std::string retry_sid = ReadTextField(requests[0], "SID");
    EXPECT_NE(retry_sid, first_sid);
    // The new SID takes over only when the device accepts it. Until then the old session stays
    // current, so that a recovering connection still has one.
    EXPECT_EQ(conductor_->current_sid(), first_sid);
    // The old session's messages still pass while the retry is pending.
    Receive(kDeviceIp, FromDevice("ACK", first_sid).Write());
    Pump();
    EXPECT_TRUE(Sent().empty());

    std::string device_sid = first_sid;
    if (c.device_takes_retry) {
      // The retry's SID is given explicitly, because current_sid still names the old session.
      Receive(kDeviceIp, FromDevice("ScreenSharedRS", retry_sid).Set("reply", "accept").Write());
      Pump();
      EXPECT_EQ(conductor_->current_sid(), retry_sid);
      // The newest connection is the retry's, so the one before it is the connection it replaced.
      EXPECT_EQ(factory_->connections[factory_->connections.size() - 2]->events.back(), "close");
      device_sid = retry_sid;
    } else {
      // The old connection comes back by itself while the retry is still unanswered.
      Connect();
    }
    Sent();
    std::thread stop([&] { conductor_->DisconnectFromCurrentPeer(); });
    stop.join();
    Pump();
    std::vector<Json::Value> sent;
    Sent(&sent);
    // One end request with the SID the device holds is enough; with any other SID the device would
    // not take it for its own session and would go on showing the share.
    bool ends_device_session = false;
    for (const Json::Value& message : sent) {
      if (ReadTextField(message, "CMD") == "ScreenSharedEndRQ" &&
          ReadTextField(message, "SID") == device_sid)
        ends_device_session = true;
    }
    EXPECT_TRUE(ends_device_session);
    EXPECT_TRUE(conductor_->current_guid().empty());
  }
}

TEST_F(ConductorTest, ARequestWithoutARouteGoesOutOnceTheInterfaceIsBack) {
  {
    // The manager reads this list on another thread, so it changes only under the lock, which the
    // inner scope releases before the wait below.
    std::lock_guard<std::mutex> lock(addresses_->mutex);
    addresses_->addresses = std::vector<uint32_t>{};
  }
  ASSERT_TRUE(WaitFor([&] { return manager_.SocketCount() == 0; }, 500));
  conductor_->ConnectToPeer(kGuid, false);
  Pump();
  // There is no interface to send through, but the request is kept and no message box is needed to
  // get it going again.
  EXPECT_TRUE(Sent().empty());
  {
    std::lock_guard<std::mutex> lock(addresses_->mutex);
    addresses_->addresses = std::vector<uint32_t>{Ip(kLocalIp)};
  }
  std::vector<std::string> sent;
  ASSERT_TRUE(WaitFor(
      [&] {
        // Each call empties the record, so the polls are gathered in sent.
        std::vector<std::string> now = Sent();
        sent.insert(sent.end(), now.begin(), now.end());
        return !sent.empty();
      },
      500));
  // Exactly one request goes out, although the interface was away for some time.
  EXPECT_EQ(sent, std::vector<std::string>{"ScreenSharedRQ"});
}

// ---- Who the session talks to ----

SignallingMessage ClaimantReport() {
  // Claims the session device's GUID but differs in name, model and size, so that a test sees at
  // once if anything of it was taken over.
  SignallingMessage report;
  report.Set("CMD", "ReportDevice")
      .Set("GUID", kGuid)
      .Set("DeviceName", "Fake")
      .Set("Device", "KTR-5")
      .Set("RecvResolutionW", int64_t{640})
      .Set("RecvResolutionH", int64_t{480});
  return report;
}

// The routes of the datagrams that carried this CMD.
std::vector<SocketEvents::Route> RoutesOf(const std::vector<SocketEvents::Route>& routes,
                                          const std::string& cmd) {
  // Keeps the order of sending. Every text is parsed and dereferenced unchecked, so all routes
  // must hold JSON.
  std::vector<SocketEvents::Route> out;
  for (const SocketEvents::Route& route : routes)
    if (ReadTextField(*ParseJsonText(route.text), "CMD") == cmd) out.push_back(route);
  return out;
}

TEST_F(ConductorTest, AnEndRequestWithAnUnknownReasonLeavesTheSessionWithItsDevice) {
  StartAcceptedSession();
  Receive(kDeviceIp,
          FromDevice("answer").Set("type", "answer").Set("sdp", std::string(kSdp)).Write());
  Pump();
  Connect();
  // Answered, the device's flags cleared, and the share goes on.
  Receive(kDeviceIp, FromDevice("ScreenSharedEndRQ").Set("Reason", int64_t{7}).Write());
  Pump();
  ASSERT_FALSE(conductor_->current_guid().empty());
  const std::string sid = conductor_->current_sid();

  // A claimant of the device's GUID learns nothing and is heard in nothing.
  Receive(kStrangerIp, ClaimantReport().Write());
  STRU_Peer device;
  manager_.GetDeviceInfo(device, kGuid);
  EXPECT_EQ(device.ip, kDeviceIp);
  Sent();
  // The sends are recorded in two lists that are emptied separately, so both are taken for a fresh
  // start.
  sockets_.TakeRoutes();
  // The claimant even uses the session's real SID, and still gets no ACK.
  Receive(kStrangerIp, FromDevice("ScreenSharedEndRQ", sid).Set("Reason", int64_t{2}).Write());
  Pump();
  EXPECT_TRUE(sockets_.TakeRoutes().empty());
  EXPECT_EQ(conductor_->current_sid(), sid);
  EXPECT_TRUE(window_.boxes.empty());

  // The link drops: the reconnection asks the device, and only its accept is taken.
  conductor_->OnIceConnectionChange(PC::kIceConnectionFailed);
  Pump();
  clock_.Advance(std::chrono::seconds(6));
  conductor_->ConnectToPeer(kGuid, true);
  Pump();
  std::vector<SocketEvents::Route> requests = RoutesOf(sockets_.TakeRoutes(), "ScreenSharedRQ");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].to, kDeviceIp);
  // The retry's SID is read from the request, because the conductor keeps the old one until the
  // device accepts.
  const std::string retry_sid = ReadTextField(*ParseJsonText(requests[0].text), "SID");
  Receive(kStrangerIp, FromDevice("ScreenSharedRS", retry_sid).Set("reply", "accept").Write());
  Pump();
  // Knowing the retry's SID does not help the claimant: a second connection would mean that its
  // accept was taken.
  EXPECT_EQ(factory_->connections.size(), 1u);
}

TEST_F(ConductorTest, TheUsersStopGoesToTheSessionDeviceWhateverArrivesMeanwhile) {
  StartAcceptedSession();
  Receive(kDeviceIp,
          FromDevice("answer").Set("type", "answer").Set("sdp", std::string(kSdp)).Write());
  Pump();
  Connect();
  sockets_.TakeRoutes();
  std::thread stop([&] { conductor_->DisconnectFromCurrentPeer(); });
  stop.join();
  // Between the stop and the UI thread's sending of its end request, a claimant reports.
  Receive(kStrangerIp, ClaimantReport().Write());
  Pump();
  std::vector<SocketEvents::Route> routes = sockets_.TakeRoutes();
  std::vector<SocketEvents::Route> ends = RoutesOf(routes, "ScreenSharedEndRQ");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].to, kDeviceIp);
  // Every datagram is checked, not just the end request, so an ACK or a refusal sent to the
  // claimant would fail the test too.
  for (const SocketEvents::Route& route : routes) EXPECT_NE(route.to, kStrangerIp);
  EXPECT_TRUE(conductor_->current_guid().empty());
}

TEST_F(ConductorTest, ASessionSpeaksOnlyThroughTheInterfaceItStartedOn) {
  constexpr char kOtherNetwork[] = "192.168.9.1";
  auto set_addresses = [&](std::vector<uint32_t> addresses, size_t sockets) {
    {
      // The inner scope frees the lock before the wait. Held any longer, it would keep the manager
      // from reading the list, and the socket count could not change.
      std::lock_guard<std::mutex> lock(addresses_->mutex);
      addresses_->addresses = std::move(addresses);
    }
    return WaitFor([&] { return manager_.SocketCount() == sockets; }, 500);
  };
  StartAcceptedSession();
  Receive(kDeviceIp,
          FromDevice("answer").Set("type", "answer").Set("sdp", std::string(kSdp)).Write());
  Pump();
  Connect();
  const std::string sid = conductor_->current_sid();
  conductor_->OnIceConnectionChange(PC::kIceConnectionFailed);
  Pump();
  // The PC leaves its network for another on which some host has the device's address.
  ASSERT_TRUE(set_addresses({Ip(kLocalIp), Ip(kOtherNetwork)}, 2));
  // Done in two steps so that the count goes from 1 to 2 and back to 1. A direct swap would leave
  // it at 1, and the wait could return before the manager had noticed anything.
  ASSERT_TRUE(set_addresses({Ip(kOtherNetwork)}, 1));
  Pump();
  sockets_.TakeRoutes();
  clock_.Advance(std::chrono::seconds(6));
  conductor_->ConnectToPeer(kGuid, true);
  Pump();
  // A socket exists on the other network, yet the retry must not use it: the device's address may
  // belong to a different host there.
  EXPECT_TRUE(sockets_.TakeRoutes().empty());
  // That host's messages are not the device's, though they come from its address.
  Receive(kDeviceIp, FromDevice("ScreenSharedEndRQ", sid).Set("Reason", int64_t{2}).Write(),
          kOtherNetwork);
  // Address and SID were both right, so only the interface the message arrived on tells that host
  // from the device.
  Pump();
  EXPECT_TRUE(sockets_.TakeRoutes().empty());
  EXPECT_FALSE(conductor_->current_guid().empty());
  EXPECT_TRUE(window_.boxes.empty());
  // Back on its own network, the session's waiting request leaves through its own interface.
  ASSERT_TRUE(set_addresses({Ip(kLocalIp), Ip(kOtherNetwork)}, 2));
  std::vector<SocketEvents::Route> routes;
  ASSERT_TRUE(WaitFor([&] {
    // Gathers the routes over the polls, as each call empties the record.
    for (const auto& route : sockets_.TakeRoutes()) routes.push_back(route);
    return !RoutesOf(routes, "ScreenSharedRQ").empty();
  }));
  // Both interfaces are up again, so this shows that the session picked its own one and not just
  // any that works.
  for (const SocketEvents::Route& route : routes) EXPECT_EQ(route.local, kLocalIp);
}

TEST_F(ConductorTest, AClaimantChangesNothingOfTheSessionDevice) {
  conductor_->ConnectToPeer(kGuid, false);
  Pump();
  // Arrives after the request and before the accept, when a changed device record would still
  // affect the capture size.
  Receive(kStrangerIp, ClaimantReport().Write());
  Receive(kDeviceIp,
          FromDevice("ScreenSharedRS").Set("reply", "accept").Set("DeviceName", "TV").Write());
  Pump();
  STRU_Peer device;
  manager_.GetDeviceInfo(device, kGuid);
  EXPECT_EQ(device.name, "TV");
  // The accept carries no model, so this value can only come from the report made in SetUp.
  EXPECT_EQ(device.model, "SIM-1");
  ASSERT_FALSE(factory_->capturers.empty());
  // The claimant's report would have given 640x480 at the 15 frames per second of KTR-5.
  EXPECT_EQ(factory_->capturers.back().width, 1280);
  EXPECT_EQ(factory_->capturers.back().height, 720);
  EXPECT_EQ(factory_->capturers.back().fps, 30);
}

}  // namespace

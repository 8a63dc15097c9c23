/*
 * Drives a ReceiverSession directly, with no socket and no real clock: a test feeds it message
 * texts and made-up times and checks the datagrams it hands back. Each datagram carries its
 * destination and a dropped mark, so even an acknowledgement that is meant to get lost can be
 * examined. RecordingAnswerer takes the place of the media side and keeps a list of the calls it
 * gets. Make has to come before Feed, as it creates the session; the tests with case tables call
 * it again for each row to start afresh.
 */
#include "tools/receiver-sim/receiver_session.h"

#include <arpa/inet.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/receiver-sim/sim_json.h"

namespace {

using namespace std::chrono_literals;
using TimePoint = ReceiverSession::TimePoint;

sockaddr_in Address(const char* ip, uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = inet_addr(ip);
  return address;
}

// Gives "ip:port" text, so that addresses compare as strings and a failed check prints something
// readable.
std::string Peer(const sockaddr_in& address) {
  char ip[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address.sin_addr, ip, sizeof(ip));
  return std::string(ip) + ":" + std::to_string(ntohs(address.sin_port));
}

Json::Value Parse(const std::string& text) {
  Json::Value message;
  // EXPECT is used because ASSERT cannot return from a function with a result. After a failed
  // parse the test goes on with whatever the message holds.
  EXPECT_TRUE(ParseMessage(text, &message)) << text;
  return message;
}

std::string Request(const std::string& cmd, const std::string& sid, const std::string& msgid,
                    const std::function<void(Json::Value&)>& extra = {}) {
  Json::Value message(Json::objectValue);
  message["CMD"] = cmd;
  message["SID"] = sid;
  // An empty msgid leaves the field out altogether, which is how a test sends a message that wants
  // no acknowledgement.
  if (!msgid.empty()) message["MSGID"] = msgid;
  // Runs last, so it can add fields as well as replace the common ones.
  if (extra) extra(message);
  return WriteMessage(message);
}

// Writes each call as one line of text in order of arrival, so a test can compare the whole
// history at once, including that nothing else was called.
class RecordingAnswerer : public MediaAnswerer {
 public:
  // The listener is not needed: tests call the session's OnAnswerCreated and OnLocalCandidate
  // themselves.
  void SetListener(Listener*) override {}
  void OnOffer(const std::string& sdp) override { calls.push_back("offer:" + sdp); }
  void OnRemoteCandidate(const std::string& mid, int index, const std::string& cand) override {
    calls.push_back("candidate:" + mid + "/" + std::to_string(index) + "/" + cand);
  }
  void OnSessionEnded() override { calls.push_back("ended"); }
  std::vector<std::string> calls;
};

const sockaddr_in kSender = Address("10.231.1.1", 30001);
const sockaddr_in kOther = Address("10.231.1.9", 30001);
constexpr char kSid[] = "receiver-sim-0001163000000000000001";

class ReceiverSessionTest : public ::testing::Test {
 protected:
  // Replaces the session of an earlier call but leaves the calls recorded in answerer_ as they
  // are.
  ReceiverSession& Make(SimOptions options) {
    session_ = std::make_unique<ReceiverSession>(std::move(options), &answerer_);
    return *session_;
  }
  // Needs a session from Make. Without a time the datagram arrives at the clock's zero point.
  std::vector<OutgoingDatagram> Feed(const std::string& text, const sockaddr_in& from = kSender,
                                     TimePoint at = {}) {
    return session_->OnDatagram(from, text, at);
  }
  // Declared before session_, which holds a pointer to it, so that it is destroyed after the
  // session.
  RecordingAnswerer answerer_;
  std::unique_ptr<ReceiverSession> session_;
};

TEST_F(ReceiverSessionTest, AnswersFindDeviceWithItsReportInUtf8) {
  SimOptions options;
  options.name = "客厅电视";
  options.guid = "G-1";
  options.model = "KTR-5";
  options.width = 1280;
  options.height = 720;
  options.silent = true;  // silence covers sessions only, never discovery
  Make(options);
  auto out = Feed("{ \"CMD\":\"FindDevice\" }", Address("10.231.1.1", 30001));
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ("10.231.1.1:30001", Peer(out[0].to));
  EXPECT_NE(std::string::npos, out[0].text.find("客厅电视")) << "UTF-8 must not be escaped";
  Json::Value report = Parse(out[0].text);
  EXPECT_EQ("ReportDevice", report["CMD"].asString());
  EXPECT_EQ("G-1", report["GUID"].asString());
  EXPECT_EQ("KTR-5", report["Device"].asString());
  EXPECT_EQ(1280, report["RecvResolutionW"].asInt());
  EXPECT_EQ(720, report["RecvResolutionH"].asInt());
}

struct RequestCase {
  const char* label;
  std::function<void(SimOptions&)> configure;
  // Expected datagrams: "CMD" or "CMD(dropped)", in order.
  std::vector<std::string> replies;
  // Null is allowed only where no ScreenSharedRS is expected, since it would otherwise be compared
  // with a string.
  const char* reply;        // "reply" of the ScreenSharedRS, if one is expected
  const char* busy_reason;  // "busyReason" of the ScreenSharedRS
  bool sid_matches;         // the device's messages carry the request's SID
  ReceiverSession::State state;
};

// Each row sends the same request to a new session with other options, then checks the replies in
// order, their fields and the state left behind.
TEST_F(ReceiverSessionTest, ShareRequestRepliesFollowTheOptions) {
  const RequestCase cases[] = {
      {"accept",
       [](SimOptions&) {},
       {"ACK", "ScreenSharedRS"},
       "accept",
       "",
       true,
       ReceiverSession::State::kSharing},
      {"busy forbidden",
       [](SimOptions& o) {
         o.accept = false;
         o.busy_reason = "2";
       },
       {"ACK", "ScreenSharedRS"},
       "busy",
       "2",
       true,
       ReceiverSession::State::kIdle},
      {"silent",
       [](SimOptions& o) { o.silent = true; },
       {},
       nullptr,
       nullptr,
       true,
       ReceiverSession::State::kIdle},
      {"lost ack",
       [](SimOptions& o) { o.drop_acks = 1; },
       {"ACK(dropped)", "ScreenSharedRS"},
       "accept",
       "",
       true,
       ReceiverSession::State::kSharing},
      {"wrong sid",
       [](SimOptions& o) { o.wrong_sid = true; },
       {"ACK", "ScreenSharedRS"},
       "accept",
       "",
       false,
       ReceiverSession::State::kSharing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SimOptions options;
    c.configure(options);
    Make(options);
    auto out = Feed(Request("ScreenSharedRQ", kSid, "1001"));
    std::vector<std::string> cmds;
    for (const auto& d : out) {
      // The dropped mark becomes part of the name, so the list checks both the order and which
      // datagram is lost.
      cmds.push_back(Parse(d.text)["CMD"].asString() + (d.dropped ? "(dropped)" : ""));
      EXPECT_EQ(Peer(kSender), Peer(d.to));
      Json::Value message = Parse(d.text);
      // Compares two truth values: in the wrong sid row the test fails if the SID does match.
      EXPECT_EQ(c.sid_matches, message["SID"].asString() == kSid);
      if (message["CMD"] == "ACK") {
        // The acknowledgement repeats the request's MSGID, by which the sender can tell what was
        // received.
        EXPECT_EQ("1001", message["MSGID"].asString());
      }
      if (message["CMD"] == "ScreenSharedRS") {
        EXPECT_EQ(c.reply, message["reply"].asString());
        EXPECT_EQ(c.busy_reason, message["busyReason"].asString());
        // The reply is a message of its own and carries its own MSGID.
        EXPECT_FALSE(message["MSGID"].asString().empty());
      }
    }
    EXPECT_EQ(c.replies, cmds);
    EXPECT_EQ(c.state, session_->state());
  }
}

TEST_F(ReceiverSessionTest, ResentRequestIsAcknowledgedAndGetsTheSameReply) {
  SimOptions options;
  // One acknowledgement is to be lost: the first answer loses its ACK, the answer to the repeat
  // does not.
  options.drop_acks = 1;
  Make(options);
  auto first = Feed(Request("ScreenSharedRQ", kSid, "1001"));
  auto second = Feed(Request("ScreenSharedRQ", kSid, "1001"));
  ASSERT_EQ(2u, first.size());
  ASSERT_EQ(2u, second.size());
  EXPECT_TRUE(first[0].dropped);
  EXPECT_FALSE(second[0].dropped);
  // The texts must be identical, MSGID included, so the repeat gets the earlier reply again and
  // not a newly numbered one.
  EXPECT_EQ(first[1].text, second[1].text);
}

// Feeds an offer and candidates under the current and an old SID, then runs the other direction,
// from media events to datagrams.
TEST_F(ReceiverSessionTest, SessionMessagesReachTheMediaHalfOnlyForTheCurrentSid) {
  Make(SimOptions());
  Feed(Request("ScreenSharedRQ", kSid, "1"));
  auto offer = Feed(Request("offer", kSid, "2", [](Json::Value& m) {
    m["type"] = "offer";
    m["sdp"] = "v=0\r\n";
    m["from"] = 30001;
  }));
  Feed(Request("ICECandidate", kSid, "3", [](Json::Value& m) {
    m["sdpMid"] = "video0";
    m["sdpMLineIndex"] = 0;
    m["candidate"] = "candidate:1 1 UDP 1 10.231.1.1 5000 typ host";
  }));
  // Complete apart from its SID, so the SID alone must keep it from the media side.
  auto stale = Feed(Request("ICECandidate", "old-sid", "4", [](Json::Value& m) {
    m["sdpMid"] = "video0";
    m["sdpMLineIndex"] = 0;
    m["candidate"] = "candidate:stale";
  }));
  auto ack = Feed(Request("ACK", kSid, "5"));
  auto no_msgid = Feed(Request("ICECandidate", kSid, "", [](Json::Value& m) {
    m["sdpMid"] = "0";
    // The index is sent as text here and must still arrive as the number 1, as the expected
    // "candidate:0/1/candidate:2" shows.
    m["sdpMLineIndex"] = "1";
    m["candidate"] = "candidate:2";
  }));

  ASSERT_EQ(1u, offer.size());
  EXPECT_EQ("ACK", Parse(offer[0].text)["CMD"].asString());
  ASSERT_EQ(1u, stale.size()) << "a stale SID is acknowledged and otherwise ignored";
  EXPECT_EQ("ACK", Parse(stale[0].text)["CMD"].asString());
  EXPECT_TRUE(ack.empty()) << "an ACK is never acknowledged";
  EXPECT_TRUE(no_msgid.empty()) << "no MSGID, no ACK";
  // Comparing the complete list also proves that the stale candidate left no trace and that the
  // share request itself made no call.
  EXPECT_EQ((std::vector<std::string>{"offer:v=0\r\n",
                                      "candidate:video0/0/candidate:1 1 UDP 1 10.231.1.1 5000 "
                                      "typ host",
                                      "candidate:0/1/candidate:2"}),
            answerer_.calls);

  // These calls come from the media side; the session wraps each result in a datagram for the
  // sender.
  auto answer = session_->OnAnswerCreated("v=0\r\na=ice-pwd:secret\r\n");
  auto candidate =
      session_->OnLocalCandidate("video0", 0, "candidate:9 1 UDP 9 10.231.1.2 6 typ host");
  ASSERT_EQ(1u, answer.size());
  ASSERT_EQ(1u, candidate.size());
  Json::Value a = Parse(answer[0].text);
  EXPECT_EQ("answer", a["CMD"].asString());
  EXPECT_EQ("answer", a["type"].asString());
  EXPECT_EQ(kSid, a["SID"].asString());
  Json::Value ice = Parse(candidate[0].text);
  EXPECT_EQ("ICECandidate", ice["CMD"].asString());
  EXPECT_EQ(0, ice["sdpMLineIndex"].asInt());
  EXPECT_EQ("video0", ice["sdpMid"].asString());
  // Messages the session starts itself must have different numbers, or their acknowledgements
  // could not be told apart.
  EXPECT_NE(a["MSGID"].asString(), ice["MSGID"].asString());
}

TEST_F(ReceiverSessionTest, SenderEndRequestIsAnsweredAndEndsTheSession) {
  Make(SimOptions());
  Feed(Request("ScreenSharedRQ", kSid, "1"));
  auto out = Feed(Request("ScreenSharedEndRQ", kSid, "2"));
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ("ACK", Parse(out[0].text)["CMD"].asString());
  EXPECT_EQ("ScreenSharedEndRS", Parse(out[1].text)["CMD"].asString());
  EXPECT_EQ(kSid, Parse(out[1].text)["SID"].asString());
  EXPECT_EQ(ReceiverSession::State::kIdle, session_->state());
  // The media side is told exactly once.
  EXPECT_EQ(std::vector<std::string>{"ended"}, answerer_.calls);
  EXPECT_TRUE(session_->OnAnswerCreated("v=0\r\n").empty()) << "no session, no answer";
}

// Time is passed in by hand, so the delay can be checked to the millisecond without waiting.
TEST_F(ReceiverSessionTest, ScriptedEndGoesOutOnceAfterTheDelay) {
  struct Case {
    bool timeout_instead;
    int reason;
    const char* cmd;
  };
  const Case cases[] = {{false, 1, "ScreenSharedEndRQ"},
                        {false, 2, "ScreenSharedEndRQ"},
                        {false, 3, "ScreenSharedEndRQ"},
                        {false, 0, "ScreenSharedEndRQ"},
                        {true, 2, "ScreenSharedTimeOut"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmd + std::to_string(c.reason));
    SimOptions options;
    options.end_after_ms = 500;
    options.end_reason = c.reason;
    options.timeout_instead = c.timeout_instead;
    // With 100 seconds between presence reports, none can fall into the 900 ms watched below, so a
    // datagram there can only belong to the scripted end.
    options.report_interval_ms = 100000;
    Make(options);
    TimePoint start = TimePoint() + 10s;
    // Takes the first presence report out of the way; otherwise it would be counted with the later
    // ticks.
    session_->OnTick(start);  // first presence report
    Feed(Request("ScreenSharedRQ", kSid, "1"), kSender, start);
    // The delay runs from the share request: nothing at 499 ms, one message at 500 ms.
    EXPECT_TRUE(session_->OnTick(start + 499ms).empty());
    auto out = session_->OnTick(start + 500ms);
    ASSERT_EQ(1u, out.size());
    Json::Value end = Parse(out[0].text);
    EXPECT_EQ(c.cmd, end["CMD"].asString());
    EXPECT_TRUE(end["Reason"].isInt()) << "Reason is a JSON number";
    EXPECT_EQ(c.reason, end["Reason"].asInt());
    EXPECT_EQ(kSid, end["SID"].asString());
    EXPECT_EQ(Peer(kSender), Peer(out[0].to));
    // A later tick must not repeat the end message, although the session has not been answered
    // yet.
    EXPECT_TRUE(session_->OnTick(start + 900ms).empty());
    // The sender's answer closes the session on this side too.
    Feed(Request("ScreenSharedEndRS", kSid, "2"), kSender, start + 950ms);
    EXPECT_EQ(ReceiverSession::State::kIdle, session_->state());
  }
}

TEST_F(ReceiverSessionTest, PresenceReportsFollowTheIntervalAndTarget) {
  struct Case {
    SimOptions::ReportTarget target;
    bool find_first;
    std::vector<std::string> peers;  // destination of the reports at 0, 500, 1000 ms
  };
  // A group target needs no earlier contact. A unicast target has nobody to report to until a
  // FindDevice has arrived, and then uses that sender's address.
  const Case cases[] = {
      {SimOptions::ReportTarget::kGroup, false, {"239.255.0.1:30001", "239.255.0.1:30001"}},
      {SimOptions::ReportTarget::kUnicast, false, {}},
      {SimOptions::ReportTarget::kUnicast, true, {"10.231.1.9:30001", "10.231.1.9:30001"}},
  };
  for (const auto& c : cases) {
    SimOptions options;
    options.report_active_to = c.target;
    Make(options);
    if (c.find_first) Feed("{ \"CMD\":\"FindDevice\" }", kOther);
    std::vector<std::string> peers;
    // Three ticks must give two reports, so one tick has to pass without any. The FindDevice was
    // fed at time zero, so its sender is still known an hour later.
    for (auto at : {0ms, 500ms, 1000ms}) {
      for (const auto& d : session_->OnTick(TimePoint() + 1h + at)) {
        EXPECT_EQ("ReportDeviceActive", Parse(d.text)["CMD"].asString());
        peers.push_back(Peer(d.to));
      }
    }
    EXPECT_EQ(c.peers, peers);
  }
}

TEST_F(ReceiverSessionTest, MalformedDatagramsAreIgnored) {
  Make(SimOptions());
  // Covers empty text, text that is not JSON, an array, a missing and a numeric CMD, a cut-off
  // share request, bytes that are not UTF-8, and nesting 100000 levels deep. They go to the same
  // session one after another.
  const std::string inputs[] = {"",
                                "not json",
                                "[1,2,3]",
                                "{\"MSGID\":\"1\"}",
                                "{\"CMD\":42,\"MSGID\":\"1\"}",
                                "{\"CMD\":\"ScreenSharedRQ\"",
                                std::string("{\"CMD\":\"\xff\xfe\"}"),
                                std::string(100000, '{')};
  for (const auto& input : inputs) {
    auto out = Feed(input);
    // An acknowledgement is tolerated, as some inputs carry a MSGID; other replies fail the test.
    for (const auto& d : out) EXPECT_EQ("ACK", Parse(d.text)["CMD"].asString()) << input;
  }
  // The state would have changed if the cut-off request had been taken for a real one.
  EXPECT_EQ(ReceiverSession::State::kIdle, session_->state());
}

}  // namespace

/*
 * Runs the built receiver-sim program in network namespace B and talks to it over real UDP from
 * namespace A. StartSim launches it and waits for its log to show the start; after that a test
 * sends through SenderSocket, or through CGroupTalk in the last one. Results are read from three
 * places: the datagrams that come back, the program's log of one JSON record per line, and its
 * status output. As the program runs on its own, the tests poll with deadlines instead of
 * expecting results at once.
 */
#include <arpa/inet.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "multicast/grouptalk.h"
#include "tests/support/netns.h"
#include "tests/support/netns_udp_socket.h"
#include "tools/receiver-sim/sim_json.h"

namespace {

using testsupport::NetnsPair;
using Side = testsupport::NetnsPair::Side;
using namespace std::chrono_literals;

const std::string kSimPath = std::string(TEST_BINARY_ROOT) + "/tools/receiver-sim/receiver-sim";

std::string Dotted(in_addr address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof(text));
  return text;
}

// Reads the file from the beginning on each call. A missing file gives an empty list, and a line
// that does not parse, such as one still being written, is left out until a later call.
std::vector<Json::Value> ReadLog(const std::string& path) {
  std::vector<Json::Value> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    Json::Value record;
    if (ParseMessage(line, &record)) lines.push_back(record);
  }
  return lines;
}

// Records written before the call count as well. An empty cmd accepts any record with that dir.
bool WaitForLog(const std::string& path, const std::string& dir, const std::string& cmd,
                std::chrono::milliseconds timeout = 5s) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& r : ReadLog(path))
      if (r["dir"] == dir && (cmd.empty() || r["cmd"] == cmd)) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// The sender's side of the test: a socket of namespace A on the first link, port 30001.
class SenderSocket {
 public:
  SenderSocket(const NetnsPair& pair, const std::string& ip) : socket_(pair, Side::kA, ip, 30001) {
    // Without this the system would choose the interface for group messages by its routes, and
    // that need not be the link under test.
    socket_.SetMulticastInterface(ip);
  }
  bool bound() const { return socket_.bound(); }
  void SendTo(const std::string& text, const std::string& ip) { socket_.SendTo(text, ip, 30001); }
  // Next message with the given CMD within the timeout (others are skipped).
  bool ReceiveCmd(const std::string& cmd, Json::Value* message, std::string* raw = nullptr,
                  sockaddr_in* from = nullptr, std::chrono::milliseconds timeout = 5s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      // The time left is worked out anew for each message, so a stream of unwanted ones cannot
      // stretch the wait beyond the timeout.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      std::string text;
      sockaddr_in sender{};
      if (left.count() <= 0 || !socket_.Receive(&text, &sender, left)) return false;
      // A skipped message is gone: a later call cannot find it, so callers ask for messages in the
      // order they expect them.
      if (!ParseMessage(text, message) || (*message)["CMD"] != cmd) continue;
      if (raw) *raw = text;
      if (from) *from = sender;
      return true;
    }
  }

 private:
  testsupport::NetnsUdpSocket socket_;
};

class ReceiverSimNetnsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_NETNS();
    std::string error;
    // A new pair for each test, so no sockets or group memberships carry over.
    pair_ = NetnsPair::Create(&error);
    ASSERT_TRUE(pair_) << error;
    // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
    // string literal.
    char dir[] = "/tmp/receiver-sim-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    dir_ = dir;
    log_path_ = dir_ + "/sim.log";
  }
  void TearDown() override {
    // The program goes first, since it writes to the log that is removed next.
    sim_.reset();
    // TearDown also runs after a skipped or failed SetUp, when there may be no directory yet.
    if (!dir_.empty()) {
      unlink(log_path_.c_str());
      // Removes only an empty directory, so a test that puts other files there has to delete them
      // itself.
      rmdir(dir_.c_str());
    }
  }
  // Its standard error goes to stderr_path when one is given.
  void StartSim(std::vector<std::string> extra, const std::string& stderr_path = "") {
    // The fixed options come first and the test's own follow them.
    std::vector<std::string> argv = {kSimPath, "--bind-ip", pair_->link(0).address_b, "--log",
                                     log_path_};
    argv.insert(argv.end(), extra.begin(), extra.end());
    // The shell receives the program as $0 and its options as $@, and joins standard error to
    // standard output. Through exec the program takes over the shell's process, so a signal sent
    // to the child reaches the program itself.
    if (!stderr_path.empty())
      argv.insert(argv.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"});
    std::string error;
    sim_ = pair_->Spawn(Side::kB, argv, &error, stderr_path);
    ASSERT_TRUE(sim_) << error;
    // Waits until the program reports that it is running, as a datagram sent earlier could be
    // lost. A failure here ends this helper but not the test that called it.
    ASSERT_TRUE(WaitForLog(log_path_, "start", "")) << "receiver-sim did not start";
  }
  // A session message from the sender, acknowledged by the receiver.
  void SendAcknowledged(SenderSocket& sender, const std::string& cmd, const std::string& sid,
                        int msgid) {
    // The JSON is put together by hand, so cmd and sid must not contain characters that need
    // escaping.
    sender.SendTo("{\"CMD\":\"" + cmd + "\",\"SID\":\"" + sid + "\",\"MSGID\":\"" +
                      std::to_string(msgid) + "\"}",
                  pair_->link(0).address_b);
    Json::Value ack;
    // Waiting for the acknowledgement before returning keeps successive calls in order at the
    // receiver.
    ASSERT_TRUE(sender.ReceiveCmd("ACK", &ack)) << cmd;
  }

  // Declared before sim_, so the namespaces outlive the process that runs in one of them.
  std::unique_ptr<NetnsPair> pair_;
  std::unique_ptr<testsupport::ChildProcess> sim_;
  std::string dir_;
  std::string log_path_;
};

TEST_F(ReceiverSimNetnsTest, AnswersFindDeviceSentToTheGroupFromTheOtherNamespace) {
  const auto& link = pair_->link(0);
  StartSim({"--name", "客厅电视", "--guid", "G-NS", "--width", "1280", "--height", "720"});
  SenderSocket sender(*pair_, link.address_a);
  ASSERT_TRUE(sender.bound());

  sender.SendTo("{ \"CMD\":\"FindDevice\" }", "239.255.0.1");
  Json::Value report;
  std::string raw;
  sockaddr_in from{};
  ASSERT_TRUE(sender.ReceiveCmd("ReportDevice", &report, &raw, &from));
  // The query went to the group, but the answer must come from the receiver's own address and from
  // the shared port.
  EXPECT_EQ(link.address_b, Dotted(from.sin_addr));
  EXPECT_EQ(30001, ntohs(from.sin_port));
  EXPECT_EQ("G-NS", report["GUID"].asString());
  EXPECT_EQ("客厅电视", report["DeviceName"].asString());
  EXPECT_NE(std::string::npos, raw.find("客厅电视"));
  EXPECT_EQ(1280, report["RecvResolutionW"].asInt());

  // The datagram can arrive before its log record is written, so the log is read only once the
  // record is there.
  ASSERT_TRUE(WaitForLog(log_path_, "out", "ReportDevice"));
  bool logged_query = false;
  for (const auto& r : ReadLog(log_path_)) {
    if (r["dir"] == "in" && r["cmd"] == "FindDevice") {
      logged_query = true;
      EXPECT_EQ(link.address_a + ":30001", r["peer"].asString());
      EXPECT_TRUE(r["time_ms"].isNumeric());
    }
  }
  EXPECT_TRUE(logged_query);

  int status = 0;
  sim_->Terminate();
  ASSERT_TRUE(sim_->Wait(0, &status));
  // A process killed by SIGTERM would not count as exited, so this shows that the program handles
  // the signal and ends by itself with status 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "SIGTERM ends it cleanly";
}

TEST_F(ReceiverSimNetnsTest, LostAcknowledgementIsRecoveredByTheResentRequest) {
  const auto& link = pair_->link(0);
  StartSim({"--drop-acks", "1", "--guid", "G-ACK"});
  SenderSocket sender(*pair_, link.address_a);
  // Spread over several lines with extra spaces, so the receiver has to read JSON that is not in
  // compact form.
  const std::string request =
      "{\n   \"CMD\" : \"ScreenSharedRQ\",\n   \"MSGID\" : \"17000000000000001\",\n"
      "   \"SID\" : \"G-ACK17000000000000000\",\n   \"from\" : \"" +
      link.address_a + "\",\n   \"to\" : \"" + link.address_b + "\"\n}\n";

  sender.SendTo(request, link.address_b);
  Json::Value reply;
  ASSERT_TRUE(sender.ReceiveCmd("ScreenSharedRS", &reply));
  EXPECT_EQ("accept", reply["reply"].asString());
  EXPECT_EQ("G-ACK17000000000000000", reply["SID"].asString());
  Json::Value ack;
  EXPECT_FALSE(sender.ReceiveCmd("ACK", &ack, nullptr, nullptr, 300ms));

  // Exactly the same bytes again, MSGID included, as when a sender repeats a request after hearing
  // no acknowledgement.
  sender.SendTo(request, link.address_b);
  ASSERT_TRUE(sender.ReceiveCmd("ACK", &ack));
  EXPECT_EQ("17000000000000001", ack["MSGID"].asString());
  Json::Value again;
  ASSERT_TRUE(sender.ReceiveCmd("ScreenSharedRS", &again));
  EXPECT_EQ(reply["MSGID"], again["MSGID"]) << "the same reply, so the sender can drop it";

  // The suppressed ACK leaves its own kind of record, which tells a deliberate drop from a lost
  // packet.
  ASSERT_TRUE(WaitForLog(log_path_, "drop", "ACK"));
}

// Tests read from the log which session the receiver holds: a new request replaces the running
// session, an end request of the running session ends it, one of another session does not.
TEST_F(ReceiverSimNetnsTest, LogsEachSessionItAcceptsAndEnds) {
  const auto& link = pair_->link(0);
  StartSim({"--guid", "G-S"});
  SenderSocket sender(*pair_, link.address_a);
  SendAcknowledged(sender, "ScreenSharedRQ", "G-S1", 1);
  SendAcknowledged(sender, "ScreenSharedRQ", "G-S2", 2);
  SendAcknowledged(sender, "ScreenSharedEndRQ", "G-S1", 3);  // not the running session
  SendAcknowledged(sender, "ScreenSharedEndRQ", "G-S2", 4);
  ASSERT_TRUE(WaitForLog(log_path_, "out", "ScreenSharedEndRS"));
  std::vector<std::string> sessions;
  for (const auto& r : ReadLog(log_path_))
    if (r["dir"] == "session") sessions.push_back(r["cmd"].asString() + " " + r["sid"].asString());
  // Accepting G-S2 first ends G-S1, so that pair stands in the middle. The third message was
  // acknowledged but must add no record.
  EXPECT_EQ(sessions, (std::vector<std::string>{"accepted G-S1", "ended G-S1", "accepted G-S2",
                                                "ended G-S2"}));
}

// The line a second of --status says when a share has ended, and from then on that the
// receiver waits, rather than going on describing the share that is gone.
TEST_F(ReceiverSimNetnsTest, StatusLinesSayThatTheShareEnded) {
  const std::string status_path = dir_ + "/status";
  StartSim({"--guid", "G-ST", "--status"}, status_path);
  SenderSocket sender(*pair_, pair_->link(0).address_a);
  SendAcknowledged(sender, "ScreenSharedRQ", "G-ST1", 1);
  SendAcknowledged(sender, "ScreenSharedEndRQ", "G-ST1", 2);
  // Reads the complete status file again each time, as the program keeps adding lines.
  auto lines = [&] {
    std::vector<std::string> read;
    std::ifstream in(status_path);
    for (std::string line; std::getline(in, line);) read.push_back(line);
    return read;
  };
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  std::vector<std::string> seen = lines();
  // Searches anew on each call, because assigning to seen makes earlier iterators invalid.
  auto ended = [&] { return std::find(seen.begin(), seen.end(), "the share ended"); };
  // Waits for the end line and for one line after it, since the test is about what follows.
  while ((ended() == seen.end() || ended() + 1 == seen.end()) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
    seen = lines();
  }
  // Done before the assertions: a failing one leaves the test at once, and the file would then
  // keep TearDown from removing the directory.
  unlink(status_path.c_str());
  ASSERT_NE(ended(), seen.end()) << "no line said that the share ended";
  ASSERT_NE(ended() + 1, seen.end());
  EXPECT_EQ(*(ended() + 1), "waiting for a share");
}

// Turns each message CGroupTalk delivers into the text CMD@local<-sender:port. The mutex allows
// OnReceive to run on another thread while the test asks Heard.
class ReportCollector : public CGroupTalkObserver {
 public:
  void OnReceive(const sockaddr_in* local, sockaddr_in from, const std::string* data) override {
    Json::Value message;
    if (!ParseMessage(*data, &message)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    heard_.push_back(message["CMD"].asString() + "@" + Dotted(local->sin_addr) + "<-" +
                     Dotted(from.sin_addr) + ":" + std::to_string(ntohs(from.sin_port)));
  }
  void OnError(int, const std::string&) override {}
  bool Heard(const std::string& entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Compares whole entries, so ReportDeviceActive cannot pass for ReportDevice.
    return std::find(heard_.begin(), heard_.end(), entry) != heard_.end();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> heard_;
};

TEST_F(ReceiverSimNetnsTest, InterfaceSocketHearsUnicastAndGroupReports) {
  const auto& link = pair_->link(0);
  StartSim({"--report-interval-ms", "200"});
  // Declared before talk, which reports to it, and so destroyed after it.
  ReportCollector collector;
  std::unique_ptr<CGroupTalk> talk;
  // A socket belongs to the namespace it was created in. Building the object inside RunIn puts it
  // on side A, and it can then be used from outside.
  pair_->RunIn(Side::kA, [&] {
    talk = std::make_unique<CGroupTalk>(&collector, inet_addr("239.255.0.1"),
                                        inet_addr(link.address_a.c_str()), 64);
  });
  const std::string query = "{ \"CMD\":\"FindDevice\" }";
  const std::string unicast = "ReportDevice@" + link.address_a + "<-" + link.address_b + ":30001";
  const std::string group =
      "ReportDeviceActive@" + link.address_a + "<-" + link.address_b + ":30001";
  auto deadline = std::chrono::steady_clock::now() + 5s;
  // The query is repeated every 100 ms until both kinds of report are in, so one lost datagram
  // does not fail the test. The presence reports come without being asked for.
  while (!(collector.Heard(unicast) && collector.Heard(group)) &&
         std::chrono::steady_clock::now() < deadline) {
    talk->SendToGroup(query.data(), static_cast<int>(query.size()));
    std::this_thread::sleep_for(100ms);
  }
  // Ends reception before the results are judged.
  talk->Stop();
  EXPECT_TRUE(collector.Heard(unicast)) << "the answer to the query, sent to the socket";
  EXPECT_TRUE(collector.Heard(group)) << "the presence report, sent to the group";
}

}  // namespace

/*
 * Runs a GroupTalkManager on fake clock, addresses, sockets and observer, and checks how it
 * follows network changes, routes messages, reads datagrams and reports to its observer. Most
 * tests stay on one thread: they change the shared addresses and call ScanNetwork, or hand a
 * datagram straight to ParseDatagram, and find the results on return. Tests that call Init let the
 * manager's own threads do this work and poll with a deadline. Log output is caught by one
 * process-wide writer, so a test empties it before the step it wants to judge.
 */
#include "app/engine/group_talk_manager.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

#include "app/base/folders.h"
#include "app/base/settings_file.h"
#include "engine_fakes.h"
#include "platform/shell/profile.h"
#include "uilib/base/text_convert.h"

namespace {

using namespace enginetest;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// The engine's log lines of this process. GLib takes one writer per process, installed on first
// use; it keeps every message of the "Engine" domain.
class EngineLogLines {
 public:
  // Built on first use, which is also when the writer is installed; lines logged before that are
  // not caught.
  static EngineLogLines& Get() {
    static EngineLogLines lines;
    return lines;
  }

  // Hands the lines over and leaves the store empty. Calling it without using the result discards
  // what earlier steps logged.
  Strings Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(lines_, {});
  }

 private:
  // Passes this as the writer's user data. That works because the one instance is a function-local
  // static and stays at its address.
  EngineLogLines() { g_log_set_writer_func(&EngineLogLines::Write, this, nullptr); }

  static GLogWriterOutput Write(GLogLevelFlags, const GLogField* fields, gsize count,
                                gpointer self) {
    std::string domain;
    std::string message;
    for (gsize i = 0; i < count; ++i) {
      std::string_view key = fields[i].key;
      // GLib marks a zero-terminated string with length -1. A field with an explicit length need
      // not end in a zero and could not be read as a C string below.
      if (fields[i].length >= 0) continue;  // only the text fields are of interest
      if (key == "GLIB_DOMAIN") domain = static_cast<const char*>(fields[i].value);
      if (key == "MESSAGE") message = static_cast<const char*>(fields[i].value);
    }
    if (domain == "Engine") {
      auto* lines = static_cast<EngineLogLines*>(self);
      std::lock_guard<std::mutex> lock(lines->mutex_);
      lines->lines_.push_back(message);
    }
    // Messages of other domains are reported as handled too, so they are swallowed rather than
    // printed.
    return G_LOG_WRITER_HANDLED;
  }

  std::mutex mutex_;
  Strings lines_;
};

// Keeps its own handle on the shared addresses, because the FakeAddressSource made from them is
// moved into the manager.
class GroupTalkManagerTest : public ::testing::Test {
 protected:
  GroupTalkManagerTest()
      : addresses_(std::make_shared<FakeAddressSource::Shared>()),
        manager_(std::make_unique<GroupTalkManager>(
            clock_, std::make_unique<FakeAddressSource>(addresses_), sockets_.Factory())) {
    manager_->SetObserver(&observer_);
  }

  void SetAddresses(std::optional<std::vector<uint32_t>> addresses) {
    addresses_->Set(std::move(addresses));
  }

  // Parses on the calling thread and bypasses queue and worker, so observer calls and table
  // changes are complete when it returns. The local argument is the interface the datagram counts
  // as having arrived on.
  void Receive(const std::string& data, const char* from = "192.168.1.7", uint16_t port = 40000,
               const char* local = "192.168.1.20") {
    ReceivedDatagram datagram;
    datagram.from = Addr(from, port);
    datagram.local = Addr(local, 30001);
    datagram.data = data;
    manager_->ParseDatagram(datagram);
  }

  FakeClock clock_;
  SocketLog sockets_;
  RecordingObserver observer_;
  std::shared_ptr<FakeAddressSource::Shared> addresses_;
  // Declared last so that it is destroyed first, while the clock, the socket log and the observer
  // it uses still exist.
  std::unique_ptr<GroupTalkManager> manager_;
};

// Each scan compares the new address list with the sockets at hand: it makes what is missing,
// stops what is gone and reports one "network" line per scan that changed something, however many
// addresses that were.
TEST_F(GroupTalkManagerTest, KeepsOneSocketPerAddressAndReportsEachChange) {
  SetAddresses(std::vector<uint32_t>{Ip("192.168.1.20"), Ip("10.0.0.3"), Ip("127.0.0.1")});
  manager_->ScanNetwork();
  EXPECT_EQ(manager_->SocketCount(), 2u);  // never the loopback address
  EXPECT_EQ(observer_.Calls(), Strings{"network"});

  manager_->ScanNetwork();  // same set: nothing happens
  EXPECT_EQ(observer_.Calls().size(), 1u);

  SetAddresses(std::vector<uint32_t>{Ip("192.168.1.20"), Ip("10.0.0.3"), Ip("172.16.0.1")});
  manager_->ScanNetwork();
  EXPECT_EQ(manager_->SocketCount(), 3u);
  EXPECT_EQ(observer_.Calls().size(), 2u);

  std::shared_ptr<FakeSocket> gone = sockets_.For("10.0.0.3");
  SetAddresses(std::vector<uint32_t>{Ip("192.168.1.20"), Ip("172.16.0.1")});
  manager_->ScanNetwork();
  EXPECT_EQ(manager_->SocketCount(), 2u);
  EXPECT_EQ(gone->stops, 1);
  EXPECT_EQ(observer_.Calls().size(), 3u);
  // Three addresses were used over the whole test, so three sockets in total means that those
  // still listed kept theirs through each change.
  EXPECT_EQ(sockets_.made.size(), 3u);
}

// No answer and an answer without usable addresses are different things: nullopt leaves the
// sockets as they are, a list with just the loopback address drops them. The failed scan reports
// nothing, hence two "network" lines for three scans.
TEST_F(GroupTalkManagerTest, FailedLookupKeepsSocketsAndEmptyAnswerDropsThem) {
  SetAddresses(std::vector<uint32_t>{Ip("192.168.1.20")});
  manager_->ScanNetwork();
  SetAddresses(std::nullopt);
  manager_->ScanNetwork();
  EXPECT_EQ(manager_->SocketCount(), 1u);
  SetAddresses(std::vector<uint32_t>{Ip("127.0.0.1")});
  manager_->ScanNetwork();
  EXPECT_EQ(manager_->SocketCount(), 0u);
  EXPECT_EQ(sockets_.For("192.168.1.20")->stops, 1);
  EXPECT_EQ(observer_.Calls(), (Strings{"network", "network"}));
}

TEST_F(GroupTalkManagerTest, ScanNumberWrapsWithoutDroppingSockets) {
  SetAddresses(std::vector<uint32_t>{Ip("192.168.1.20")});
  // The address never changes here. A socket wrongly dropped in a single scan could be replaced by
  // the next and leave the count at 1, so the number made and the stop count are checked as well.
  for (int scan = 0; scan < 10005; ++scan) manager_->ScanNetwork();
  EXPECT_EQ(manager_->SocketCount(), 1u);
  EXPECT_EQ(sockets_.made.size(), 1u);
  EXPECT_EQ(sockets_.made[0]->stops, 0);
}

TEST_F(GroupTalkManagerTest, DiscoveryGoesToTheGroupThroughEverySocket) {
  manager_->SendFindDevice();  // no socket: nothing, no crash
  SetAddresses(std::vector<uint32_t>{Ip("192.168.1.20"), Ip("10.0.0.3")});
  manager_->ScanNetwork();
  manager_->SendFindDevice();
  for (const char* ip : {"192.168.1.20", "10.0.0.3"}) {
    std::shared_ptr<FakeSocket> socket = sockets_.For(ip);
    ASSERT_EQ(socket->group.size(), 1u);
    EXPECT_EQ(socket->group[0], "{ \"CMD\":\"FindDevice\" }");
    // The 22 bytes are the visible text alone, with no terminating zero sent along.
    EXPECT_EQ(socket->group[0].size(), 22u);
  }
}

TEST_F(GroupTalkManagerTest, RoutesSessionMessagesByDevice) {
  EXPECT_TRUE(manager_->SendToAddress("10.0.0.5", "x", 1));  // no socket: still true
  SetAddresses(std::vector<uint32_t>{Ip("192.168.1.20"), Ip("10.0.0.3")});
  manager_->ScanNetwork();
  Receive(R"({"CMD":"ReportDevice","GUID":"A","DeviceName":"Room"})");
  ASSERT_TRUE(manager_->AddManualDevice("10.0.0.5"));

  EXPECT_TRUE(manager_->SendToPeer("A", "to-a", 4));
  ASSERT_EQ(sockets_.For("192.168.1.20")->unicast.size(), 1u);
  EXPECT_EQ(sockets_.For("192.168.1.20")->unicast[0].to_ip, "192.168.1.7");
  EXPECT_EQ(sockets_.For("192.168.1.20")->unicast[0].to_port, 40000);
  EXPECT_TRUE(sockets_.For("10.0.0.3")->unicast.empty());

  EXPECT_TRUE(manager_->SendToPeer("10.0.0.5", "to-manual", 9));
  for (const char* ip : {"192.168.1.20", "10.0.0.3"}) {
    const FakeSocket::Sent& sent = sockets_.For(ip)->unicast.back();
    EXPECT_EQ(sent.data, "to-manual");
    EXPECT_EQ(sent.to_ip, "10.0.0.5");
    EXPECT_EQ(sent.to_port, 30001);
  }

  // False means that the device is unknown, the address is not valid or the device's interface is
  // gone. A valid address succeeds even with no socket at all, as at the start.
  EXPECT_FALSE(manager_->SendToPeer("unknown", "x", 1));
  EXPECT_FALSE(manager_->SendToPeer("", "x", 1));
  EXPECT_FALSE(manager_->SendToAddress("10.0.0.256", "x", 1));
  EXPECT_FALSE(manager_->SendToAddress("", "x", 1));

  SetAddresses(std::vector<uint32_t>{Ip("10.0.0.3")});  // A's interface goes away
  manager_->ScanNetwork();
  // Never through another interface: on that network A's address may be anybody's.
  const size_t before = sockets_.For("10.0.0.3")->unicast.size();
  EXPECT_FALSE(manager_->SendToPeer("A", "rerouted", 8));
  EXPECT_EQ(sockets_.For("10.0.0.3")->unicast.size(), before);
  SetAddresses(std::vector<uint32_t>{Ip("10.0.0.3"), Ip("192.168.1.20")});  // and comes back
  manager_->ScanNetwork();
  EXPECT_TRUE(manager_->SendToPeer("A", "back", 4));
  // The lookup goes from newest to oldest, so this reads the socket made when the address came
  // back, not the one stopped before.
  EXPECT_EQ(sockets_.For("192.168.1.20")->unicast.back().data, "back");
  EXPECT_EQ(sockets_.For("10.0.0.3")->unicast.size(), before);

  manager_->ClearSendQueues();
  EXPECT_EQ(sockets_.For("10.0.0.3")->clears, 1);
}

// Device reports end in the table and a "found" line, whose digits say new and renamed. The ACK
// and the reply are passed on with their text unchanged. A search request, text that is not JSON,
// an empty command and 9000 blanks must add no line.
TEST_F(GroupTalkManagerTest, HandsEachKindOfDatagramToItsReader) {
  Receive(R"({"CMD":"ReportDevice","GUID":"A","DeviceName":"Room"})");
  Receive(R"({"CMD":"ReportDeviceActive","GUID":"A","DeviceName":"Room"})");
  Receive(R"({"CMD":"ReportDeviceActive","GUID":"A","DeviceName":"Hall"})");
  Receive("{ \"CMD\":\"FindDevice\" }");
  // MSGID is a number here and a string in the reply below; both reach the observer as text. The
  // GUID and SID this message lacks arrive as empty strings.
  const std::string ack = R"({"CMD":"ACK","MSGID":5})";
  const std::string reply = R"({"CMD":"ScreenSharedRS","GUID":"A","SID":"S","MSGID":"9"})";
  Receive(ack);
  Receive(reply);
  Receive("not json");
  Receive(R"({"CMD":""})");
  Receive(std::string(9000, ' '));
  EXPECT_EQ(observer_.Calls(),
            (Strings{"found A 1 0", "found A 0 0", "found A 0 1", "message [] [] [5] " + ack,
                     "message [A] [S] [9] " + reply}));
  EXPECT_EQ(manager_->GetDeviceCount(true), 1);
}

TEST_F(GroupTalkManagerTest, LogsTextThatIsNotJsonWithItsIcePasswordMasked) {
  // The writer serves the whole process, so lines left by earlier tests have to go first.
  EngineLogLines::Get().Take();
  Receive("v=0\r\na=ice-pwd:secret\r\n");
  EXPECT_EQ(EngineLogLines::Get().Take(),
            (Strings{"Received unknown message. v=0\r\na=ice-pwd:***\r\n"}));
  EXPECT_TRUE(observer_.Calls().empty());
}

// Replacing the manual device, even by the same address, is told as a removal followed by a find,
// so a list that follows the calls holds it once. The refused address causes no call and does not
// remove the existing device.
TEST_F(GroupTalkManagerTest, ManualDeviceIsReportedRemovedThenFound) {
  ASSERT_TRUE(manager_->AddManualDevice("10.0.0.5"));
  ASSERT_TRUE(manager_->AddManualDevice("10.0.0.5"));
  EXPECT_FALSE(manager_->AddManualDevice("10.0.0.5; rm -rf /"));
  EXPECT_EQ(observer_.Calls(),
            (Strings{"found 10.0.0.5 1 1", "removed 10.0.0.5", "found 10.0.0.5 1 1"}));
}

// The datagrams alternate between two local interfaces, yet must come out in the order they went
// in: there is one queue, not one per interface.
TEST_F(GroupTalkManagerTest, WorkerReadsQueuedDatagramsInOrder) {
  manager_->Init();
  for (int i = 0; i < 10; ++i) {
    std::string data = R"({"CMD":"ping","MSGID":")" + std::to_string(i) + "\"}";
    sockaddr_in local = Addr(i % 2 ? "10.0.0.3" : "192.168.1.20", 30001);
    manager_->OnReceive(&local, Addr("192.168.1.7", 40000), &data);
  }
  // One byte more than 8192 and not valid JSON. It must not add an eleventh observer call.
  std::string oversized(8193, '{');
  sockaddr_in local = Addr("10.0.0.3", 30001);
  manager_->OnReceive(&local, Addr("192.168.1.7", 40000), &oversized);
  // The worker runs on its own thread, so the test polls. The loop ends as soon as ten calls are
  // there; the ten seconds matter only when something fails.
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (observer_.Calls().size() < 10 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  Strings calls = observer_.Calls();
  ASSERT_EQ(calls.size(), 10u);
  // Compares up to the bracket that closes the id: "message [] [] [" has 15 characters, and the
  // digits and "]" follow. For i = 7 that makes 16 + 1 = 17.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(calls[i].substr(0, 16 + std::to_string(i).size()),
              "message [] [] [" + std::to_string(i) + "]");
}

// Init is not called, so no worker empties the queue and the test can look at its content with
// PopDatagram.
TEST_F(GroupTalkManagerTest, ReceiveQueueIsBoundedAndTheSessionDeviceIsReadFirst) {
  Receive(R"({"CMD":"ReportDevice","GUID":"A","DeviceName":"Room"})", "192.168.1.7");
  const sockaddr_in local = Addr("192.168.1.20", 30001);
  const std::string report = R"({"CMD":"ReportDevice","GUID":"X","DeviceName":"Flood"})";
  // A flood with nobody reading: what the queue cannot hold is dropped, not kept.
  for (int i = 0; i < 20000; ++i) manager_->OnReceive(&local, Addr("192.168.1.66", 5000), &report);
  // The session device's messages do not wait behind it.
  manager_->PinSessionDevice("A");
  // Carries no GUID, so the sender's address is what ties it to the pinned device.
  const std::string answer = R"({"CMD":"answer","SID":"S","MSGID":"1"})";
  manager_->OnReceive(&local, Addr("192.168.1.7", 40000), &answer);
  // Queued after the flood and still read first. It also had to be accepted although the flood had
  // used up the ordinary room.
  std::unique_ptr<ReceivedDatagram> first = manager_->PopDatagram();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->data, answer);
  size_t queued = 0;
  while (manager_->PopDatagram()) ++queued;
  // The bound must cut the flood short without throwing all of it away.
  EXPECT_GT(queued, 0u);
  EXPECT_LE(queued, 1024u);
  // Once the session ends its device queues like anybody else.
  manager_->UnpinSessionDevice();
  // Without the pin the order of arrival counts again, so the other host's report comes out before
  // the device's answer.
  manager_->OnReceive(&local, Addr("192.168.1.66", 5000), &report);
  manager_->OnReceive(&local, Addr("192.168.1.7", 40000), &answer);
  EXPECT_EQ(manager_->PopDatagram()->data, report);
  EXPECT_EQ(manager_->PopDatagram()->data, answer);
  EXPECT_FALSE(manager_->PopDatagram());
}

// A claim is a report of a known GUID from another host while the device is still held to its own.
// Two claims give one log line, so repeating them does not fill the log.
TEST_F(GroupTalkManagerTest, AClaimOnAListedDeviceIsLoggedAndNotReported) {
  Receive(R"({"CMD":"ReportDevice","GUID":"A","DeviceName":"Room"})", "192.168.1.7");
  observer_.ClearCalls();
  EngineLogLines::Get().Take();
  Receive(R"({"CMD":"ReportDevice","GUID":"A","DeviceName":"Fake"})", "192.168.1.66");
  Receive(R"({"CMD":"ReportDevice","GUID":"A","DeviceName":"Fake"})", "192.168.1.66");
  EXPECT_TRUE(observer_.Calls().empty());
  Strings logged = EngineLogLines::Get().Take();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("192.168.1.66"), std::string::npos);
  STRU_Peer device;
  manager_->GetDeviceInfo(device, "A");
  EXPECT_EQ(device.ip, "192.168.1.7");
  EXPECT_EQ(device.name, "Room");
}

// The device a full table drops for a newcomer leaves the list before the newcomer enters it.
TEST_F(GroupTalkManagerTest, ADeviceDroppedForANewcomerIsReportedRemovedFirst) {
  // Fills the table to its bound of 256 from a single host. One more GUID from that host then
  // finds no room and causes no observer call, while the receiver from another host gets in.
  for (int i = 0; i < 256; ++i) {
    Receive(
        R"({"CMD":"ReportDevice","GUID":"flood-)" + std::to_string(i) + R"(","DeviceName":"x"})",
        "192.168.1.66");
  }
  observer_.ClearCalls();
  Receive(R"({"CMD":"ReportDevice","GUID":"flood-new","DeviceName":"x"})", "192.168.1.66");
  EXPECT_TRUE(observer_.Calls().empty());
  Receive(R"({"CMD":"ReportDevice","GUID":"receiver","DeviceName":"Room"})", "192.168.1.7");
  Strings calls = observer_.Calls();
  ASSERT_EQ(calls.size(), 2u);
  // Which of the flood's devices gives way is left open; the check covers the prefix and the order
  // of the two calls.
  EXPECT_EQ(calls[0].rfind("removed flood-", 0), 0u) << calls[0];
  EXPECT_EQ(calls[1], "found receiver 1 0");
  EXPECT_EQ(manager_->GetDeviceCount(true), 256);
}

// Waits until the watch has made its first socket and destroys the manager at once. The log still
// holds the socket afterwards, so its stop count can be read: exactly one, neither missed nor
// repeated.
TEST_F(GroupTalkManagerTest, DestructionRightAfterAnAddressAppearsStopsItsSocket) {
  SetAddresses(std::vector<uint32_t>{Ip("192.168.1.20")});
  manager_->Init();
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (manager_->SocketCount() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  manager_.reset();
  ASSERT_EQ(sockets_.made.size(), 1u);
  EXPECT_EQ(sockets_.made[0]->stops, 1);
}

// Points the settings file at a scratch folder for one test.
class ScratchDataHome {
 public:
  // The process id keeps parallel test runs apart, the counter separates several instances within
  // one run.
  ScratchDataHome() {
    path_ = std::filesystem::temp_directory_path() /
            ("engine-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(path_);
    // The old value is copied into a string before setenv, which may invalidate the pointer that
    // getenv returned.
    const char* old = std::getenv("XDG_DATA_HOME");
    if (old) old_ = old;
    setenv("XDG_DATA_HOME", path_.c_str(), 1);
  }
  ~ScratchDataHome() {
    // A variable that was not set before is removed again instead of being left as an empty
    // string; the optional keeps the two cases apart.
    if (old_)
      setenv("XDG_DATA_HOME", old_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(path_);
  }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
  std::optional<std::string> old_;
};

// Reads the list back from the settings file and gives it as "ip#name;" per entry. A missing key
// reads as an empty string and so gives an empty result.
std::string StoredList() {
  std::wstring path = GetSettingsFilePath();
  wchar_t buffer[kManualIPBufferChars] = {};
  GetPrivateProfileStringW(kManualIPSection, kManualIPKey, L"", buffer, kManualIPBufferChars,
                           path.c_str());
  ManualIPList list;
  ParseManualIPList(WideToUtf8(buffer), list);
  std::string out;
  for (const auto& [name, ip] : list) out += ip + "#" + name + ";";
  return out;
}

TEST_F(GroupTalkManagerTest, RemembersOnlyTheManualDeviceWithItsNameAsText) {
  // Must exist before the first save, because it redirects XDG_DATA_HOME and with it the file that
  // is written and read here.
  ScratchDataHome home;
  Receive(R"({"CMD":"ReportDevice","GUID":"A","DeviceName":"Room"})");
  manager_->SaveManualIP("A");
  manager_->SaveManualIP("unknown");
  EXPECT_EQ(StoredList(), "");

  ASSERT_TRUE(manager_->AddManualDevice("10.0.0.5"));
  // Renaming works on the device flagged for the session, so without this mark the new name would
  // not reach the manual device.
  manager_->MarkRequested("10.0.0.5");
  manager_->UpdateSharingDeviceName("Hall#2*x\nkey=v");
  manager_->SaveManualIP("10.0.0.5");
  // The "#", the "*" and the line break are taken out of the name. A line break left in would
  // start a line of its own in the settings file, and "key=v" would then read as a separate entry;
  // within the value the "=" can stay.
  EXPECT_EQ(StoredList(), "10.0.0.5#Hall2xkey=v;");
}

}  // namespace

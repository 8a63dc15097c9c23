/*
 * Drives a DeviceTable with hand-made reports and a clock that stands still until moved, then
 * reads the records back to check who may enter, change, hold or lose a place. Reports go in
 * through ApplyReport, whose result tells whether the device was new, renamed, ignored or pushed
 * another one out; GetDeviceInfo then shows what was really stored. Time matters throughout: a
 * device is swept, and its address given up, once its silence reaches four whole seconds, unless a
 * pin, a session flag or manual entry protects it. The sweep is a separate step run through
 * ForEachDevice, so a silent device stays in the table until a test sweeps it.
 */
#include "app/engine/device_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine_fakes.h"

namespace {

using enginetest::Addr;
using enginetest::FakeClock;
using enginetest::Ip;

class DeviceTableTest : public ::testing::Test {
 protected:
  DeviceTable::FoundResult Report(const std::string& guid, const std::string& name,
                                  const char* from = "192.168.1.7", uint16_t port = 40000) {
    DeviceReport report;
    report.guid = guid;
    report.name = name;
    return table_.ApplyReport(report, Addr(from, port), Addr("192.168.1.20", 30001));
  }
  // For a GUID that is not in the table the record comes back with an empty guid, which the tests
  // use as the sign for "not listed".
  STRU_Peer Get(const std::string& guid) {
    STRU_Peer out;
    table_.GetDeviceInfo(out, guid);
    return out;
  }
  // Runs the stale-device rule inside ForEachDevice, on the table's own map, and returns the GUIDs
  // it erased. The moment of the sweep is the fake clock's current time.
  std::vector<std::string> Sweep() {
    std::vector<std::string> erased;
    table_.ForEachDevice(
        [&](DeviceMap& devices) { erased = RemoveStaleDevices(devices, clock_.Now()); });
    return erased;
  }

  // Must stay declared before table_, which is built from it: members are constructed in
  // declaration order and destroyed in reverse.
  FakeClock clock_;
  DeviceTable table_{clock_};
};

// The GUID alone decides whether a device is new; the name only decides name_changed. Running
// numbers count up from 0 in order of arrival, and later reports of A leave its number at 0.
TEST_F(DeviceTableTest, ReportsEnterAndUpdateDevices) {
  auto first = Report("A", "Room");
  EXPECT_TRUE(first.is_new);
  EXPECT_FALSE(first.name_changed);
  EXPECT_TRUE(Report("B", "Hall").is_new);
  auto same = Report("A", "Room");
  EXPECT_FALSE(same.is_new);
  EXPECT_FALSE(same.name_changed);
  EXPECT_TRUE(Report("A", "Lobby").name_changed);

  STRU_Peer a = Get("A");
  EXPECT_EQ(a.running_number, 0);
  EXPECT_EQ(Get("B").running_number, 1);
  EXPECT_EQ(a.name, "Lobby");
  // The sender's address becomes ip and port, the interface that took the report becomes local_ip
  // and local_port.
  EXPECT_EQ(a.ip, "192.168.1.7");
  EXPECT_EQ(a.port, 40000);
  EXPECT_EQ(a.local_ip, "192.168.1.20");
  EXPECT_EQ(a.local_port, 30001);
  EXPECT_EQ(a.recv_width, 1920);
  EXPECT_EQ(a.recv_height, 1080);
  EXPECT_EQ(a.last_seen, clock_.Now());
}

// The second report is the same as the first, so a record rebuilt from the report alone would lose
// the requested flag set in between. Width and height are judged apart: -720 falls back to 1080
// while 1280 is kept.
TEST_F(DeviceTableTest, ReportKeepsSessionFlagsAndTakesUnreportedSizeAsDefault) {
  DeviceReport report;
  report.guid = "A";
  report.recv_width = 1280;
  report.recv_height = -720;
  table_.ApplyReport(report, Addr("10.0.0.9", 30001), Addr("10.0.0.3", 30001));
  table_.MarkRequested("A");
  table_.ApplyReport(report, Addr("10.0.0.9", 30001), Addr("10.0.0.3", 30001));
  STRU_Peer a = Get("A");
  EXPECT_TRUE(a.requested);
  EXPECT_EQ(a.recv_width, 1280);
  EXPECT_EQ(a.recv_height, 1080);
}

// A value in range loses its lowest bit, so 1281x721 becomes 1280x720. The range is checked before
// rounding: 7681 would round down to the accepted 7680, yet it yields 1920. At the low end 1 would
// round to 0 and falls back instead, while 3 gives 2.
TEST_F(DeviceTableTest, ReportedSizesOutsideTheScreenRangeFallBackAndOddOnesRoundDown) {
  struct Case {
    int32_t width, height;
    int32_t want_width, want_height;
  };
  // 46341 is the smallest number whose square no longer fits a signed 32-bit integer, so
  // 46341x46341 catches size checks that multiply. The lowest int32_t is written as -2147483647 -
  // 1 because 2147483648 is not an int literal that could be negated.
  const Case cases[] = {
      {0, 0, 1920, 1080},
      {-5, 720, 1920, 720},
      {2147483647, 1080, 1920, 1080},
      {46341, 46341, 1920, 1080},
      {16384, 16384, 1920, 1080},
      {7680, 4320, 7680, 4320},
      {7681, 4321, 1920, 1080},
      {1281, 721, 1280, 720},
      {1, 1, 1920, 1080},
      {3, 3, 2, 2},
      {-2147483647 - 1, 0, 1920, 1080},
  };
  // Each case reports the same device again, so a fallback has to overwrite the size before it:
  // after 7680x4320 the report of 7681x4321 must read 1920x1080, not the older values.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    DeviceReport report;
    report.guid = "A";
    report.recv_width = c.width;
    report.recv_height = c.height;
    table_.ApplyReport(report, Addr("10.0.0.9", 30001), Addr("10.0.0.3", 30001));
    EXPECT_EQ(Get("A").recv_width, c.want_width);
    EXPECT_EQ(Get("A").recv_height, c.want_height);
  }
}

// The sending port and the height are fixed, so callers vary the host, the texts and the width.
// The sending host is what decides whether the table takes a report as the device's own or as a
// claim.
DeviceTable::FoundResult ReportOf(DeviceTable& table, const std::string& guid,
                                  const std::string& name, const std::string& model, int32_t width,
                                  const char* from) {
  DeviceReport report;
  report.guid = guid;
  report.name = name;
  report.model = model;
  report.recv_width = width;
  report.recv_height = 720;
  return table.ApplyReport(report, Addr(from, 5555), Addr("10.0.0.3", 30001));
}

// The session holds its device's address from its start until it really ends, whatever the
// flags say: an end request with an unknown reason clears them while the session goes on.
TEST_F(DeviceTableTest, SessionDeviceIsHeldWhateverItsFlagsUntilTheSessionEnds) {
  ReportOf(table_, "A", "Room", "SIM-1", 1280, "10.0.0.9");
  table_.MarkRequested("A");
  // From here on the pin holds the address. The requested flag set just before is cleared again by
  // one of the steps below, which shows that the hold does not rest on it.
  table_.PinSessionDevice("A");
  struct Case {
    const char* when;
    std::function<void()> step;
  };
  // The steps add up, each starting from the state the one before left behind. The 30 seconds of
  // silence would free an unpinned device, and the last step empties the map while the pin stays.
  const Case cases[] = {
      {"requested", [] {}},
      {"sharing", [&] { table_.MarkSharing("A", false); }},
      {"flags cleared", [&] { table_.ClearSessionFlags("A"); }},
      {"own address silent", [&] { clock_.Advance(std::chrono::seconds(30)); }},
      {"pinned again (a reconnection)", [&] { table_.PinSessionDevice("A"); }},
      {"swept", [&] { table_.ForEachDevice([](DeviceMap& devices) { devices.clear(); }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    c.step();
    DeviceTable::FoundResult claim = ReportOf(table_, "A", "Fake", "KTR-5", 640, "10.0.0.66");
    // Holds after the "swept" step too, when the table has no record of A left: the pinned address
    // must therefore be remembered apart from the device's entry.
    EXPECT_TRUE(claim.ignored);
    STRU_Peer a = Get("A");
    if (a.guid.empty()) continue;  // a swept device is not brought back by the claimant
    EXPECT_EQ(a.ip, "10.0.0.9");
    EXPECT_EQ(a.name, "Room");
    EXPECT_EQ(a.model, "SIM-1");
    EXPECT_EQ(a.recv_width, 1280);
  }
  EXPECT_TRUE(Get("A").guid.empty());
  // Its own address is still heard, and brings it back where it was.
  EXPECT_FALSE(ReportOf(table_, "A", "Room 2", "SIM-1", 1280, "10.0.0.9").ignored);
  EXPECT_EQ(Get("A").name, "Room 2");
  EXPECT_EQ(Get("A").local_ip, "10.0.0.3");
  // The session over, a device whose address went quiet is followed where it moved.
  table_.UnpinSessionDevice();
  // The device was last heard just above, at the current clock time. Four seconds are the shortest
  // whole-second silence that releases it, and without the unpin before it they would change
  // nothing.
  clock_.Advance(std::chrono::seconds(4));
  EXPECT_FALSE(ReportOf(table_, "A", "Room", "SIM-1", 1280, "10.0.0.66").ignored);
  EXPECT_EQ(Get("A").ip, "10.0.0.66");
}

// Ten seconds of claims run well past the silence limit, so the device keeps its address only
// because its own report renews last_seen in each round.
TEST_F(DeviceTableTest, AnotherAddressTakesADeviceOverOnlyOnceItsOwnHasGoneQuiet) {
  Report("A", "Room", "10.0.0.9", 40000);
  for (int second = 0; second < 10; ++second) {
    SCOPED_TRACE(second);
    // The claimant reports far more often than the device; it changes nothing.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(Report("A", "Fake", "10.0.0.66", 5555).ignored);
    EXPECT_EQ(Get("A").ip, "10.0.0.9");
    EXPECT_EQ(Get("A").port, 40000);
    EXPECT_EQ(Get("A").name, "Room");
    clock_.Advance(std::chrono::seconds(1));
    // The device speaks once a second, which keeps its silence at one second at most when the next
    // claims arrive.
    Report("A", "Room", "10.0.0.9", 40000);
  }
  // The device's own new port is the same device.
  EXPECT_FALSE(Report("A", "Room", "10.0.0.9", 40001).ignored);
  EXPECT_EQ(Get("A").port, 40001);
  // Three whole seconds of silence still hold it; a fourth lets it go.
  clock_.Advance(std::chrono::milliseconds(3999));
  // The refused claim must not count as a sign of life. If it renewed last_seen, the claim one
  // millisecond later would meet a silence of 1 ms instead of 4000 ms and be refused as well.
  EXPECT_TRUE(Report("A", "Moved", "10.0.0.66", 5555).ignored);
  clock_.Advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(Report("A", "Moved", "10.0.0.66", 5555).ignored);
  EXPECT_EQ(Get("A").ip, "10.0.0.66");
  EXPECT_EQ(Get("A").name, "Moved");
}

// The sweep and the hold on a device's address follow one rule: a device is held to its
// address exactly as long as the sweep keeps it, so it is never listed yet free to be claimed.
TEST_F(DeviceTableTest, AClaimIsIgnoredExactlyWhileTheSweepKeepsTheDevice) {
  using std::chrono::milliseconds;
  // Silence counts in whole seconds and has to exceed 3. So 3001 and 3999 ms both count as 3 and
  // keep the device, while 4000 ms counts as 4 and lets it go.
  for (milliseconds silence :
       {milliseconds(0), milliseconds(3000), milliseconds(3001), milliseconds(3500),
        milliseconds(3999), milliseconds(4000), milliseconds(4500), milliseconds(60000)}) {
    SCOPED_TRACE(silence.count());
    // Sweeping and claiming both change the table, so each is tried on a table of its own with the
    // same history. On a shared one the first would alter the answer of the second.
    DeviceTable swept(clock_);
    DeviceTable claimed(clock_);
    const STRU_Peer::TimePoint start = clock_.Now();
    for (DeviceTable* table : {&swept, &claimed}) {
      DeviceReport report;
      report.guid = "A";
      report.name = "Room";
      table->ApplyReport(report, Addr("10.0.0.9", 40000), Addr("10.0.0.3", 30001));
    }
    clock_.Advance(silence);
    std::vector<std::string> erased;
    swept.ForEachDevice(
        [&](DeviceMap& devices) { erased = RemoveStaleDevices(devices, clock_.Now()); });
    DeviceReport claim;
    claim.guid = "A";
    claim.name = "Fake";
    const bool ignored =
        claimed.ApplyReport(claim, Addr("10.0.0.66", 5555), Addr("10.0.0.3", 30001)).ignored;
    EXPECT_EQ(ignored, erased.empty());
    clock_.Set(start);
  }
}

// A device typed in belongs to its address for good: reports from any other host never move or
// rename it, however long it has been added; its own address may still refresh it.
TEST_F(DeviceTableTest, ATypedInDeviceBelongsToItsAddressAtAnyTime) {
  ASSERT_TRUE(table_.AddManualDevice("10.0.0.5", [](const std::string&) {}));
  // The waits add up, so the claims arrive 0, 3, 7, 67 and 3667 seconds after the device was
  // added. An ordinary device would be free from the third round on.
  for (auto since : {std::chrono::seconds(0), std::chrono::seconds(3), std::chrono::seconds(4),
                     std::chrono::seconds(60), std::chrono::seconds(3600)}) {
    SCOPED_TRACE(since.count());
    clock_.Advance(since);
    for (int i = 0; i < 10; ++i)
      EXPECT_TRUE(ReportOf(table_, "10.0.0.5", "10.0.0.5", "KTR-5", 640, "10.0.0.66").ignored);
    STRU_Peer manual = Get("10.0.0.5");
    EXPECT_TRUE(manual.manual);
    EXPECT_EQ(manual.ip, "10.0.0.5");
    EXPECT_EQ(manual.port, 30001);
    EXPECT_EQ(manual.name, "10.0.0.5");
    // Still empty although every claim carried a local address and a model: an ignored report
    // leaves no trace in the record.
    EXPECT_TRUE(manual.local_ip.empty());
    EXPECT_TRUE(manual.model.empty());
  }
  // A report from the device's own host is accepted even though it comes from port 5555 and not
  // from the stored 30001, and the entry stays marked manual.
  EXPECT_FALSE(ReportOf(table_, "10.0.0.5", "Projector", "SIM-1", 1280, "10.0.0.5").ignored);
  STRU_Peer manual = Get("10.0.0.5");
  EXPECT_TRUE(manual.manual);
  EXPECT_EQ(manual.ip, "10.0.0.5");
  EXPECT_EQ(manual.name, "Projector");
  EXPECT_EQ(manual.recv_width, 1280);
}

// One host sends 5000 different GUIDs at a single clock time, so staleness cannot free any place;
// the bound of 256 alone stops the growth.
TEST_F(DeviceTableTest, AFloodOfMadeUpDevicesFillsTheTableOnlyUpToItsBound) {
  for (int i = 0; i < 5000; ++i) Report("flood-" + std::to_string(i), "x", "10.0.0.66", 5555);
  EXPECT_EQ(table_.GetDeviceCount(true), 256);
  // Known devices still report; the flooding host's new ones find no room, another host's do,
  // in the place of one of the flood's.
  EXPECT_FALSE(Report("flood-0", "y", "10.0.0.66", 5555).ignored);
  EXPECT_TRUE(Report("flood-new", "y", "10.0.0.66", 5555).ignored);
  // The table is still full here, so a newcomer from a less crowded host enters by pushing out one
  // device, whose GUID comes back in evicted. The count therefore stays at 256.
  DeviceTable::FoundResult other = Report("new", "z");
  EXPECT_TRUE(other.is_new);
  // rfind with position 0 can match at the very start and nowhere else, which makes it a test for
  // the prefix.
  EXPECT_EQ(other.evicted.rfind("flood-", 0), 0u) << other.evicted;
  EXPECT_TRUE(Get(other.evicted).guid.empty());
  EXPECT_EQ(table_.GetDeviceCount(true), 256);
  clock_.Advance(std::chrono::seconds(4));
  // Everything was last heard at the same clock time, so one sweep after four seconds clears all
  // 256, including "new", which then counts as new again.
  EXPECT_EQ(Sweep().size(), 256u);
  EXPECT_TRUE(Report("new", "z").is_new);
  ASSERT_TRUE(table_.AddManualDevice("10.0.0.5", [](const std::string&) {}));
  EXPECT_EQ(table_.GetDeviceCount(true), 2);
}

// A receiver that answers every search gets a place in a table full of a flood's made-up
// devices and keeps it while the flood goes on and the window sweeps every second; the
// session's device and the one typed in never give way.
TEST_F(DeviceTableTest, AReceiverThatAnswersEverySecondGetsAndKeepsItsPlaceInAFlood) {
  // One pattern of made-up reports, together with the second in which the real receiver first
  // answers. A negative receiver_from lets the receiver in before the flood begins.
  struct Flood {
    const char* what;
    int per_second;
    int receiver_from;  // the second of the receiver's first answer; the flood starts at 0
    // Maps the running number of a report to its GUID and sending host, so a pattern can repeat
    // itself or stay fresh for as long as it runs.
    std::function<std::pair<std::string, std::string>(long)> nth;  // guid and host
  };
  const Flood floods[] = {
      {"the same 300 GUIDs from one host every second", 300, 3,
       [](long n) {
         // 300 different GUIDs are more than the 256 places, so the table fills although the set
         // repeats.
         return std::pair{"flood-" + std::to_string(n % 300), std::string("10.0.0.66")};
       }},
      {"new GUIDs from one host, 10,000 a second", 10000, 3,
       [](long n) {
         return std::pair{"random-" + std::to_string(n), std::string("10.0.0.66")};
       }},
      // Hosts forged by the hundred tie on every address: the receiver, heard before, stays.
      {"new GUIDs from 300 forged hosts, 2,000 a second", 2000, -2,
       [](long n) {
         const long host = n % 300;
         // Spreads 300 hosts over valid last octets from 1 to 200: n = 250 gives 250 / 200 = 1 and
         // 250 % 200 + 1 = 51, so 10.1.1.51. With more hosts than places, the flood can fill the
         // table without any host holding two.
         return std::pair{"forged-" + std::to_string(n), "10.1." + std::to_string(host / 200) +
                                                             "." + std::to_string(host % 200 + 1)};
       }},
  };
  constexpr int kFloodSeconds = 10;
  for (const Flood& flood : floods) {
    SCOPED_TRACE(flood.what);
    FakeClock clock;
    DeviceTable table(clock);
    auto report = [&](const std::string& guid, const std::string& host) {
      DeviceReport r;
      r.guid = guid;
      r.name = guid;
      return table.ApplyReport(r, Addr(host.c_str(), 5555), Addr("10.0.0.3", 30001));
    };
    auto listed = [&](const std::string& guid) {
      STRU_Peer out;
      table.GetDeviceInfo(out, guid);
      return !out.guid.empty();
    };
    // The session device reports once and the typed-in one not at all. Their silence outlasts the
    // sweep's limit during the run, so they stay only through their flag, pin or manual mark.
    report("session", "10.0.0.8");
    table.MarkRequested("session");
    table.PinSessionDevice("session");
    ASSERT_TRUE(table.AddManualDevice("10.0.0.5", [](const std::string&) {}));
    // Runs on across seconds, so the patterns with fresh GUIDs do not repeat themselves from one
    // second to the next.
    long sent = 0;
    // Starts at receiver_from when that is negative: with -2 the seconds -2 and -1 pass with a
    // burst of 0, and the receiver is already listed when the flood begins.
    for (int second = std::min(0, flood.receiver_from); second < kFloodSeconds; ++second) {
      SCOPED_TRACE(second);
      const int burst = second < 0 ? 0 : flood.per_second;
      // Half of each burst comes before the receiver's answer and half after. The first half makes
      // it find room in a crowded table, the second tries to push it out again.
      for (int i = 0; i < burst / 2; ++i, ++sent)
        report(flood.nth(sent).first, flood.nth(sent).second);
      if (second >= flood.receiver_from) {
        DeviceTable::FoundResult answer = report("receiver", "10.0.0.9");
        EXPECT_FALSE(answer.ignored);
        // True in the first answering second only. A later true would mean the receiver had been
        // dropped since its last answer, even if it got back in at once.
        EXPECT_EQ(answer.is_new, second == flood.receiver_from);
      }
      for (int i = burst / 2; i < burst; ++i, ++sent)
        report(flood.nth(sent).first, flood.nth(sent).second);
      EXPECT_LE(table.GetDeviceCount(true), 256);
      if (second >= flood.receiver_from) {
        EXPECT_TRUE(listed("receiver"));
      }
      EXPECT_TRUE(listed("session"));
      EXPECT_TRUE(listed("10.0.0.5"));
      table.ForEachDevice([&](DeviceMap& devices) { RemoveStaleDevices(devices, clock.Now()); });
      clock.Advance(std::chrono::seconds(1));
    }
  }
}

// A device added by address starts with no local interface. The first UpdateDevice fills that gap;
// the second, which changes both the interface and the device's own ip, must leave the stored
// values alone while the device is pinned.
TEST_F(DeviceTableTest, ManualSessionDeviceLearnsItsInterfaceOnce) {
  ASSERT_TRUE(table_.AddManualDevice("10.0.0.5", [](const std::string&) {}));
  table_.PinSessionDevice("10.0.0.5");
  STRU_Peer learned = Get("10.0.0.5");
  learned.local_ip = "10.0.0.3";
  learned.local_port = 30001;
  table_.UpdateDevice(learned);
  learned.local_ip = "192.168.9.1";
  learned.ip = "192.168.9.5";
  table_.UpdateDevice(learned);
  EXPECT_EQ(Get("10.0.0.5").local_ip, "10.0.0.3");
  EXPECT_EQ(Get("10.0.0.5").ip, "10.0.0.5");
  EXPECT_EQ(table_.SessionDeviceAddress(), Ip("10.0.0.5"));
  table_.UnpinSessionDevice();
  EXPECT_FALSE(table_.SessionDeviceAddress());
}

// The marking calls must look the GUID up without inserting it, which the final count of 0 proves.
// What comes back is a default record, already carrying the 1920x1080 size.
TEST_F(DeviceTableTest, UnknownGuidReadsAsDefaultRecordAndChangesNothing) {
  table_.MarkRequested("nope");
  table_.MarkSharing("nope", true);
  table_.ClearSessionFlags("nope");
  STRU_Peer unknown = Get("nope");
  EXPECT_TRUE(unknown.guid.empty());
  EXPECT_EQ(unknown.recv_width, 1920);
  EXPECT_FALSE(unknown.sharing || unknown.requested || unknown.manual);
  EXPECT_EQ(table_.GetDeviceCount(true), 0);
}

// There is one manual entry at a time, and its address text serves as both GUID and name. The
// callback receives the GUID of the entry that gives way, so the first add does not call it.
TEST_F(DeviceTableTest, ManualDeviceReplacesThePreviousOne) {
  std::vector<std::string> removed;
  auto note = [&](const std::string& guid) { removed.push_back(guid); };
  ASSERT_TRUE(table_.AddManualDevice("10.0.0.5", note));
  ASSERT_TRUE(table_.AddManualDevice("10.0.0.6", note));
  EXPECT_EQ(removed, std::vector<std::string>{"10.0.0.5"});
  STRU_Peer manual = Get("10.0.0.6");
  EXPECT_TRUE(manual.manual);
  EXPECT_EQ(manual.name, "10.0.0.6");
  EXPECT_EQ(manual.ip, "10.0.0.6");
  EXPECT_EQ(manual.port, 30001);
  EXPECT_TRUE(manual.local_ip.empty());
  EXPECT_TRUE(Get("10.0.0.5").guid.empty());

  clock_.Advance(std::chrono::seconds(5));
  // Adding the same address again also counts as a replacement: the callback hears of the removal,
  // and the new entry starts with a fresh last_seen.
  ASSERT_TRUE(table_.AddManualDevice("10.0.0.6", note));
  EXPECT_EQ(removed.back(), "10.0.0.6");
  EXPECT_EQ(Get("10.0.0.6").last_seen, clock_.Now());

  Report("A", "Room");
  Report("B", "Hall");
  // Passing true counts the manual device along with A and B, passing false leaves it out.
  EXPECT_EQ(table_.GetDeviceCount(true), 3);
  EXPECT_EQ(table_.GetDeviceCount(false), 2);
  table_.RemoveManualDevice();
  EXPECT_EQ(table_.GetDeviceCount(true), 2);
  table_.RemoveManualDevice();
  EXPECT_EQ(table_.GetDeviceCount(true), 2);
}

// Some of these strings, such as "10.0.0" and the one with a hexadecimal part, are accepted by
// inet_aton, so the table must insist on four plain decimal parts with nothing after them, not
// even a space.
TEST_F(DeviceTableTest, ManualDeviceNeedsADottedAddress) {
  int calls = 0;
  for (const char* bad : {"", "10.0.0", "10.0.0.256", "host.example", "1.2.3.4 ", "0x7f.1.1.1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(table_.AddManualDevice(bad, [&](const std::string&) { ++calls; }));
  }
  EXPECT_EQ(table_.GetDeviceCount(true), 0);
  EXPECT_EQ(calls, 0);
}

// UpdateSharingDeviceName takes no GUID and finds its target by the session flags: with no device
// flagged it renames nobody, and with B requested it renames B alone.
TEST_F(DeviceTableTest, SessionFlagsAndRenaming) {
  Report("A", "Room");
  Report("B", "Hall");
  table_.UpdateSharingDeviceName("Nobody");
  EXPECT_EQ(Get("A").name, "Room");
  EXPECT_EQ(Get("B").name, "Hall");

  table_.MarkRequested("B");
  // Sets the rename apart from the report, so rename_time cannot pass by merely repeating the time
  // B was heard.
  clock_.Advance(std::chrono::seconds(1));
  table_.UpdateSharingDeviceName("Projector <1>");
  EXPECT_EQ(Get("B").name, "Projector <1>");
  EXPECT_EQ(Get("B").rename_time, clock_.Now());
  EXPECT_EQ(Get("A").name, "Room");

  // Sharing takes the place of requested, so the two flags are not set together afterwards.
  table_.MarkSharing("B", false);
  EXPECT_TRUE(Get("B").sharing);
  EXPECT_FALSE(Get("B").requested);
  table_.ClearSessionFlags("B");
  EXPECT_FALSE(Get("B").sharing || Get("B").requested);

  STRU_Peer changed = Get("A");
  changed.local_ip = "10.1.1.1";
  // For an ordinary device outside a session the update does replace a local_ip that was already
  // known, unlike the pinned manual device above.
  table_.UpdateDevice(changed);
  EXPECT_EQ(Get("A").local_ip, "10.1.1.1");
}

// "quiet" is heard at 0 ms and "fresh" at 2500 ms. The sweep at 4000 ms takes the first, while the
// second has been silent for 1500 ms; at 7000 ms its silence is 4500 ms and it goes too. The three
// left are the requested, the sharing and the manual device.
TEST_F(DeviceTableTest, SweepRemovesOnlySilentUnflaggedDevices) {
  Report("quiet", "q");
  Report("requested", "r");
  Report("sharing", "s");
  table_.MarkRequested("requested");
  table_.MarkSharing("sharing", false);
  ASSERT_TRUE(table_.AddManualDevice("10.0.0.5", [](const std::string&) {}));
  clock_.Advance(std::chrono::milliseconds(2500));
  Report("fresh", "f");
  clock_.Advance(std::chrono::milliseconds(1499));
  EXPECT_TRUE(Sweep().empty());  // 3.999 s are 3 whole seconds: not more than 3

  clock_.Advance(std::chrono::milliseconds(1));
  EXPECT_EQ(Sweep(), std::vector<std::string>{"quiet"});
  clock_.Advance(std::chrono::seconds(3));
  EXPECT_EQ(Sweep(), std::vector<std::string>{"fresh"});
  EXPECT_EQ(table_.GetDeviceCount(true), 3);
}

}  // namespace

#include "app/engine/device_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fakes.h"

namespace {

using enginetest::Addr;
using enginetest::FakeClock;

class DeviceTableTest : public ::testing::Test {
 protected:
  DeviceTable::FoundResult Report(const std::string& guid, const std::string& name,
                                  const char* from = "192.168.1.7", uint16_t port = 40000) {
    DeviceReport report;
    report.guid = guid;
    report.name = name;
    return table_.ApplyReport(report, Addr(from, port), Addr("192.168.1.20", 30001));
  }
  STRU_Peer Get(const std::string& guid) {
    STRU_Peer out;
    table_.GetDeviceInfo(out, guid);
    return out;
  }
  std::vector<std::string> Sweep() {
    std::vector<std::string> erased;
    table_.ForEachDevice(
        [&](DeviceMap& devices) { erased = RemoveStaleDevices(devices, clock_.Now()); });
    return erased;
  }

  FakeClock clock_;
  DeviceTable table_{clock_};
};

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
  EXPECT_EQ(a.ip, "192.168.1.7");
  EXPECT_EQ(a.port, 40000);
  EXPECT_EQ(a.local_ip, "192.168.1.20");
  EXPECT_EQ(a.local_port, 30001);
  EXPECT_EQ(a.recv_width, 1920);
  EXPECT_EQ(a.recv_height, 1080);
  EXPECT_EQ(a.last_seen, clock_.Now());
}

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

TEST_F(DeviceTableTest, ReportedSizesOutsideTheScreenRangeFallBackAndOddOnesRoundDown) {
  struct Case {
    int32_t width, height;
    int32_t want_width, want_height;
  };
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

TEST_F(DeviceTableTest, ReportDuringASessionDoesNotMoveTheDevice) {
  Report("A", "Room", "10.0.0.9", 40000);
  for (bool sharing : {false, true}) {
    SCOPED_TRACE(sharing ? "sharing" : "requested");
    if (sharing)
      table_.MarkSharing("A", false);
    else
      table_.MarkRequested("A");
    Report("A", "Room", "10.0.0.66", 5555);
    EXPECT_EQ(Get("A").ip, "10.0.0.9");
    EXPECT_EQ(Get("A").port, 40000);
  }
  // Between sessions a device may move, as it does when its address changes.
  table_.ClearSessionFlags("A");
  Report("A", "Room", "10.0.0.66", 5555);
  EXPECT_EQ(Get("A").ip, "10.0.0.66");
  EXPECT_EQ(Get("A").port, 5555);
}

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
  ASSERT_TRUE(table_.AddManualDevice("10.0.0.6", note));
  EXPECT_EQ(removed.back(), "10.0.0.6");
  EXPECT_EQ(Get("10.0.0.6").last_seen, clock_.Now());

  Report("A", "Room");
  Report("B", "Hall");
  EXPECT_EQ(table_.GetDeviceCount(true), 3);
  EXPECT_EQ(table_.GetDeviceCount(false), 2);
  table_.RemoveManualDevice();
  EXPECT_EQ(table_.GetDeviceCount(true), 2);
  table_.RemoveManualDevice();
  EXPECT_EQ(table_.GetDeviceCount(true), 2);
}

TEST_F(DeviceTableTest, ManualDeviceNeedsADottedAddress) {
  int calls = 0;
  for (const char* bad : {"", "10.0.0", "10.0.0.256", "host.example", "1.2.3.4 ", "0x7f.1.1.1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(table_.AddManualDevice(bad, [&](const std::string&) { ++calls; }));
  }
  EXPECT_EQ(table_.GetDeviceCount(true), 0);
  EXPECT_EQ(calls, 0);
}

TEST_F(DeviceTableTest, SessionFlagsAndRenaming) {
  Report("A", "Room");
  Report("B", "Hall");
  table_.UpdateSharingDeviceName("Nobody");
  EXPECT_EQ(Get("A").name, "Room");
  EXPECT_EQ(Get("B").name, "Hall");

  table_.MarkRequested("B");
  clock_.Advance(std::chrono::seconds(1));
  table_.UpdateSharingDeviceName("Projector <1>");
  EXPECT_EQ(Get("B").name, "Projector <1>");
  EXPECT_EQ(Get("B").rename_time, clock_.Now());
  EXPECT_EQ(Get("A").name, "Room");

  table_.MarkSharing("B", false);
  EXPECT_TRUE(Get("B").sharing);
  EXPECT_FALSE(Get("B").requested);
  table_.ClearSessionFlags("B");
  EXPECT_FALSE(Get("B").sharing || Get("B").requested);

  STRU_Peer changed = Get("A");
  changed.local_ip = "10.1.1.1";
  table_.UpdateDevice(changed);
  EXPECT_EQ(Get("A").local_ip, "10.1.1.1");
}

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

// A lossy link costs resends, not key frames: under 5% random loss of the media the receiver
// asks for lost packets again (NACK), the sender resends them, and the picture goes on without
// a key-frame request for every loss.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/base/language_table.h"
#include "app/engine/conductor.h"
#include "tests/app/engine/share/share_harness.h"
#include "tests/support/netns.h"

namespace {

using namespace std::chrono_literals;
using sharetest::EngineHost;
using sharetest::ReceiverProcess;
using sharetest::XvfbScreen;
using Side = testsupport::NetnsPair::Side;

constexpr char kGuid[] = "receiver-sim-0001";

class ShareLossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason = sharetest::ShareUnavailableReason();
    if (!reason.empty()) GTEST_SKIP() << reason;
    g_LanguageTable.Load("#532", "assistant");
    std::string error;
    pair_ = testsupport::NetnsPair::Create(&error);
    ASSERT_TRUE(pair_) << error;
    screen_ = XvfbScreen::Start(*pair_, Side::kA, &error);
    ASSERT_TRUE(screen_) << error;
    setenv("DISPLAY", screen_->display().c_str(), 1);
    // Enough changing picture for a stream of packets to lose from.
    motion_ = std::make_unique<sharetest::ScreenMotion>(screen_.get(), 1280, 720);
  }

  void TearDown() override {
    motion_.reset();
    engine_.reset();
    receiver_.reset();
    screen_.reset();
    pair_.reset();
  }

  void Nft(std::vector<std::string> args) {
    std::vector<std::string> argv = {"ip", "netns", "exec", pair_->name(Side::kB), "nft"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    ASSERT_EQ(testsupport::RunCommand(argv, &output), 0) << output;
  }

  // Media packets the loss rule has dropped so far.
  long Dropped() {
    std::string output;
    testsupport::RunCommand(
        {"ip", "netns", "exec", pair_->name(Side::kB), "nft", "list", "chain", "inet", "t", "c"},
        &output);
    size_t at = output.find("packets ");
    return at == std::string::npos ? -1 : std::atol(output.c_str() + at + 8);
  }

  std::unique_ptr<testsupport::NetnsPair> pair_;
  std::unique_ptr<XvfbScreen> screen_;
  std::unique_ptr<sharetest::ScreenMotion> motion_;
  std::unique_ptr<ReceiverProcess> receiver_;
  std::unique_ptr<EngineHost> engine_;
};

TEST_F(ShareLossTest, FivePercentLossIsRepairedByResendsNotKeyFrames) {
  std::string error;
  receiver_ = ReceiverProcess::Start(*pair_, Side::kB, pair_->link(0).address_b,
                                     {"--width", "1280", "--height", "720"}, &error);
  ASSERT_TRUE(receiver_) << error;
  engine_ = EngineHost::Start(*pair_, Side::kA, &error);
  ASSERT_TRUE(engine_) << error;
  engine_->RunOnUi([](Conductor& conductor) { conductor.StartSearch(); });
  ASSERT_TRUE(engine_->window().WaitFor(std::string("found ") + kGuid, 15s));

  // One in twenty media packets from the sender is lost; signalling is left alone.
  Nft({"add", "table", "inet", "t"});
  Nft({"add", "chain", "inet", "t", "c", "{", "type", "filter", "hook", "input", "priority", "0",
       ";", "}"});
  Nft({"add",   "rule", "inet",  "t",      "c",      "udp", "dport", "!=", "30001",   "udp",
       "sport", "!=",   "30001", "numgen", "random", "mod", "20",    "0",  "counter", "drop"});
  engine_->RunOnUi([](Conductor& conductor) { conductor.ConnectToPeer(kGuid, false); });
  ASSERT_TRUE(engine_->window().WaitFor("streaming ", 40s)) << "the share did not connect";
  ASSERT_GE(receiver_->WaitForStatus([](const auto& s) { return s.frames >= 10; }, 40s).frames, 10);

  ReceiverProcess::Status before = receiver_->ReadStatus();
  long dropped_before = Dropped();
  std::this_thread::sleep_for(15s);
  ReceiverProcess::Status after = receiver_->ReadStatus();
  long dropped = Dropped() - dropped_before;
  int frames = after.frames - before.frames;
  int requests = after.key_frame_requests - before.key_frame_requests;
  int recovered = after.packets_recovered - before.packets_recovered;
  RecordProperty("dropped", std::to_string(dropped));
  RecordProperty("key_frame_requests", std::to_string(requests));
  RecordProperty("recovered", std::to_string(recovered));
  ASSERT_GE(dropped, 20) << "the loss rule dropped too little to judge";
  // The picture keeps going (the screen changes ten times a second).
  EXPECT_GE(frames, 50);
  // Lost packets come back as resends...
  EXPECT_GT(recovered, 0) << "nothing was resent";
  // ...so a key frame is asked for far less often than a packet is lost.
  EXPECT_LE(requests * 3, dropped) << requests << " key-frame requests for " << dropped
                                   << " lost packets, " << recovered << " recovered";
}

}  // namespace

#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/base/language_table.h"
#include "app/engine/conductor.h"
#include "tests/app/engine/share/share_harness.h"
#include "tests/support/netns.h"
#include "webrtc/base/logging.h"

namespace sharetest {

// What every share test stands on: the two namespaces, the screen in side A with DISPLAY at it
// (changing in a corner unless the test wants it still), and the receiver in side B and the
// engine in side A that the test starts. Base is ::testing::Test or a TestWithParam.
template <class Base = ::testing::Test>
class ShareFixture : public Base {
 protected:
  using Side = testsupport::NetnsPair::Side;
  static constexpr const char* kGuid = kReceiverGuid;
  // The receiver's picture size.
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

  // The screen changes in a motion_width x motion_height area (see ScreenMotion); 0 x 0 keeps
  // it still.
  explicit ShareFixture(int motion_width = 96, int motion_height = 96)
      : motion_width_(motion_width), motion_height_(motion_height) {}

  void SetUp() override {
    std::string reason = ShareUnavailableReason();
    if (!reason.empty()) GTEST_SKIP() << reason;
    g_LanguageTable.Load("#532", "assistant");
    // SHARE_E2E_LOG=1 shows the engine's log on standard error.
    if (const char* log = std::getenv("SHARE_E2E_LOG"); log && std::string(log) == "1")
      rtc::LogMessage::LogToDebug(rtc::LS_INFO);
    std::string error;
    pair_ = testsupport::NetnsPair::Create(&error);
    ASSERT_TRUE(pair_) << error;
    screen_ = XvfbScreen::Start(*pair_, Side::kA, &error);
    ASSERT_TRUE(screen_) << error;
    setenv("DISPLAY", screen_->display().c_str(), 1);
    if (motion_width_ > 0 && motion_height_ > 0)
      motion_ = std::make_unique<ScreenMotion>(screen_.get(), motion_width_, motion_height_);
  }

  void TearDown() override {
    motion_.reset();
    engine_.reset();
    receiver_.reset();
    screen_.reset();
    pair_.reset();
  }

  // Starts the receiver at kWidth x kHeight with these options besides, then the engine, and
  // waits until the engine has found the receiver.
  void StartBoth(std::vector<std::string> options) {
    options.insert(options.end(),
                   {"--width", std::to_string(kWidth), "--height", std::to_string(kHeight)});
    std::string error;
    receiver_ = ReceiverProcess::Start(*pair_, Side::kB, pair_->link(0).address_b, options, &error);
    ASSERT_TRUE(receiver_) << error;
    engine_ = EngineHost::Start(*pair_, Side::kA, &error);
    ASSERT_TRUE(engine_) << error;
    ASSERT_TRUE(engine_->FindReceiver()) << "the receiver was not found";
  }

  // The user's share with the receiver.
  void Share() {
    shared_at_ = Clock::now();
    engine_->RunOnUi([](Conductor& conductor) { conductor.ConnectToPeer(kGuid, false); });
  }

  void ExpectConnectedAndDecoding() {
    ASSERT_TRUE(engine_->window().WaitFor("streaming ", std::chrono::seconds(40)))
        << "the share did not connect";
    ReceiverProcess::Status status = receiver_->WaitForStatus(
        [](const auto& s) { return s.frames >= 10; }, std::chrono::seconds(40));
    ASSERT_GE(status.frames, 10) << "the receiver decoded no video";
    EXPECT_EQ(status.width, kWidth);
    EXPECT_EQ(status.height, kHeight);
  }

  // Runs nft in the namespace of that side.
  void Nft(Side side, std::vector<std::string> args) {
    std::vector<std::string> argv = {"ip", "netns", "exec", pair_->name(side), "nft"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    ASSERT_EQ(testsupport::RunCommand(argv, &output), 0) << output;
  }

  // Packets the rule of chain "c" in table "t" of that side has counted so far; -1 without one.
  long Dropped(Side side) {
    std::string output;
    testsupport::RunCommand(
        {"ip", "netns", "exec", pair_->name(side), "nft", "list", "chain", "inet", "t", "c"},
        &output);
    size_t at = output.find("packets ");
    return at == std::string::npos ? -1 : std::atol(output.c_str() + at + 8);
  }

  std::unique_ptr<testsupport::NetnsPair> pair_;
  std::unique_ptr<XvfbScreen> screen_;
  std::unique_ptr<ScreenMotion> motion_;
  std::unique_ptr<ReceiverProcess> receiver_;
  std::unique_ptr<EngineHost> engine_;
  Clock::time_point shared_at_;

 private:
  const int motion_width_;
  const int motion_height_;
};

}  // namespace sharetest

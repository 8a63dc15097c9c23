// A whole share, end to end: the engine in one network namespace sharing an Xvfb screen of its
// own with the simulated receiver in another, which decodes the video.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/engine/conductor.h"
#include "tests/app/engine/share/share_fixture.h"
#include "tests/support/netns.h"

namespace {

using namespace std::chrono_literals;
using sharetest::ReceiverProcess;
using sharetest::XvfbScreen;

class ShareEndToEndTest : public sharetest::ShareFixture<> {
 protected:
  // Also samples the receiver's picture at the quadrant centres.
  void StartBoth(std::vector<std::string> options) {
    for (const XvfbScreen::Region& region : XvfbScreen::Regions()) {
      options.push_back("--sample");
      options.push_back(std::to_string(region.x * kWidth / XvfbScreen::kWidth) + "," +
                        std::to_string(region.y * kHeight / XvfbScreen::kHeight));
    }
    ShareFixture::StartBoth(std::move(options));
  }

  // Drops one in ten packets arriving in the namespace.
  void DropTenPercent(Side side) {
    Nft(side, {"add", "table", "inet", "t"});
    Nft(side, {"add", "chain", "inet", "t", "c", "{", "type", "filter", "hook", "input", "priority",
               "0", ";", "}"});
    Nft(side,
        {"add", "rule", "inet", "t", "c", "numgen", "random", "mod", "10", "0", "counter", "drop"});
  }
};

TEST_F(ShareEndToEndTest, ShareShowsTheScreenAndStopEndsItOnBothSides) {
  StartBoth({});
  Share();
  ASSERT_NO_FATAL_FAILURE(ExpectConnectedAndDecoding());

  // The decoded picture is the screen's: every quadrant keeps its colour.
  ReceiverProcess::Status status = receiver_->ReadStatus();
  ASSERT_EQ(status.samples.size(), XvfbScreen::Regions().size());
  for (size_t i = 0; i < status.samples.size(); ++i) {
    const XvfbScreen::Region& region = XvfbScreen::Regions()[i];
    int r, g, b;
    sharetest::YuvToRgb(status.samples[i][0], status.samples[i][1], status.samples[i][2], &r, &g,
                        &b);
    EXPECT_TRUE(sharetest::Near(r, g, b, region.r, region.g, region.b, 60))
        << "quadrant " << i << " decoded as " << r << "," << g << "," << b;
  }
  std::string png = receiver_->SaveFrame(10s);
  ASSERT_FALSE(png.empty());
  for (const XvfbScreen::Region& region : XvfbScreen::Regions()) {
    int r, g, b, width, height;
    ASSERT_TRUE(sharetest::PngPixel(png, region.x * kWidth / XvfbScreen::kWidth,
                                    region.y * kHeight / XvfbScreen::kHeight, &r, &g, &b, &width,
                                    &height));
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    EXPECT_TRUE(sharetest::Near(r, g, b, region.r, region.g, region.b, 60))
        << "saved frame at " << region.x << "," << region.y << ": " << r << "," << g << "," << b;
  }

  size_t before_stop = engine_->window().EventCount();
  engine_->Stop();
  EXPECT_TRUE(engine_->window().WaitFor(std::string("ended ") + kGuid, 10s, before_stop));
  EXPECT_TRUE(receiver_->WaitForRecord("in", "ScreenSharedEndRQ", 10s));
  // The receiver's picture stops: no frame arrives after the end.
  std::this_thread::sleep_for(1500ms);
  int frames = receiver_->ReadStatus().frames;
  std::this_thread::sleep_for(2000ms);
  EXPECT_LE(receiver_->ReadStatus().frames, frames + 1);
  for (const auto& event : engine_->window().Events())
    EXPECT_NE(event.what.rfind("box ", 0), 0u) << "a stop shows no message: " << event.what;
}

TEST_F(ShareEndToEndTest, ReceiverEndingTheShareEndsItHereWithItsReason) {
  StartBoth({"--end-after-ms", "5000", "--end-reason", "2"});
  Share();
  ASSERT_NO_FATAL_FAILURE(ExpectConnectedAndDecoding());
  auto box = engine_->window().WaitFor("box ", 30s);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->what, "box 其他用户投屏中，您的共享已结束");
  EXPECT_TRUE(engine_->window().WaitFor(std::string("ended ") + kGuid, 5s));
  EXPECT_TRUE(receiver_->WaitForRecord("in", "ScreenSharedEndRS", 10s));
}

// Loss on the link from the sender to the receiver, as a lossy sending interface would cause:
// the sender's own resends must carry the share through. (The simulated receiver does not resend
// its own messages, so loss on the way back would test the simulator, not the sender.)
TEST_F(ShareEndToEndTest, ConnectsDespiteTenPercentPacketLoss) {
  StartBoth({});
  DropTenPercent(Side::kB);
  Share();
  ASSERT_NO_FATAL_FAILURE(ExpectConnectedAndDecoding());
  // A fast connection may cross in a few dozen packets; the stream goes on, so the rule must
  // have dropped some of it soon.
  const auto deadline = sharetest::Clock::now() + 10s;
  while (Dropped(Side::kB) <= 0 && sharetest::Clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_GT(Dropped(Side::kB), 0) << "the loss rule dropped nothing";
}

TEST_F(ShareEndToEndTest, CuttingTheLinkStartsReconnectionAndARetryRestoresTheShare) {
  StartBoth({});
  Share();
  ASSERT_NO_FATAL_FAILURE(ExpectConnectedAndDecoding());
  auto link = [&](const char* state) {
    std::string output;
    ASSERT_EQ(testsupport::RunCommand({"ip", "-n", pair_->name(Side::kA), "link", "set",
                                       pair_->link(0).ifname_a, state},
                                      &output),
              0)
        << output;
  };
  link("down");
  ASSERT_TRUE(engine_->window().WaitFor("reconnect 8", 30s)) << "no reconnection after the cut";

  // The shell's next attempt once the link is back, right away: the interface's socket is
  // still being made again. Either the retried request or the old connection coming back
  // brings the picture back, and the notice closes.
  ReceiverProcess::Status cut = receiver_->ReadStatus();
  std::optional<ReceiverProcess::Record> first_request =
      receiver_->WaitForRecord("in", "ScreenSharedRQ", 1s);
  ASSERT_TRUE(first_request);
  size_t log_before_retry = receiver_->ReadLog().size();
  link("up");
  size_t before_retry = engine_->window().EventCount();
  engine_->RunOnUi([](Conductor& conductor) { conductor.ConnectToPeer(kGuid, true); });
  std::optional<ReceiverProcess::Record> retry =
      receiver_->WaitForRecord("in", "ScreenSharedRQ", 20s, log_before_retry);
  ASSERT_TRUE(retry) << "the retry request never reached the receiver";
  EXPECT_NE(retry->sid, first_request->sid);
  EXPECT_TRUE(engine_->window().WaitFor("notice-closed", 40s, before_retry));
  ReceiverProcess::Status again = receiver_->WaitForStatus(
      [&](const auto& s) { return s.sessions > cut.sessions || s.frames > cut.frames + 30; }, 30s);
  EXPECT_TRUE(again.sessions > cut.sessions || again.frames > cut.frames + 30)
      << "the picture did not come back";

  // Whatever path the reconnection took, the two sides hold one session: the user's stop ends
  // the receiver's.
  std::this_thread::sleep_for(2s);
  size_t log_before_stop = receiver_->ReadLog().size();
  engine_->Stop();
  EXPECT_TRUE(receiver_->WaitForRecord("session", "ended", 10s, log_before_stop))
      << "the stop did not end the receiver's session";
}

TEST_F(ShareEndToEndTest, SilentReceiverGetsThreeTimelyResendsAndIsGivenUpAfterFifteenSeconds) {
  StartBoth({"--silent"});
  Share();
  auto box = engine_->window().WaitFor("box ", 30s);
  ASSERT_TRUE(box) << "the silent receiver was never given up";
  EXPECT_EQ(box->what, "box 无法投屏，请重试");
  double given_up_after = std::chrono::duration<double>(box->at - shared_at_).count();
  EXPECT_GE(given_up_after, 15.5);
  EXPECT_LE(given_up_after, 19.0);

  std::vector<double> arrivals;
  std::string msgid;
  for (const ReceiverProcess::Record& record : receiver_->ReadLog()) {
    if (record.dir != "in" || record.cmd != "ScreenSharedRQ") continue;
    if (msgid.empty()) msgid = record.msgid;
    EXPECT_EQ(record.msgid, msgid) << "one request, resent unchanged";
    arrivals.push_back(record.time_ms);
  }
  ASSERT_EQ(arrivals.size(), 4u) << "the request and exactly three resends";
  const double expected[] = {2000, 2200, 2400};
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(arrivals[i + 1] - arrivals[0], expected[i], 350) << "resend " << i + 1;
}

TEST_F(ShareEndToEndTest, WrongSessionIdIsAnsweredWithInvalideSession) {
  StartBoth({"--wrong-sid"});
  Share();
  EXPECT_TRUE(receiver_->WaitForRecord("in", "InvalideSession", 15s));
  EXPECT_FALSE(engine_->window().WaitFor("streaming ", 1s));
}

}  // namespace

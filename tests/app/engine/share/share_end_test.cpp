// Every end of a share returns promptly whatever state the media is in: before the answer,
// answered but never connected (the media path blocked), and connected; ended by the user's
// stop, by the device's end message, and by the engine giving the device up.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/engine/conductor.h"
#include "tests/app/engine/share/share_fixture.h"

namespace {

using namespace std::chrono_literals;
// How long an end may keep the UI thread: generous for a loaded machine, far below "for ever".
constexpr auto kEndBound = 10s;

enum class MediaState { kBeforeAnswer, kAnsweredNotConnected, kConnected };
enum class EndWay { kUserStop, kDeviceEnd, kGiveUp };

struct EndCase {
  const char* name;
  MediaState state;
  EndWay way;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

// The screen stays still.
class ShareEndTest : public sharetest::ShareFixture<::testing::TestWithParam<EndCase>> {
 protected:
  ShareEndTest() : ShareFixture(0, 0) {}

  // The receiver hears and says nothing but signalling: ICE and DTLS can never complete.
  void BlockMedia() {
    Nft(Side::kB, {"add", "table", "inet", "t"});
    for (const char* hook : {"input", "output"}) {
      Nft(Side::kB, {"add", "chain", "inet", "t", hook, "{", "type", "filter", "hook", hook,
                     "priority", "0", ";", "}"});
      Nft(Side::kB, {"add", "rule", "inet", "t", hook, "udp", "dport", "!=", "30001", "udp",
                     "sport", "!=", "30001", "drop"});
    }
  }

  // A hung teardown keeps the UI thread: the test cannot clean up after it, so it ends here.
  void ExpectUiThreadFreeWithin(std::chrono::milliseconds bound) {
    if (engine_->RunOnUiWithin([](Conductor&) {}, bound)) return;
    std::fprintf(stderr, "%s: the UI thread is stuck in the end of the share\n", GetParam().name);
    std::_Exit(1);
  }
};

TEST_P(ShareEndTest, EndsPromptly) {
  const EndCase& c = GetParam();
  std::vector<std::string> options;
  if (c.state == MediaState::kBeforeAnswer) options.push_back("--no-answer");
  if (c.way == EndWay::kDeviceEnd) {
    // Late enough that the share has reached its state.
    options.insert(options.end(),
                   {"--end-after-ms", c.state == MediaState::kConnected ? "8000" : "5000"});
  }
  ASSERT_NO_FATAL_FAILURE(StartBoth(options));
  if (c.state == MediaState::kAnsweredNotConnected) {
    ASSERT_NO_FATAL_FAILURE(BlockMedia());
  }
  Share();

  switch (c.state) {
    case MediaState::kBeforeAnswer:
      ASSERT_TRUE(receiver_->WaitForRecord("in", "offer", 20s)) << "no offer was sent";
      break;
    case MediaState::kAnsweredNotConnected:
      ASSERT_TRUE(receiver_->WaitForRecord("out", "answer", 20s)) << "no answer was sent";
      // The answer is applied and frames queue up behind the handshake.
      std::this_thread::sleep_for(2s);
      break;
    case MediaState::kConnected:
      ASSERT_TRUE(engine_->window().WaitFor("streaming ", 40s)) << "the share did not connect";
      ASSERT_TRUE(
          receiver_->WaitForStatus([](const auto& s) { return s.frames >= 5; }, 30s).frames >= 5);
      break;
  }
  if (c.state != MediaState::kConnected) {
    EXPECT_FALSE(engine_->window().WaitFor("streaming ", 0ms)) << "the share connected";
  }

  const std::string ended = std::string("ended ") + kGuid;
  switch (c.way) {
    case EndWay::kUserStop: {
      auto asked = sharetest::Clock::now();
      engine_->Stop();
      auto event = engine_->window().WaitFor(ended, kEndBound);
      ASSERT_TRUE(event) << "the stop did not end the share";
      EXPECT_LT(event->at - asked, kEndBound);
      break;
    }
    case EndWay::kDeviceEnd:
      ASSERT_TRUE(engine_->window().WaitFor(ended, 30s)) << "the device's end did not end it";
      EXPECT_TRUE(receiver_->WaitForRecord("out", "ScreenSharedEndRQ", 1s));
      break;
    case EndWay::kGiveUp:
      if (c.state == MediaState::kConnected) {
        // Connected, the engine gives up through the shell: the media is lost, reconnection
        // starts, and its last attempt stops the share as the user would.
        ASSERT_NO_FATAL_FAILURE(BlockMedia());
        ASSERT_TRUE(engine_->window().WaitFor("reconnect 8", 30s)) << "the loss went unnoticed";
        engine_->Stop();
        ASSERT_TRUE(engine_->window().WaitFor(ended, kEndBound));
      } else {
        // The watchdog gives a device that went quiet up after about 16 s.
        auto box = engine_->window().WaitFor("box ", 40s);
        ASSERT_TRUE(box) << "the watchdog did not give up";
        EXPECT_EQ(box->what, "box 无法投屏，请重试");
        ASSERT_TRUE(engine_->window().WaitFor(ended, kEndBound));
      }
      break;
  }
  // The teardown that follows the "ended" report (the peer connection's release) is done
  // within the bound too.
  ExpectUiThreadFreeWithin(kEndBound);
  // The controller is idle again.
  engine_->RunOnUi([](Conductor& conductor) { EXPECT_TRUE(conductor.current_guid().empty()); });
}

// The display gone, the UI thread can run no more (it is inside the call that met the loss):
// the device of a running share is still told at once, from another thread, straight through
// the sockets.
using ShareEndWithoutUiTest = ShareEndTest;

TEST_F(ShareEndWithoutUiTest, DeviceIsToldWhileTheUiThreadCannotRun) {
  ASSERT_NO_FATAL_FAILURE(StartBoth({}));
  Share();
  ASSERT_TRUE(engine_->window().WaitFor("streaming ", 40s)) << "the share did not connect";
  Conductor* conductor = nullptr;
  engine_->RunOnUi([&conductor](Conductor& running) { conductor = &running; });
  auto release = std::make_shared<std::atomic<bool>>(false);
  engine_->RunOnUiWithin(
      [release](Conductor&) {
        while (!*release) std::this_thread::sleep_for(10ms);
      },
      0ms);
  const size_t before = receiver_->ReadLog().size();
  conductor->SendEndRequestNow();
  EXPECT_TRUE(receiver_->WaitForRecord("in", "ScreenSharedEndRQ", 5s, before))
      << "the device was not told";
  *release = true;
}

const EndCase kCases[] = {
    {"BeforeAnswerUserStop", MediaState::kBeforeAnswer, EndWay::kUserStop},
    {"BeforeAnswerDeviceEnd", MediaState::kBeforeAnswer, EndWay::kDeviceEnd},
    {"BeforeAnswerWatchdog", MediaState::kBeforeAnswer, EndWay::kGiveUp},
    {"AnsweredNotConnectedUserStop", MediaState::kAnsweredNotConnected, EndWay::kUserStop},
    {"AnsweredNotConnectedDeviceEnd", MediaState::kAnsweredNotConnected, EndWay::kDeviceEnd},
    {"AnsweredNotConnectedWatchdog", MediaState::kAnsweredNotConnected, EndWay::kGiveUp},
    {"ConnectedUserStop", MediaState::kConnected, EndWay::kUserStop},
    {"ConnectedDeviceEnd", MediaState::kConnected, EndWay::kDeviceEnd},
    {"ConnectedLostAndGivenUp", MediaState::kConnected, EndWay::kGiveUp},
};

INSTANTIATE_TEST_SUITE_P(EveryStateEveryWay, ShareEndTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

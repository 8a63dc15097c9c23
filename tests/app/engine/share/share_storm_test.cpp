// A hostile receiver against the share: storms of key-frame requests and NACKs at 1,000 a
// second leave the picture moving and the sender's memory and resends bounded, and answers
// the sender cannot send as answered end the set-up instead of leaving a share without video.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/engine/share/share_fixture.h"

namespace {

using namespace std::chrono_literals;
using sharetest::ReceiverProcess;

// This process's resident memory in kB: the engine runs in it.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// The picture changes ten times a second.
class ShareStormTest : public sharetest::ShareFixture<> {
 protected:
  void StartSharing(std::vector<std::string> options) {
    ASSERT_NO_FATAL_FAILURE(StartBoth(std::move(options)));
    Share();
  }

  // Under the storm, which runs from the first frame on: the receiver's picture keeps changing
  // (a frozen share changes nothing), and the sender's memory stays within bounds meanwhile.
  void ExpectMovingPictureAndBoundedMemory(ReceiverProcess::Status* before,
                                           ReceiverProcess::Status* after) {
    ASSERT_NO_FATAL_FAILURE(ExpectConnectedAndDecoding());
    *before = receiver_->ReadStatus();
    const long rss_before = ResidentKb();
    const int wanted = before->pictures_changed + 60;
    *after = receiver_->WaitForStatus(
        [wanted](const auto& s) { return s.pictures_changed >= wanted; }, 40s);
    const long growth_kb = ResidentKb() - rss_before;
    RecordProperty("rss_growth_kb", std::to_string(growth_kb));
    EXPECT_GE(after->pictures_changed, wanted) << "the picture froze under the storm";
    EXPECT_LT(growth_kb, 40 * 1024) << "the sender's memory grew under the storm";
  }
};

TEST_F(ShareStormTest, KeyFrameRequestStormGetsAFewKeyFramesASecondAndThePictureMoves) {
  ASSERT_NO_FATAL_FAILURE(StartSharing({"--pli-storm", "1000"}));
  const auto start = sharetest::Clock::now();
  ReceiverProcess::Status before, after;
  ASSERT_NO_FATAL_FAILURE(ExpectMovingPictureAndBoundedMemory(&before, &after));
  // Every request is one flag that the next frame honours, twice a second at most.
  const double seconds = std::chrono::duration<double>(sharetest::Clock::now() - start).count();
  RecordProperty("key_frames", std::to_string(after.key_frames));
  EXPECT_GE(after.key_frames, 2) << "the requests were not honoured at all";
  EXPECT_LE(after.key_frames, 2 * seconds + 2)
      << after.key_frames << " key frames in " << seconds << " s";
}

TEST_F(ShareStormTest, NackStormResendsAtMostABudgetAndLeavesThePictureMoving) {
  ASSERT_NO_FATAL_FAILURE(StartSharing({"--nack-storm", "1000"}));
  const auto start = sharetest::Clock::now();
  ReceiverProcess::Status before, after;
  ASSERT_NO_FATAL_FAILURE(ExpectMovingPictureAndBoundedMemory(&before, &after));
  // 1,000 NACKs a second, 17 packets each, against a budget of a quarter of the media or a
  // floor of 30 a second: resends stay a small share of what was asked. Counted from the share's
  // start, so the bound holds for every second of it.
  const double seconds = std::chrono::duration<double>(sharetest::Clock::now() - start).count();
  RecordProperty("resent", std::to_string(after.packets_resent));
  EXPECT_GT(after.packets_resent, 0) << "no resends at all: the storm did not reach the sender";
  EXPECT_LT(after.packets_resent, 200 * seconds)
      << after.packets_resent << " packets resent in " << seconds << " s for "
      << static_cast<int>(17000 * seconds) << " asked";
}

TEST_F(ShareStormTest, AnswerTheSenderCannotSendAsAnsweredEndsTheSetUp) {
  for (const char* edit : {"recodec", "duplicate-rtpmap", "unoffered"}) {
    SCOPED_TRACE(edit);
    ASSERT_NO_FATAL_FAILURE(StartSharing({"--answer-edit", edit}));
    auto ended = engine_->window().WaitFor(std::string("ended ") + kGuid, 40s);
    EXPECT_TRUE(ended) << "the share went on without video";
    EXPECT_FALSE(engine_->window().WaitFor("streaming ", 0s));
    engine_.reset();
    receiver_.reset();
  }
}

}  // namespace

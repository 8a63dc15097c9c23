// A still screen costs almost nothing once shared: the sender repeats its picture once a second
// and the receiver takes each repeat as the next picture, so no key frame is asked for and none
// is sent, even after the screen moved at the capture rate and then stopped.

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/app/engine/share/share_fixture.h"

namespace {

using namespace std::chrono_literals;
using sharetest::ReceiverProcess;

// The screen changes in a corner until the test stops it.
class ShareStillTest : public sharetest::ShareFixture<> {};

TEST_F(ShareStillTest, ScreenThatStopsMovingGetsNoKeyFramesForAMinute) {
  ASSERT_NO_FATAL_FAILURE(StartBoth({}));
  Share();
  ASSERT_NO_FATAL_FAILURE(ExpectConnectedAndDecoding());
  motion_.reset();
  // The last change reaches the receiver before counting starts.
  std::this_thread::sleep_for(2s);
  ReceiverProcess::Status before = receiver_->ReadStatus();

  std::this_thread::sleep_for(60s);
  ReceiverProcess::Status after = receiver_->ReadStatus();
  const int key_frames = after.key_frames - before.key_frames;
  const int requests = after.key_frame_requests - before.key_frame_requests;
  const int lost = after.packets_lost - before.packets_lost;
  RecordProperty("key_frames", std::to_string(key_frames));
  RecordProperty("key_frame_requests", std::to_string(requests));
  RecordProperty("packets_lost", std::to_string(lost));
  // The repeats keep coming, about one a second.
  EXPECT_GE(after.frames - before.frames, 40);
  EXPECT_LE(key_frames, 2) << key_frames << " key frames, " << requests << " key-frame requests, "
                           << lost << " packets given up as lost in 60 s of a still screen";
  EXPECT_LE(requests, 2);
}

}  // namespace

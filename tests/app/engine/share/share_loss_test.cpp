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

#include "tests/app/engine/share/share_fixture.h"

namespace {

using namespace std::chrono_literals;
using sharetest::ReceiverProcess;

class ShareLossTest : public sharetest::ShareFixture<> {
 protected:
  // Enough changing picture for a stream of packets to lose from.
  ShareLossTest() : ShareFixture(kWidth, kHeight) {}
};

TEST_F(ShareLossTest, FivePercentLossIsRepairedByResendsNotKeyFrames) {
  ASSERT_NO_FATAL_FAILURE(StartBoth({}));
  // One in twenty media packets from the sender is lost; signalling is left alone.
  Nft(Side::kB, {"add", "table", "inet", "t"});
  Nft(Side::kB, {"add", "chain", "inet", "t", "c", "{", "type", "filter", "hook", "input",
                 "priority", "0", ";", "}"});
  Nft(Side::kB,
      {"add",   "rule", "inet",  "t",      "c",      "udp", "dport", "!=", "30001",   "udp",
       "sport", "!=",   "30001", "numgen", "random", "mod", "20",    "0",  "counter", "drop"});
  Share();
  ASSERT_NO_FATAL_FAILURE(ExpectConnectedAndDecoding());

  ReceiverProcess::Status before = receiver_->ReadStatus();
  long dropped_before = Dropped(Side::kB);
  std::this_thread::sleep_for(15s);
  ReceiverProcess::Status after = receiver_->ReadStatus();
  long dropped = Dropped(Side::kB) - dropped_before;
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

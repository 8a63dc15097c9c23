// What a receiver's requests and the encoder's load may cost the sender: the frame budget of a
// ladder step, the key-frame flag, the resend budget and the overload verdict.

#include <gst/gst.h>
#include <gst/rtp/gstrtcpbuffer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "webrtc/encoder_overuse.h"
#include "webrtc/frame_pacer.h"
#include "webrtc/key_frame_request.h"
#include "webrtc/nack_entry_budget.h"
#include "webrtc/resend_budget.h"
#include "webrtc/window_rate_limit.h"

namespace webrtc {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Frames offered every period (plus jitter on every third) for ten seconds at the given step:
// the frames that go out over the last nine seconds, per second.
double FramesPerSecond(int fps, std::chrono::milliseconds period, int jitter_ms) {
  FramePacer pacer;
  pacer.SetRate(fps);
  const Clock::time_point start{};
  int sent = 0;
  Clock::time_point at = start;
  for (int i = 0; at - start < 10s; ++i) {
    // The capture's own time varies: a little later than the pause alone now and then.
    at += period + std::chrono::milliseconds(i % 3 == 0 ? jitter_ms : 0);
    if (!pacer.Allows(at)) continue;
    pacer.OnSent(at);
    if (at - start >= 1s) ++sent;
  }
  return sent / 9.0;
}

TEST(FramePacerTest, AStepDeliversItsRateFromCapturesThatComeUnevenly) {
  struct Case {
    int fps;
    int period_ms;
    int jitter_ms;
    double at_least;
    double at_most;
  };
  const Case cases[] = {
      // Captures every 42-45 ms at the 20 fps step: 20 a second go out.
      {20, 42, 3, 19.5, 20.0},
      {15, 42, 3, 14.5, 15.0},
      {10, 33, 5, 9.5, 10.0},
      // Captures slower than the step: all of them.
      {30, 42, 3, 22.5, 23.5},
      {5, 250, 0, 3.9, 4.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    double rate = FramesPerSecond(c.fps, std::chrono::milliseconds(c.period_ms), c.jitter_ms);
    EXPECT_GE(rate, c.at_least);
    EXPECT_LE(rate, c.at_most);
  }
}

TEST(FramePacerTest, RefusesOnlyWhenTheLastSecondIsFullAndFollowsANewRate) {
  FramePacer pacer;
  pacer.SetRate(3);
  Clock::time_point t{};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pacer.Allows(t + i * 10ms));
    pacer.OnSent(t + i * 10ms);
  }
  EXPECT_FALSE(pacer.Allows(t + 999ms));
  EXPECT_TRUE(pacer.Allows(t + 1000ms));
  pacer.SetRate(2);
  EXPECT_FALSE(pacer.Allows(t + 1005ms));
  pacer.SetRate(0);
  EXPECT_TRUE(pacer.Allows(t + 1005ms));
  // A clock set back does not stop the frames.
  pacer.SetRate(1);
  pacer.OnSent(t + 2s);
  EXPECT_TRUE(pacer.Allows(t));
}

TEST(KeyFrameRequestTest, AStormIsOneFlagHonouredAFewTimesASecond) {
  KeyFrameRequest request;
  const Clock::time_point t{};
  EXPECT_FALSE(request.TakeForFrame(t));
  for (int i = 0; i < 10000; ++i) request.Request();
  EXPECT_TRUE(request.TakeForFrame(t));
  EXPECT_FALSE(request.TakeForFrame(t + 1ms)) << "one flag, not a queue";
  // Requests go on at 1,000 a second for three seconds, a frame every 33 ms: key frames stay
  // a few a second, and the last request is honoured.
  int honoured = 0;
  for (int ms = 1; ms <= 3000; ++ms) {
    request.Request();
    if (ms % 33 == 0) honoured += request.TakeForFrame(t + std::chrono::milliseconds(ms));
  }
  EXPECT_GE(honoured, 3000 / (KeyFrameRequest::kMinInterval.count() + 33));
  EXPECT_LE(honoured, 3 * 1000 / KeyFrameRequest::kMinInterval.count() + 1);
  EXPECT_TRUE(request.pending() || !request.TakeForFrame(t + 3001ms));
  EXPECT_TRUE(request.TakeForFrame(t + 4s));
  EXPECT_FALSE(request.pending());
}

TEST(ResendBudgetTest, ResendsAFractionOfTheMediaAndDropsTheRest) {
  ResendBudget budget;
  Clock::time_point t = Clock::time_point{} + 1h;
  // A quiet stream still gets its floor.
  int allowed = 0;
  for (int i = 0; i < 10000; ++i) allowed += budget.TryResend(t);
  EXPECT_EQ(allowed, ResendBudget::kFloor);
  // 1,000 media packets in a second: the next second allows a quarter of that.
  for (int i = 0; i < 1000; ++i) budget.OnMediaPacket(t + 1s + std::chrono::microseconds(i * 900));
  allowed = 0;
  for (int i = 0; i < 17000; ++i)
    allowed += budget.TryResend(t + 2s + std::chrono::microseconds(i));
  EXPECT_EQ(allowed, 1000 * ResendBudget::kPercentOfMedia / 100);
  EXPECT_EQ(budget.dropped(), 10000 - ResendBudget::kFloor + 17000 - allowed);
  // After a pause with no media the floor comes back.
  allowed = 0;
  for (int i = 0; i < 1000; ++i) allowed += budget.TryResend(t + 10s);
  EXPECT_EQ(allowed, ResendBudget::kFloor);
}

TEST(WindowRateLimitTest, PassesSoManyASecondAndRefusesTheRest) {
  WindowRateLimit limit(100);
  Clock::time_point t = Clock::time_point{} + 1h;
  int passed = 0;
  for (int i = 0; i < 1000; ++i) passed += limit.TryTake(t + std::chrono::microseconds(i * 999));
  EXPECT_EQ(passed, 100);
  EXPECT_EQ(limit.refused(), 900);
  EXPECT_TRUE(limit.TryTake(t + 1s));
  EXPECT_TRUE(limit.TryTake(t)) << "a clock set back starts a new window";
  // Several at once: what is left of the window, the rest refused.
  WindowRateLimit batches(100);
  EXPECT_EQ(batches.TakeUpTo(t, 60), 60);
  EXPECT_EQ(batches.TakeUpTo(t, 60), 40);
  EXPECT_EQ(batches.TakeUpTo(t, 60), 0);
  EXPECT_EQ(batches.refused(), 80);
}

// A compound RTCP packet as a receiver sends it: a receiver report, a NACK of each of the given
// entry counts, then a key-frame request.
GstBuffer* FeedbackCompound(const std::vector<int>& nack_entries) {
  GstBuffer* buffer = gst_rtcp_buffer_new(65536);
  GstRTCPBuffer rtcp = GST_RTCP_BUFFER_INIT;
  gst_rtcp_buffer_map(buffer, GST_MAP_READWRITE, &rtcp);
  GstRTCPPacket packet;
  gst_rtcp_buffer_add_packet(&rtcp, GST_RTCP_TYPE_RR, &packet);
  gst_rtcp_packet_rr_set_ssrc(&packet, 7);
  for (int entries : nack_entries) {
    gst_rtcp_buffer_add_packet(&rtcp, GST_RTCP_TYPE_RTPFB, &packet);
    gst_rtcp_packet_fb_set_type(&packet, GST_RTCP_RTPFB_TYPE_NACK);
    gst_rtcp_packet_fb_set_sender_ssrc(&packet, 7);
    gst_rtcp_packet_fb_set_media_ssrc(&packet, 9);
    gst_rtcp_packet_fb_set_fci_length(&packet, static_cast<guint16>(entries));
    guint8* fci = gst_rtcp_packet_fb_get_fci(&packet);
    for (int i = 0; i < entries; ++i)
      GST_WRITE_UINT32_BE(fci + 4 * i, (1000u - 17 * i) << 16 | 0xffff);
  }
  gst_rtcp_buffer_add_packet(&rtcp, GST_RTCP_TYPE_PSFB, &packet);
  gst_rtcp_packet_fb_set_type(&packet, GST_RTCP_PSFB_TYPE_PLI);
  gst_rtcp_packet_fb_set_sender_ssrc(&packet, 7);
  gst_rtcp_packet_fb_set_media_ssrc(&packet, 9);
  gst_rtcp_buffer_unmap(&rtcp);
  return buffer;
}

// The packets of a compound as text ("RR NACK:250 PLI"); "invalid" when it does not validate.
std::string Describe(GstBuffer* buffer) {
  if (!gst_rtcp_buffer_validate(buffer)) return "invalid";
  GstRTCPBuffer rtcp = GST_RTCP_BUFFER_INIT;
  gst_rtcp_buffer_map(buffer, GST_MAP_READ, &rtcp);
  std::string text;
  GstRTCPPacket packet;
  for (bool more = gst_rtcp_buffer_get_first_packet(&rtcp, &packet); more;
       more = gst_rtcp_packet_move_to_next(&packet)) {
    if (!text.empty()) text += " ";
    switch (gst_rtcp_packet_get_type(&packet)) {
      case GST_RTCP_TYPE_RR:
        text += "RR";
        break;
      case GST_RTCP_TYPE_RTPFB:
        text += "NACK:" + std::to_string(gst_rtcp_packet_fb_get_fci_length(&packet));
        break;
      case GST_RTCP_TYPE_PSFB:
        text += "PLI";
        break;
      default:
        text += "?";
    }
  }
  gst_rtcp_buffer_unmap(&rtcp);
  return text;
}

TEST(NackEntryBudgetTest, AWideNackStormIsCutToTheEntriesASecondAndTheRestOfEachPacketKept) {
  gst_init(nullptr, nullptr);
  struct Case {
    std::vector<int> nacks;
    std::string left;
  };
  // One second's packets in order, against one budget: a wide storm (250 entries each) gets
  // the budget and no more; the reports and key-frame requests around the NACKs stay.
  const Case cases[] = {
      {{20}, "RR NACK:20 PLI"},
      {{250}, "RR NACK:250 PLI"},
      {{250, 250}, "RR NACK:30 PLI"},
      {{250}, "RR PLI"},
  };
  WindowRateLimit budget(kMaxNackEntriesPerSecond);
  const Clock::time_point t = Clock::time_point{} + 1h;
  for (const Case& c : cases) {
    GstBuffer* buffer = FeedbackCompound(c.nacks);
    EXPECT_TRUE(TrimNackEntries(&buffer, budget, t + 100ms));
    EXPECT_EQ(Describe(buffer), c.left);
    gst_buffer_unref(buffer);
  }
  EXPECT_EQ(budget.refused(), 20 + 250 + 250 + 250 + 250 - kMaxNackEntriesPerSecond);
  // The next second has the budget again.
  GstBuffer* buffer = FeedbackCompound({250});
  EXPECT_TRUE(TrimNackEntries(&buffer, budget, t + 1100ms));
  EXPECT_EQ(Describe(buffer), "RR NACK:250 PLI");
  gst_buffer_unref(buffer);
}

TEST(EncoderOveruseTest, StepsDownOnlyOnSustainedDropsWhileFramesLeave) {
  using V = EncoderOveruse::Verdict;
  struct Case {
    const char* what;
    std::vector<std::pair<int, bool>> ticks;  // drops, frames left
    V last;
  };
  const Case cases[] = {
      {"one late frame is jitter", {{1, true}}, V::kKeep},
      {"a drop now and then", {{1, true}, {0, true}, {0, true}, {2, true}, {0, true}}, V::kKeep},
      {"several drops within the window", {{2, true}, {1, true}, {2, true}}, V::kStepDown},
      {"a burst at once", {{5, true}}, V::kStepDown},
      // Before the connection is up, or while its handshake holds the stream: not the encoder.
      {"drops while nothing leaves", {{25, false}, {10, false}}, V::kKeep},
  };
  for (const Case& c : cases) {
    EncoderOveruse overuse;
    // The tick in which the first key frame went out.
    overuse.OnTick(0, true, true);
    V verdict = V::kKeep;
    for (auto [drops, left] : c.ticks) verdict = overuse.OnTick(drops, left, true);
    EXPECT_EQ(verdict, c.last) << c.what;
  }
  // Back up after quiet ticks; a step down needs new evidence at the new step.
  EncoderOveruse overuse;
  overuse.OnTick(0, true, true);
  EXPECT_EQ(overuse.OnTick(5, true, true), V::kStepDown);
  EXPECT_EQ(overuse.OnTick(1, true, true), V::kKeep);
  for (int i = 0; i < EncoderOveruse::kQuietTicksForUnderuse - 1; ++i)
    EXPECT_EQ(overuse.OnTick(0, true, true), V::kKeep);
  EXPECT_EQ(overuse.OnTick(0, true, true), V::kStepUp);
}

// The first key frame's encode (and the handshake it waits for) backs frames up right after
// the connection: that is no overload, however many frames it costs.
TEST(EncoderOveruseTest, JudgesOnlyOnceTheFirstKeyFrameHasGoneOut) {
  using V = EncoderOveruse::Verdict;
  struct Tick {
    int drops;
    bool frames_left;
    bool key_frame_out;
  };
  struct Case {
    const char* what;
    std::vector<Tick> ticks;
    std::vector<V> verdicts;
  };
  const Case cases[] = {
      {"a long first key frame, its packets leaving",
       {{6, true, false}, {6, true, false}, {7, true, false}},
       {V::kKeep, V::kKeep, V::kKeep}},
      {"drops in the tick the key frame went out",
       {{3, true, false}, {6, true, true}},
       {V::kKeep, V::kKeep}},
      {"overload once the key frame is out",
       {{6, true, false}, {0, true, true}, {6, true, true}},
       {V::kKeep, V::kKeep, V::kStepDown}},
      {"quiet ticks before it do not step up",
       {{0, true, false},
        {0, true, false},
        {0, true, false},
        {0, true, false},
        {0, true, false},
        {0, true, false},
        {0, true, false},
        {0, true, false},
        {0, true, false},
        {0, true, false}},
       {V::kKeep, V::kKeep, V::kKeep, V::kKeep, V::kKeep, V::kKeep, V::kKeep, V::kKeep, V::kKeep,
        V::kKeep}},
  };
  for (const Case& c : cases) {
    EncoderOveruse overuse;
    std::vector<V> verdicts;
    for (const Tick& tick : c.ticks)
      verdicts.push_back(overuse.OnTick(tick.drops, tick.frames_left, tick.key_frame_out));
    EXPECT_EQ(verdicts, c.verdicts) << c.what;
  }
}

}  // namespace
}  // namespace webrtc

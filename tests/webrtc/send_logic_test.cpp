/*
 * Checks the decisions a video sender makes before and during a call, by feeding plain values to
 * objects and functions and comparing what comes back. The stateful tests replay a sequence of
 * updates on one object, so each expectation depends on the steps before it and their order
 * matters. The table tests pass each row to a function by itself. The format tests share one
 * ordered list: the same list is written out as caps and then matched against answers, with
 * payload types counted up from 96 in list order.
 */
#include <gtest/gtest.h>

#include "webrtc/degradation_preference.h"
#include "webrtc/h264_quality_mode.h"
#include "webrtc/liveness_monitor.h"
#include "webrtc/session_description.h"
#include "webrtc/target_bitrate.h"
#include "webrtc/video_adaptation.h"
#include "webrtc/video_formats.h"

namespace webrtc {
namespace {

TEST(H264QualityModeTest, SwitchesOnAfterTwoSlowUpdatesAndOffWhenTheCounterReturnsToZero) {
  struct Step {
    uint32_t fps;
    int counter;
    bool mode;
    bool switched;
  };
  // One object goes through all steps, so the rows cannot be reordered. The counter climbs on slow
  // updates and is held at 2, then falls on fast ones and goes on below zero. The mode depends on
  // direction: at counter 1 it is off on the way up and still on on the way down, which keeps it
  // from flapping. After two updates below zero, a slow one lifts the counter only from -2 to -1.
  const Step steps[] = {{3, 1, false, false},   {3, 2, true, true},   {3, 2, true, false},
                        {30, 1, true, false},   {30, 0, false, true}, {30, -1, false, false},
                        {30, -2, false, false}, {3, -1, false, false}};
  H264QualityMode mode(VideoCodecMode::kScreensharing, true);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.counter);
    EXPECT_EQ(mode.SetRateAllocation(4194304, step.fps, true), H264QualityMode::kOk);
    EXPECT_EQ(mode.counter(), step.counter);
    EXPECT_EQ(mode.quality_mode(), step.mode);
    // Options are present only for the update that flips the mode: the third step keeps the mode
    // on at counter 2 and yields none.
    EXPECT_EQ(mode.switched_options().has_value(), step.switched);
    if (step.switched) {
      // Profile 100 is H.264 High and 66 is Baseline, so a switch changes the profile along with
      // the encoder's effort and rate control.
      EXPECT_EQ(mode.switched_options()->profile_idc, step.mode ? 100 : 66);
      EXPECT_EQ(mode.switched_options()->complexity, step.mode ? 2 : 0);
      EXPECT_EQ(mode.switched_options()->rate_control, step.mode ? 0 : 1);
    }
  }
}

TEST(H264QualityModeTest, RealtimeVideoNeverCountsAndBadUpdatesAreRefused) {
  H264QualityMode mode(VideoCodecMode::kRealtimeVideo, true);
  // Updates at the same 3 fps that switch the mode on for screen sharing leave the counter at zero
  // here.
  for (int i = 0; i < 4; ++i) mode.SetRateAllocation(1000000, 3, true);
  EXPECT_EQ(mode.counter(), 0);
  EXPECT_FALSE(mode.quality_mode());
  EXPECT_EQ(mode.SetRateAllocation(1000000, 30, false), H264QualityMode::kUninitialized);
  EXPECT_EQ(mode.SetRateAllocation(1000000, 0, true), H264QualityMode::kParameterError);
  // A zero bitrate is a valid update that pauses sending, unlike a zero frame rate, which is an
  // error. Once the bitrate is back, a key frame is expected to be requested.
  EXPECT_EQ(mode.SetRateAllocation(0, 30, true), H264QualityMode::kOk);
  EXPECT_FALSE(mode.sending());
  mode.SetRateAllocation(1000000, 30, true);
  EXPECT_TRUE(mode.key_frame_requested());
}

TEST(DegradationPreferenceTest, FollowsTheSenderUnlessBalanced) {
  using D = DegradationPreference;
  struct Case {
    D from;
    bool overuse;
    const char* trial;
    D expected;
  };
  // A preference other than balanced comes back unchanged, whatever the flag and trial say. For
  // balanced, the trial text is matched by its beginning, so "Enabled-x" counts as enabled, while
  // an empty text and "Disabled" both give the frame rate preference.
  const Case cases[] = {
      {D::MAINTAIN_RESOLUTION, true, "Enabled", D::MAINTAIN_RESOLUTION},
      {D::MAINTAIN_RESOLUTION, false, "", D::MAINTAIN_RESOLUTION},
      {D::BALANCED, true, "", D::MAINTAIN_FRAMERATE},
      {D::BALANCED, false, "Enabled", D::DISABLED},
      {D::BALANCED, true, "Enabled-x", D::BALANCED},
      {D::BALANCED, true, "Disabled", D::MAINTAIN_FRAMERATE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetDegradationPreference(c.from, c.overuse, c.trial), c.expected) << c.trial;
  }
}

TEST(VideoAdaptationTest, GivesUpWhatThePreferenceAllows) {
  VideoAdaptation adaptation(30);
  adaptation.SetPreference(DegradationPreference::MAINTAIN_RESOLUTION);
  EXPECT_TRUE(adaptation.OnOveruse());
  EXPECT_EQ(adaptation.framerate(), 20);
  EXPECT_EQ(adaptation.scale_numerator(), adaptation.scale_denominator());
  // Ends only because a step down returns false once nothing is left to give up, here at 2 fps.
  // The rate had gone from 30 to 20, two thirds; the step back up goes from 2 to 3.
  while (adaptation.OnOveruse()) {
  }
  EXPECT_EQ(adaptation.framerate(), 2);
  EXPECT_TRUE(adaptation.OnUnderuse());
  EXPECT_EQ(adaptation.framerate(), 3);

  adaptation.SetPreference(DegradationPreference::MAINTAIN_FRAMERATE);
  EXPECT_TRUE(adaptation.OnOveruse());
  // The frame rate given up under the earlier preference is back at 30, and the load is now met by
  // resolution instead.
  EXPECT_EQ(adaptation.framerate(), 30);
  // Cross-multiplied test for a scale of 3/4, which holds whether or not the fraction is reduced.
  EXPECT_EQ(adaptation.scale_numerator() * 4, adaptation.scale_denominator() * 3);

  adaptation.SetPreference(DegradationPreference::DISABLED);
  EXPECT_FALSE(adaptation.OnOveruse());
  EXPECT_EQ(adaptation.framerate(), 30);
}

TEST(TargetBitrateTest, StartBitrateHeldInsideTheLimits) {
  struct Case {
    BitrateSettings connection;
    std::optional<int> min, max;
    int expected;
  };
  // The first braces hold the connection's minimum, start and maximum by position. A start of
  // 8000000 is cut to the encoding's maximum of 6291456. With nothing set the result is 2000000,
  // and an encoding minimum of 5000000 lifts that default to 5000000.
  const Case cases[] = {
      {{2097152, 4194304, 6291456}, std::nullopt, std::nullopt, 4194304},
      {{2097152, 4194304, 6291456}, 4194304, 6291456, 4194304},
      {{std::nullopt, 8000000, std::nullopt}, 4194304, 6291456, 6291456},
      {{}, std::nullopt, std::nullopt, 2000000},
      {{}, 5000000, std::nullopt, 5000000},
  };
  for (const Case& c : cases) {
    RtpEncodingParameters encoding;
    encoding.min_bitrate_bps = c.min;
    encoding.max_bitrate_bps = c.max;
    EXPECT_EQ(TargetSendBitrate(c.connection, &encoding), c.expected);
  }
}

TEST(LivenessMonitorTest, SilenceTurnsDisconnectedThenFailedAndAPacketRecovers) {
  using Clock = LivenessMonitor::Clock;
  using std::chrono::milliseconds;
  LivenessMonitor monitor;
  Clock::time_point t0{};
  // Nine seconds would be past both limits below, but silence is not counted before Start.
  EXPECT_FALSE(monitor.Check(t0 + milliseconds(9000)));  // not started
  monitor.Start(t0);
  EXPECT_FALSE(monitor.Check(t0 + milliseconds(2900)));
  EXPECT_EQ(monitor.Check(t0 + milliseconds(3000)), LivenessState::kDisconnected);
  // Check reports a state only when it changes, so a second look while still disconnected returns
  // nothing.
  EXPECT_FALSE(monitor.Check(t0 + milliseconds(3500)));
  EXPECT_EQ(monitor.Check(t0 + milliseconds(8000)), LivenessState::kFailed);
  monitor.OnPacketReceived(t0 + milliseconds(8100));
  // Failed is not final: one packet after it brings the monitor back to connected at the next
  // check.
  EXPECT_EQ(monitor.Check(t0 + milliseconds(8200)), LivenessState::kConnected);
}

TEST(VideoFormatsTest, OffersH264FirstWithHighProfileThenVp8ThenVp9) {
  std::vector<SdpVideoFormat> formats = SupportedEncoderFormats();
  ASSERT_EQ(formats.size(), 7u);
  // The position in this list is also the payload type offset used by the negotiation test: index
  // 0 is 96, the mode 0 entry at index 1 is 97, VP8 is 101 and VP9 is 102. Reordering the formats
  // changes what those answers mean.
  const char* ids[] = {"42001f", "42001f", "42e01f", "64001f", "42e01f"};
  const char* modes[] = {"1", "0", "1", "1", "0"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(formats[i].name, "H264");
    EXPECT_EQ(formats[i].parameters["profile-level-id"], ids[i]);
    EXPECT_EQ(formats[i].parameters["packetization-mode"], modes[i]);
    EXPECT_EQ(formats[i].parameters["level-asymmetry-allowed"], "1");
  }
  EXPECT_EQ(formats[5].name, "VP8");
  EXPECT_EQ(formats[6].name, "VP9");
  EXPECT_EQ(formats[6].parameters["profile-id"], "0");
}

// Feedback is offered only where the sender acts on it: key frames for PLI and FIR everywhere,
// NACK where a retransmission stream exists (the first format), transport-wide feedback nowhere.
TEST(VideoFormatsTest, OffersOnlyTheFeedbackTheSenderHonours) {
  std::string caps = CodecPreferenceCaps(SupportedEncoderFormats(), 96);
  size_t structures = 0;
  // Cuts the caps into structures at each semicolon; the last one has none and runs to the end of
  // the string. The increment moves the search past the match just handled.
  for (size_t at = 0; (at = caps.find("application/x-rtp", at)) != std::string::npos; ++at) {
    size_t end = caps.find(';', at);
    std::string one = caps.substr(at, end == std::string::npos ? std::string::npos : end - at);
    SCOPED_TRACE(one);
    EXPECT_NE(one.find("rtcp-fb-nack-pli=(boolean)true"), std::string::npos);
    EXPECT_NE(one.find("rtcp-fb-ccm-fir=(boolean)true"), std::string::npos);
    EXPECT_NE(one.find("rtcp-fb-transport-cc=(boolean)false"), std::string::npos);
    // The equals sign in the searched text keeps plain NACK from matching the "rtcp-fb-nack-pli"
    // field checked above.
    EXPECT_NE(
        one.find(structures == 0 ? "rtcp-fb-nack=(boolean)true" : "rtcp-fb-nack=(boolean)false"),
        std::string::npos);
    ++structures;
  }
  // Without this count, caps holding no structure at all would pass, since the loop body would
  // never run.
  EXPECT_EQ(structures, 7u);
}

TEST(VideoFormatsTest, FindsTheAnswersChosenCodec) {
  struct Case {
    const char* sdp;
    int pt;
    const char* name;
  };
  // A payload type of -1 means no codec may be chosen. Some entries are passed over and others end
  // the search: rtx and H264 in mode 0 let the next payload type be tried, while 120, which was
  // not offered, refuses the answer even though a good 101 follows. A port of 0 on the m= line
  // rejects the video.
  const Case cases[] = {
      {"v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 98 96\r\na=rtpmap:96 H264/90000\r\n"
       "a=rtpmap:98 H264/90000\r\na=fmtp:98 packetization-mode=1;profile-level-id=42e01f\r\n",
       98, "H264"},
      {"v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 102 101\r\na=rtpmap:102 rtx/90000\r\n"
       "a=rtpmap:101 VP8/90000\r\n",
       101, "VP8"},
      {"v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 102\r\na=rtpmap:102 VP9/90000\r\n", 102, "VP9"},
      {"v=0\r\nm=video 0 UDP/TLS/RTP/SAVPF 96\r\na=rtpmap:96 H264/90000\r\n", -1, ""},
      // Packetization mode 0, stated or left out, is not sent: the next format is.
      {"v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 97 100 96\r\na=rtpmap:97 H264/90000\r\n"
       "a=fmtp:97 packetization-mode=0;profile-level-id=42001f\r\na=rtpmap:100 H264/90000\r\n"
       "a=rtpmap:96 H264/90000\r\na=fmtp:96 profile-level-id=42001f;packetization-mode=1\r\n",
       96, "H264"},
      {"v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 97\r\na=rtpmap:97 H264/90000\r\n"
       "a=fmtp:97 packetization-mode=0;profile-level-id=42001f\r\n",
       -1, ""},
      {"v=0\r\nm=audio 9 RTP/AVP 0\r\n", -1, ""},
      {"garbage", -1, ""},
      // The chosen payload type answered with another codec than the offer gave it.
      {"v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 97\r\na=rtpmap:97 VP8/90000\r\n", -1, ""},
      {"v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 101\r\na=rtpmap:101 H264/90000\r\n"
       "a=fmtp:101 packetization-mode=1;profile-level-id=42e01f\r\n",
       -1, ""},
      // Offered as packetization mode 0, answered as mode 1.
      {"v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 97\r\na=rtpmap:97 H264/90000\r\n"
       "a=fmtp:97 packetization-mode=1;profile-level-id=42001f\r\n",
       -1, ""},
      // A payload type that was not offered.
      {"v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 120 101\r\na=rtpmap:120 VP8/90000\r\n"
       "a=rtpmap:101 VP8/90000\r\n",
       -1, ""},
      // One payload type given two codecs: ambiguous, refused whatever comes first.
      {"v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 101\r\na=rtpmap:101 VP8/90000\r\n"
       "a=rtpmap:101 H264/90000\r\n",
       -1, ""},
      {"v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 101 102\r\na=rtpmap:101 VP8/90000\r\n"
       "a=rtpmap:102 VP9/90000\r\na=rtpmap:102 VP8/90000\r\n",
       -1, ""},
      // The same rtpmap twice is no ambiguity.
      {"v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 101\r\na=rtpmap:101 VP8/90000\r\n"
       "a=rtpmap:101 VP8/90000\r\n",
       101, "VP8"},
  };
  const std::vector<SdpVideoFormat> offered = SupportedEncoderFormats();
  for (const Case& c : cases) {
    auto codec = NegotiatedSendCodec(c.sdp, offered, 96);
    if (c.pt < 0) {
      EXPECT_FALSE(codec) << c.sdp;
      // There is no codec to look into for a refused answer.
      continue;
    }
    ASSERT_TRUE(codec) << c.sdp;
    EXPECT_EQ(codec->payload_type, c.pt);
    EXPECT_EQ(codec->name, c.name);
  }
  // The chosen format carries its parameters along, here those of payload type 98.
  EXPECT_EQ(NegotiatedSendCodec(cases[0].sdp, offered, 96)->parameters["packetization-mode"], "1");
}

TEST(SessionDescriptionTest, ChecksDescriptionsAndCandidates) {
  const std::string sdp =
      "v=0\r\no=- 1 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\n";
  EXPECT_TRUE(CreateSessionDescription(SdpType::kAnswer, sdp, nullptr));
  SdpParseError error;
  EXPECT_FALSE(CreateSessionDescription(SdpType::kAnswer, "hello", &error));
  EXPECT_FALSE(error.description.empty());
  // The overload taking the type as text returns null for a type it does not know, even with a
  // valid description.
  EXPECT_EQ(CreateSessionDescription("offer-loopback", sdp, nullptr), nullptr);
  EXPECT_FALSE(SdpTypeFromString("offer-loopback"));

  struct Case {
    const char* text;
    bool valid;
  };
  // The "a=" prefix is optional, but the "typ" keyword and a numeric priority are required. A line
  // break fails the whole text, so a candidate cannot bring a further SDP line with it.
  const Case cases[] = {
      {"candidate:1 1 UDP 2015363327 127.0.0.1 40000 typ host", true},
      {"a=candidate:1 1 UDP 2015363327 127.0.0.1 40000 typ host", true},
      {"candidate:1 1 UDP 2015363327 127.0.0.1 40000 host", false},
      {"candidate:1 1 UDP x 127.0.0.1 40000 typ host", false},
      {"candidate:1 1 UDP 1 127.0.0.1 40000 typ host\r\na=evil", false},
      {"", false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<IceCandidateInterface> candidate(CreateIceCandidate("0", 0, c.text, nullptr));
    EXPECT_EQ(candidate != nullptr, c.valid) << c.text;
  }
  // The text is the valid first row, so the refusal comes from the negative line index alone.
  EXPECT_EQ(CreateIceCandidate("0", -1, cases[0].text, nullptr), nullptr);
}

}  // namespace
}  // namespace webrtc

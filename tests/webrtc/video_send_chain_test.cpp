// The send chain alone, into an appsink in place of webrtcbin: what it sends for a receiver's
// key-frame request when the source has nothing new to give.

#include <gst/app/gstappsink.h>
#include <gst/rtp/gstrtpbuffer.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "webrtc/video_send_chain.h"

namespace webrtc {
namespace {

using namespace std::chrono_literals;

constexpr int kPayloadType = 96;

// H.264 IDR slices that begin in the RTP packets the sink has received so far.
int CountIdrStarts(GstAppSink* sink) {
  int idr = 0;
  while (GstSample* sample = gst_app_sink_try_pull_sample(sink, 0)) {
    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
    if (gst_rtp_buffer_map(gst_sample_get_buffer(sample), GST_MAP_READ, &rtp)) {
      const auto* payload = static_cast<const uint8_t*>(gst_rtp_buffer_get_payload(&rtp));
      guint size = gst_rtp_buffer_get_payload_len(&rtp);
      if (size >= 2) {
        int type = payload[0] & 0x1f;
        if (type == 5) ++idr;
        // FU-A: the start fragment of an IDR slice.
        if (type == 28 && (payload[1] & 0x80) && (payload[1] & 0x1f) == 5) ++idr;
        // STAP-A: aggregated units, each after a 16-bit size.
        for (guint at = 1; type == 24 && at + 2 < size;) {
          guint unit = (payload[at] << 8) | payload[at + 1];
          if ((payload[at + 2] & 0x1f) == 5) ++idr;
          at += 2 + unit;
        }
      }
      gst_rtp_buffer_unmap(&rtp);
    }
    gst_sample_unref(sample);
  }
  return idr;
}

// The NAL unit header bytes of what the sink received: the first pulled within 10 s, and the
// rest of that frame.
std::vector<uint8_t> NextFrameNalHeaders(GstAppSink* sink) {
  std::vector<uint8_t> headers;
  for (GstClockTime wait = 10 * GST_SECOND;; wait = 200 * GST_MSECOND) {
    GstSample* sample = gst_app_sink_try_pull_sample(sink, wait);
    if (!sample) return headers;
    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
    if (gst_rtp_buffer_map(gst_sample_get_buffer(sample), GST_MAP_READ, &rtp)) {
      const auto* payload = static_cast<const uint8_t*>(gst_rtp_buffer_get_payload(&rtp));
      guint size = gst_rtp_buffer_get_payload_len(&rtp);
      int type = size ? payload[0] & 0x1f : 0;
      if (type == 28 && size >= 2 && (payload[1] & 0x80)) {
        headers.push_back(static_cast<uint8_t>((payload[0] & 0xe0) | (payload[1] & 0x1f)));
      } else if (type == 24) {
        for (guint at = 1; at + 2 < size; at += 2 + ((payload[at] << 8) | payload[at + 1])) {
          headers.push_back(payload[at + 2]);
        }
      } else if (size && type != 28) {
        headers.push_back(payload[0]);
      }
      gst_rtp_buffer_unmap(&rtp);
    }
    gst_sample_unref(sample);
  }
}

class VideoSendChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gst_init(nullptr, nullptr);
    pipeline_ = gst_pipeline_new(nullptr);
    sink_ = gst_element_factory_make("appsink", nullptr);
    g_object_set(sink_, "sync", FALSE, nullptr);
    gst_bin_add(GST_BIN(pipeline_), sink_);
    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
  }
  void TearDown() override {
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
  }

  // A chain for this machine's first H264 format, not linked yet.
  static VideoSendChain H264Chain() {
    SdpVideoFormat format = SupportedH264Codecs().front();
    return VideoSendChain(NegotiatedVideoCodec{kPayloadType, "H264", format.parameters},
                          CodecPreferenceCaps({format}, kPayloadType));
  }

  GstElement* pipeline_ = nullptr;
  GstElement* sink_ = nullptr;  // owned by the pipeline
};

TEST_F(VideoSendChainTest, AKeyFrameRequestStormIsOneFlagThatTheNextFrameHonours) {
  VideoSendChain chain = H264Chain();
  GstPadPtr sink_pad(gst_element_get_static_pad(sink_, "sink"));
  ASSERT_TRUE(chain.Link(pipeline_, sink_pad.get()));
  chain.StartSending();

  auto buffer = I420Buffer::Create(320, 240);
  memset(buffer->MutableDataY(), 120, buffer->size());
  chain.OnFrame(VideoFrame(buffer, 0, 0, kVideoRotation_0));
  auto sent = [&] { return gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), 10 * GST_SECOND); };
  GstSample* first = sent();
  ASSERT_TRUE(first) << "the first frame was not sent";
  gst_sample_unref(first);
  std::this_thread::sleep_for(300ms);
  CountIdrStarts(GST_APP_SINK(sink_));

  // A storm of requests while the source stays still: nothing is queued or sent for them.
  for (int i = 0; i < 2000; ++i) {
    gst_pad_push_event(sink_pad.get(),
                       gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 1));
  }
  EXPECT_EQ(chain.frames_pushed(), 1) << "a request pushed a frame of its own";
  EXPECT_TRUE(chain.key_frame_pending());
  EXPECT_EQ(gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), 200 * GST_MSECOND), nullptr);

  // The next frame from the source is the key frame, and the flag is gone.
  auto next = I420Buffer::Create(320, 240);
  memset(next->MutableDataY(), 60, next->size());
  chain.OnFrame(VideoFrame(next, 0, 0, kVideoRotation_0));
  int idr = 0;
  for (auto end = std::chrono::steady_clock::now() + 10s;
       idr == 0 && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(20ms);
    idr += CountIdrStarts(GST_APP_SINK(sink_));
  }
  EXPECT_EQ(chain.frames_pushed(), 2);
  EXPECT_GE(idr, 1) << "no key frame answered the request";
  EXPECT_FALSE(chain.key_frame_pending());
  chain.Unlink();
}

// A refresh of an unchanged screen costs the encoder nothing: the chain sends a picture of its
// own that repeats the last one (a non-reference slice, NAL header 0x01). A receiver's
// key-frame request still makes the refresh a key frame from the encoder.
TEST_F(VideoSendChainTest, AnUnchangedRefreshSkipsTheEncoderUnlessAKeyFrameIsAsked) {
  VideoSendChain chain = H264Chain();
  GstPadPtr sink_pad(gst_element_get_static_pad(sink_, "sink"));
  ASSERT_TRUE(chain.Link(pipeline_, sink_pad.get()));
  chain.StartSending();
  GstAppSink* sink = GST_APP_SINK(sink_);

  // A still picture with a small change from one frame to the next (a whole new picture would
  // be a scene change, a key frame).
  auto picture = [](int block) {
    auto buffer = I420Buffer::Create(320, 240);
    memset(buffer->MutableDataY(), 120, buffer->size());
    for (int y = 16; y < 48; ++y) memset(buffer->MutableDataY() + y * 320 + block * 32, 200, 32);
    return buffer;
  };
  auto first = picture(0);
  auto second = picture(1);
  auto changed = picture(2);
  // Two frames after the key frame: the encoder's step between pictures is known then.
  for (const auto& buffer : {first, second}) {
    chain.OnFrame(VideoFrame(buffer, 0, 0, kVideoRotation_0));
    ASSERT_FALSE(NextFrameNalHeaders(sink).empty());
  }
  chain.OnFrame(VideoFrame(changed, 0, 0, kVideoRotation_0));
  std::vector<uint8_t> encoded = NextFrameNalHeaders(sink);
  ASSERT_FALSE(encoded.empty());
  EXPECT_NE(encoded.front(), 0x01) << "the encoder's frames are references";

  // The same buffer again: nothing changed since it went out.
  chain.OnFrame(VideoFrame(changed, 0, 0, kVideoRotation_0));
  EXPECT_EQ(NextFrameNalHeaders(sink), std::vector<uint8_t>{0x01});
  EXPECT_EQ(chain.skip_pictures_sent(), 1);

  gst_pad_push_event(sink_pad.get(),
                     gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 1));
  chain.OnFrame(VideoFrame(changed, 0, 0, kVideoRotation_0));
  std::vector<uint8_t> key = NextFrameNalHeaders(sink);
  EXPECT_NE(std::find_if(key.begin(), key.end(), [](uint8_t h) { return (h & 0x1f) == 5; }),
            key.end())
      << "the requested key frame did not come";
  EXPECT_EQ(chain.skip_pictures_sent(), 1);
  EXPECT_EQ(chain.frames_pushed(), 5);
  chain.Unlink();
}

// The encoder's sink pad once it has accepted its input format, or null.
GstPadPtr EncoderSinkPad(GstElement* pipeline, const std::string& encoder) {
  GstIterator* it = gst_bin_iterate_recurse(GST_BIN(pipeline));
  GValue item = G_VALUE_INIT;
  GstPadPtr pad;
  while (!pad && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
    auto* element = GST_ELEMENT(g_value_get_object(&item));
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && encoder == GST_OBJECT_NAME(factory))
      pad.reset(gst_element_get_static_pad(element, "sink"));
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(it);
  return pad;
}

// Every frame reaching the encoder keeps it busy this long, as a large screen does on a busy
// machine.
void SlowDownEncoder(GstPad* encoder_input, std::chrono::milliseconds per_frame) {
  auto* delay = new std::chrono::milliseconds(per_frame);
  gst_pad_add_probe(
      encoder_input, GST_PAD_PROBE_TYPE_BUFFER,
      [](GstPad*, GstPadProbeInfo*, gpointer data) {
        std::this_thread::sleep_for(*static_cast<std::chrono::milliseconds*>(data));
        return GST_PAD_PROBE_OK;
      },
      delay, [](gpointer data) { delete static_cast<std::chrono::milliseconds*>(data); });
}

// Frames of changing content, one every interval.
void OfferFrames(VideoSendChain& chain, int frames, std::chrono::milliseconds interval) {
  auto buffer = I420Buffer::Create(320, 240);
  for (int i = 0; i < frames; ++i) {
    memset(buffer->MutableDataY(), 10 * i, buffer->size());
    chain.OnFrame(VideoFrame(buffer, 0, 0, kVideoRotation_0));
    std::this_thread::sleep_for(interval);
  }
}

// Frames the encoder cannot take count as its overload only while the connection is up:
// before, the stream waits for the connection and a backlog says nothing of the encoder.
TEST_F(VideoSendChainTest, BacklogDropsCountOnlyWhileConnected) {
  VideoSendChain chain = H264Chain();
  GstPadPtr sink_pad(gst_element_get_static_pad(sink_, "sink"));
  ASSERT_TRUE(chain.Link(pipeline_, sink_pad.get()));
  GstPadPtr encoder_input = EncoderSinkPad(pipeline_, chain.encoder_name());
  ASSERT_TRUE(encoder_input);
  SlowDownEncoder(encoder_input.get(), 40ms);
  chain.StartSending();
  OfferFrames(chain, 30, 10ms);
  EXPECT_EQ(chain.TakeBacklogDrops(), 0) << "drops before the connection counted";
  chain.SetConnected(true);
  OfferFrames(chain, 10, 10ms);
  EXPECT_GT(chain.TakeBacklogDrops(), 0);
  EXPECT_GT(chain.packets_sent(), 0);
  chain.SetConnected(false);
  chain.Unlink();
}

// webrtcbin holds what it is given until the DTLS handshake is done: the encoder goes on
// meanwhile, so that the first key frame is ready when the handshake ends, and the key frame
// counts as out (the encoder judged from then on) once the encoder has made another.
TEST_F(VideoSendChainTest, TheEncoderGoesOnWhileWebrtcbinHoldsTheStream) {
  VideoSendChain chain = H264Chain();
  GstPadPtr sink_pad(gst_element_get_static_pad(sink_, "sink"));
  const gulong hold = gst_pad_add_probe(
      sink_pad.get(), GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM,
      [](GstPad*, GstPadProbeInfo*, gpointer) { return GST_PAD_PROBE_OK; }, nullptr, nullptr);
  ASSERT_TRUE(chain.Link(pipeline_, sink_pad.get()));
  chain.StartSending();
  OfferFrames(chain, 1, 500ms);
  EXPECT_FALSE(chain.key_frame_out()) << "one frame made, and it counts as out";
  auto end = std::chrono::steady_clock::now() + 10s;
  while (!chain.key_frame_out() && std::chrono::steady_clock::now() < end)
    OfferFrames(chain, 1, 33ms);
  EXPECT_TRUE(chain.key_frame_out()) << "the encoder waited for the stream to be let through";
  gst_pad_remove_probe(sink_pad.get(), hold);
  GstSample* first = gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), 10 * GST_SECOND);
  EXPECT_TRUE(first) << "nothing came out once the stream was let through";
  if (first) gst_sample_unref(first);
  chain.Unlink();
}

// The encoder holds its element's lock while it sets itself up for a large screen and while it
// encodes: linking the prepared chain must not wait for that (webrtcbin's handshake would wait
// behind the link, and the first frame behind both).
TEST_F(VideoSendChainTest, LinkingDoesNotWaitForABusyEncoder) {
  VideoSendChain chain = H264Chain();
  ASSERT_TRUE(chain.Prepare(pipeline_, 320, 240));
  GstPadPtr encoder_input = EncoderSinkPad(pipeline_, chain.encoder_name());
  ASSERT_TRUE(encoder_input);
  GstObject* encoder = GST_OBJECT_PARENT(encoder_input.get());
  GstPadPtr sink_pad(gst_element_get_static_pad(sink_, "sink"));
  std::promise<bool> linked;
  std::future<bool> result = linked.get_future();
  GST_OBJECT_LOCK(encoder);
  std::thread link([&] { linked.set_value(chain.Link(pipeline_, sink_pad.get())); });
  const bool done = result.wait_for(5s) == std::future_status::ready;
  GST_OBJECT_UNLOCK(encoder);
  link.join();
  EXPECT_TRUE(done) << "the link waited for the encoder";
  EXPECT_TRUE(result.get());
  chain.Unlink();
}

// The encoder is set up from the announced size before the chain is linked, not on the first
// frame: its set-up is a large part of a share's first frame, and runs while the answer comes.
// A frame offered before the link is held and goes out once the chain is linked.
TEST_F(VideoSendChainTest, PreparedChainSetsTheEncoderUpBeforeTheLinkAndHoldsTheFirstFrame) {
  VideoSendChain chain = H264Chain();
  ASSERT_TRUE(chain.Prepare(pipeline_, 320, 240));

  GstPadPtr encoder_input = EncoderSinkPad(pipeline_, chain.encoder_name());
  ASSERT_TRUE(encoder_input);
  GstCaps* caps = nullptr;
  for (auto end = std::chrono::steady_clock::now() + 10s;
       !caps && std::chrono::steady_clock::now() < end;) {
    caps = gst_pad_get_current_caps(encoder_input.get());
    if (!caps) std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(caps) << "the encoder waits for the first frame";
  GstVideoInfo info;
  ASSERT_TRUE(gst_video_info_from_caps(&info, caps));
  gst_caps_unref(caps);
  EXPECT_EQ(GST_VIDEO_INFO_WIDTH(&info), 320);
  EXPECT_EQ(GST_VIDEO_INFO_HEIGHT(&info), 240);

  auto early = I420Buffer::Create(320, 240);
  memset(early->MutableDataY(), 120, early->size());
  chain.OnFrame(VideoFrame(early, 0, 0, kVideoRotation_0));
  EXPECT_EQ(chain.frames_pushed(), 0);
  GstPadPtr sink_pad(gst_element_get_static_pad(sink_, "sink"));
  ASSERT_TRUE(chain.Link(pipeline_, sink_pad.get()));
  EXPECT_EQ(chain.frames_pushed(), 0);
  chain.StartSending();
  EXPECT_EQ(chain.frames_pushed(), 1);
  GstSample* first = gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), 10 * GST_SECOND);
  ASSERT_TRUE(first) << "the held frame did not go out";
  gst_sample_unref(first);
  std::this_thread::sleep_for(100ms);
  while (GstSample* more = gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), 0))
    gst_sample_unref(more);

  // Frames of the announced size go out as they are; one of another size sets it up again.
  for (int width : {320, 160}) {
    auto buffer = I420Buffer::Create(width, 240);
    memset(buffer->MutableDataY(), 120, buffer->size());
    chain.OnFrame(VideoFrame(buffer, 0, 0, kVideoRotation_0));
    GstSample* sent = gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), 10 * GST_SECOND);
    ASSERT_TRUE(sent) << width;
    gst_sample_unref(sent);
    std::this_thread::sleep_for(100ms);
    while (GstSample* more = gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), 0))
      gst_sample_unref(more);
  }
  caps = gst_pad_get_current_caps(encoder_input.get());
  ASSERT_TRUE(caps);
  ASSERT_TRUE(gst_video_info_from_caps(&info, caps));
  gst_caps_unref(caps);
  EXPECT_EQ(GST_VIDEO_INFO_WIDTH(&info), 160);
  chain.Unlink();
}

// Every offered format is either sent when an answer picks it, or passed over by the choice of
// the answer's format (H.264 packetization mode 0); none starts a share without video.
TEST_F(VideoSendChainTest, EveryOfferedFormatIsSentOrPassedOver) {
  std::vector<SdpVideoFormat> formats = SupportedEncoderFormats();
  for (size_t i = 0; i < formats.size(); ++i) {
    const SdpVideoFormat& format = formats[i];
    const int pt = kPayloadType + static_cast<int>(i);
    std::string answer = "v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF " + std::to_string(pt) +
                         "\r\na=rtpmap:" + std::to_string(pt) + " " + format.name + "/90000\r\n";
    std::string fmtp;
    for (const auto& [key, value] : format.parameters) {
      fmtp += (fmtp.empty() ? "" : ";") + key + "=" + value;
    }
    if (!fmtp.empty()) answer += "a=fmtp:" + std::to_string(pt) + " " + fmtp + "\r\n";
    SCOPED_TRACE(answer);
    std::optional<NegotiatedVideoCodec> codec = NegotiatedSendCodec(answer, formats, kPayloadType);
    if (!codec) {
      EXPECT_EQ(format.name, "H264");
      EXPECT_EQ(format.parameters.at("packetization-mode"), "0");
      continue;
    }
    VideoSendChain chain(*codec, CodecCaps(format, pt, i == 0));
    GstPadPtr sink_pad(gst_element_get_static_pad(sink_, "sink"));
    ASSERT_TRUE(chain.Link(pipeline_, sink_pad.get()));
    chain.StartSending();
    auto buffer = I420Buffer::Create(320, 240);
    memset(buffer->MutableDataY(), 90, buffer->size());
    chain.OnFrame(VideoFrame(buffer, 0, 0, kVideoRotation_0));
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), 10 * GST_SECOND);
    ASSERT_TRUE(sample) << "nothing was sent";
    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
    ASSERT_TRUE(gst_rtp_buffer_map(gst_sample_get_buffer(sample), GST_MAP_READ, &rtp));
    EXPECT_EQ(gst_rtp_buffer_get_payload_type(&rtp), pt);
    gst_rtp_buffer_unmap(&rtp);
    gst_sample_unref(sample);
    chain.Unlink();
    while (GstSample* rest = gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), 0)) {
      gst_sample_unref(rest);
    }
  }
}

}  // namespace
}  // namespace webrtc

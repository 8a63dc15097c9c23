// The skip picture written for an unchanged refresh, spliced into the real encoder's stream and
// decoded by a real decoder: it repeats the picture before it, and the encoder's frames after it
// decode as they would without it.

#include "webrtc/h264_skip_picture.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace webrtc {
namespace {

using Bytes = std::vector<uint8_t>;

// In macroblocks of 16 the picture is 20 wide and 11.5 high, so 12 rows are coded, 192 lines, and
// 8 of them are cropped.
constexpr int kWidth = 320;
constexpr int kHeight = 184;  // not a whole number of macroblocks: the stream crops

// Runs buffers through a pipeline description with appsrc "in" and appsink "out".
std::vector<Bytes> Run(const std::string& description, const std::vector<Bytes>& inputs) {
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (!pipeline) {
    ADD_FAILURE() << (error ? error->message : "no pipeline");
    if (error) g_error_free(error);
    return {};
  }
  // Each lookup returns a reference of its own, which is released at the end.
  GstElement* in = gst_bin_get_by_name(GST_BIN(pipeline), "in");
  GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstClockTime pts = 0;
  for (const Bytes& input : inputs) {
    // The bytes are copied, so the buffer does not depend on the input. Pushing it gives it away
    // to appsrc, so there is no unref here.
    GstBuffer* buffer = gst_buffer_new_memdup(input.data(), input.size());
    GST_BUFFER_PTS(buffer) = pts;
    GST_BUFFER_DURATION(buffer) = GST_SECOND / 30;
    pts += GST_SECOND / 30;
    gst_app_src_push_buffer(GST_APP_SRC(in), buffer);
  }
  // The end of the stream makes the elements hand out what they still hold, and it ends the loop
  // below. A pull also gives up after ten seconds, so a stuck pipeline returns too few outputs and
  // the callers' size checks fail.
  gst_app_src_end_of_stream(GST_APP_SRC(in));
  std::vector<Bytes> outputs;
  while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(out), 10 * GST_SECOND)) {
    GstMapInfo map;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      outputs.emplace_back(map.data, map.data + map.size);
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
  }
  // GStreamer wants a pipeline stopped before its last reference goes.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(in);
  gst_object_unref(out);
  gst_object_unref(pipeline);
  return outputs;
}

// I420 pictures that differ a little from one to the next, as a screen with small changes.
std::vector<Bytes> Pictures(int count) {
  std::vector<Bytes> pictures;
  const size_t luma = kWidth * kHeight;
  for (int n = 0; n < count; ++n) {
    // 58880 bytes of luma and two chroma planes of 14720 each, 88320 in all. The value 128 in the
    // chroma planes means no colour.
    Bytes picture(luma + 2 * (luma / 4), 128);
    for (int y = 0; y < kHeight; ++y) {
      // Sums above 255 wrap around: the far corner is 319 + 183 = 502, stored as 246.
      for (int x = 0; x < kWidth; ++x) picture[y * kWidth + x] = static_cast<uint8_t>(x + y);
    }
    // A moving block.
    for (int y = 40; y < 80; ++y) {
      // The block moves 20 pixels per picture and must stay within the row: 50 + 20 * n may not
      // pass 320, so up to 14 pictures fit.
      for (int x = 10 + 20 * n; x < 50 + 20 * n; ++x) picture[y * kWidth + x] = 235;
    }
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

// The sender's encoder settings.
std::vector<Bytes> Encode(const std::vector<Bytes>& pictures, const std::string& profile) {
  // The long gop-size leaves the first picture as the only planned key frame in these short runs.
  // Alignment by access unit gives one buffer per picture, which the tests rely on when they index
  // the result.
  return Run("appsrc name=in format=time caps=video/x-raw,format=I420,width=" +
                 std::to_string(kWidth) + ",height=" + std::to_string(kHeight) +
                 ",framerate=30/1 ! openh264enc usage-type=screen complexity=low "
                 "rate-control=bitrate enable-frame-skip=true gop-size=300 bitrate=2000000 ! "
                 "video/x-h264,stream-format=byte-stream,alignment=au,profile=" +
                 profile + " ! appsink name=out sync=false",
             pictures);
}

// Each input must be one whole access unit, as the caps promise. The result is raw I420, so
// pictures can be compared byte for byte.
std::vector<Bytes> Decode(const std::vector<Bytes>& units) {
  const char* decoder =
      gst_element_factory_find("avdec_h264") ? "avdec_h264 max-threads=1" : "openh264dec";
  return Run(std::string("appsrc name=in format=time "
                         "caps=video/x-h264,stream-format=byte-stream,alignment=au ! ") +
                 decoder + " ! video/x-raw,format=I420 ! appsink name=out sync=false",
             units);
}

class H264SkipPictureTest : public ::testing::Test {
 protected:
  // GStreamer must be initialised before a pipeline is parsed; repeating it for each test does
  // nothing more.
  void SetUp() override { gst_init(nullptr, nullptr); }
};

TEST_F(H264SkipPictureTest, SkipPicturesRepeatThePictureAndTheEncoderFramesStillDecode) {
  const std::vector<Bytes> encoded = Encode(Pictures(8), "constrained-baseline");
  ASSERT_EQ(encoded.size(), 8u);

  // A refresh after the fifth frame, the encoder's last three frames after it.
  H264SkipPictureWriter writer;
  std::vector<Bytes> spliced;
  Bytes skip;
  for (size_t i = 0; i < encoded.size(); ++i) {
    // The writer sees every frame in stream order, as its skip picture has to continue from the
    // last one.
    writer.Observe(encoded[i].data(), encoded[i].size());
    spliced.push_back(encoded[i]);
    if (i == 4) {
      skip = writer.Write();
      ASSERT_FALSE(skip.empty()) << "the writer declined the encoder's own stream";
      spliced.push_back(skip);
      // A second one would repeat the first one's order count: the encoder makes the next.
      writer.Observe(skip.data(), skip.size());
      EXPECT_TRUE(writer.Write().empty());
    }
  }
  // All 240 macroblocks are skipped, which H.264 can code as a single run, so a bigger result
  // would mean that real picture data was written.
  EXPECT_LT(skip.size(), 64u);

  const std::vector<Bytes> plain = Decode(encoded);
  const std::vector<Bytes> decoded = Decode(spliced);
  ASSERT_EQ(plain.size(), encoded.size());
  ASSERT_EQ(decoded.size(), spliced.size());
  EXPECT_TRUE(decoded[5] == decoded[4]) << "the skip picture differs from the one before";
  for (size_t i = 0; i < plain.size(); ++i) {
    // The skip picture sits at index 5, so frame 4 stays at 4 while frame 5 is found at 6.
    const size_t at = i <= 4 ? i : i + 1;
    EXPECT_TRUE(decoded[at] == plain[i]) << "encoder frame " << i << " decodes differently";
  }
}

// NAL units of an access unit (after the start codes), in order.
std::vector<Bytes> Units(const Bytes& access_unit) {
  std::vector<Bytes> units;
  size_t begin = 0;
  // Adding to i rather than subtracting from the size keeps inputs shorter than three bytes from
  // wrapping around.
  for (size_t i = 0; i + 2 < access_unit.size(); ++i) {
    if (access_unit[i] == 0 && access_unit[i + 1] == 0 && access_unit[i + 2] == 1) {
      // A begin of 0 means no start code was seen yet, since the earliest unit starts at 3.
      if (begin) units.emplace_back(access_unit.begin() + begin, access_unit.begin() + i);
      begin = i + 3;
    }
  }
  if (begin) units.emplace_back(access_unit.begin() + begin, access_unit.end());
  // A four-byte start code begins with one more zero, which the search leaves at the end of the
  // unit before it. A NAL unit never ends in a zero byte, so trimming loses nothing.
  for (Bytes& unit : units) {
    while (!unit.empty() && unit.back() == 0) unit.pop_back();
  }
  return units;
}

TEST_F(H264SkipPictureTest, ReadsTheEncodersParameterSetsAndSliceHeaders) {
  struct Case {
    const char* profile;
    int profile_idc;
  };
  for (const Case& c : {Case{"constrained-baseline", 66}, Case{"high", 100}}) {
    SCOPED_TRACE(c.profile);
    const std::vector<Bytes> encoded = Encode(Pictures(4), c.profile);
    ASSERT_EQ(encoded.size(), 4u);
    std::optional<H264Sps> sps;
    std::optional<H264Pps> pps;
    for (const Bytes& unit : Units(encoded[0])) {
      // The low five bits of the first byte are the unit type: 7 for a sequence and 8 for a
      // picture parameter set. These parsers get the bytes after it.
      if ((unit[0] & 0x1f) == 7) sps = ParseH264Sps(unit.data() + 1, unit.size() - 1);
      if ((unit[0] & 0x1f) == 8) pps = ParseH264Pps(unit.data() + 1, unit.size() - 1);
    }
    ASSERT_TRUE(sps && pps);
    EXPECT_EQ(sps->profile_idc, c.profile_idc);
    EXPECT_EQ(sps->width_mbs, 20);
    EXPECT_EQ(sps->height_mbs, 12);
    EXPECT_TRUE(sps->frame_mbs_only);
    EXPECT_EQ(pps->sps_id, sps->id);
    EXPECT_FALSE(pps->weighted_pred);
    for (int n = 0; n < 4; ++n) {
      std::optional<H264SliceHeader> header;
      for (const Bytes& unit : Units(encoded[n])) {
        int type = unit[0] & 0x1f;
        // Types 1 and 5 are slices of ordinary and IDR pictures. Only the first slice of a picture
        // is read, and its parser also gets the type byte.
        if ((type == 1 || type == 5) && !header) {
          header = ParseH264SliceHeader(unit.data(), unit.size(), *sps, *pps);
        }
      }
      ASSERT_TRUE(header) << n;
      EXPECT_EQ(header->idr, n == 0) << n;
      EXPECT_NE(header->nal_ref_idc, 0) << n;
      EXPECT_EQ(header->pps_id, pps->id) << n;
      // frame_num counts up by one per reference picture and wraps: with 4 bits, picture 16 would
      // be 0 again.
      EXPECT_EQ(header->frame_num, n % (1 << sps->log2_max_frame_num)) << n;
      if (sps->pic_order_cnt_type == 0) {
        // The order count goes up by two per picture, here 0, 2, 4, 6, and wraps in the same way.
        EXPECT_EQ(header->poc_lsb, 2 * n % (1 << sps->log2_max_poc_lsb)) << n;
      }
    }
  }
}

// What the writer must not follow makes it decline: the encoder encodes the refresh then.
TEST_F(H264SkipPictureTest, DeclinesWhatItCannotFollow) {
  const std::vector<Bytes> encoded = Encode(Pictures(3), "constrained-baseline");
  ASSERT_EQ(encoded.size(), 3u);
  Bytes sps_unit;
  for (const Bytes& unit : Units(encoded[0])) {
    if ((unit[0] & 0x1f) == 7) sps_unit = unit;
  }
  // pps 0 of sps 0 with CABAC and otherwise the defaults.
  const Bytes cabac_pps = {0, 0, 0, 1, 0x68, 0xee, 0x3c, 0x80};
  struct Case {
    const char* what;
    std::vector<Bytes> stream;
  };
  // The extra set follows the key frame's own units, so the writer meets it before the later
  // frames.
  Bytes after_cabac = encoded[0];
  after_cabac.insert(after_cabac.end(), cabac_pps.begin(), cabac_pps.end());
  Bytes truncated_sps = {0, 0, 0, 1};
  // Four bytes are the type byte and three more, so the set breaks off before its id.
  truncated_sps.insert(truncated_sps.end(), sps_unit.begin(), sps_unit.begin() + 4);
  const Case cases[] = {
      {"nothing seen", {}},
      {"only the key frame: the encoder's POC step is not known yet", {encoded[0]}},
      {"a CABAC picture parameter set", {after_cabac, encoded[1], encoded[2]}},
      {"a parameter set that does not parse", {encoded[0], encoded[1], truncated_sps}},
  };
  for (const Case& c : cases) {
    // A new writer per case keeps one refusal from causing the next.
    H264SkipPictureWriter writer;
    for (const Bytes& unit : c.stream) writer.Observe(unit.data(), unit.size());
    EXPECT_TRUE(writer.Write().empty()) << c.what;
  }
  EXPECT_FALSE(ParseH264Sps(sps_unit.data() + 1, 3)) << "a truncated SPS parsed";
}

}  // namespace
}  // namespace webrtc

#include "webrtc/media_warmup.h"

#define GST_USE_UNSTABLE_API

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/rtp/gstrtpbuffer.h>
#include <gst/webrtc/webrtc.h>

#include "webrtc/gst_handles.h"
#include "webrtc/video_formats.h"

namespace webrtc {
namespace {

constexpr GstClockTime kWarmupTimeout = 5 * GST_SECOND;

void MakeAndDrop(const char* factory) {
  GstElementPtr element(gst_element_factory_make(factory, nullptr));
  if (element) gst_object_ref_sink(element.get());
}

// One small frame through the share's encoder: loads its library and pages in its code, so the
// first share only pays for its own encoder's set-up. The encoder is stopped, not drained: a
// drain would ask it for a frame it does not have.
void EncodeOneSmallFrame() {
  GstElementPtr pipeline(gst_parse_launch(
      "appsrc name=source format=time caps=video/x-raw,format=I420,width=64,height=64,"
      "framerate=0/1 ! openh264enc usage-type=screen complexity=low ! appsink name=sink",
      nullptr));
  if (!pipeline) return;
  gst_object_ref_sink(pipeline.get());
  GstElementPtr source(gst_bin_get_by_name(GST_BIN(pipeline.get()), "source"));
  GstElementPtr sink(gst_bin_get_by_name(GST_BIN(pipeline.get()), "sink"));
  if (source && sink &&
      gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
    constexpr gsize kBytes = 64 * 64 * 3 / 2;
    GstBuffer* frame = gst_buffer_new_allocate(nullptr, kBytes, nullptr);
    gst_buffer_memset(frame, 0, 0x80, kBytes);
    GST_BUFFER_PTS(frame) = 0;
    gst_app_src_push_buffer(GST_APP_SRC(source.get()), frame);
    GstSample* encoded = gst_app_sink_try_pull_sample(GST_APP_SINK(sink.get()), kWarmupTimeout);
    if (encoded) gst_sample_unref(encoded);
  }
  gst_element_set_state(pipeline.get(), GST_STATE_NULL);
}

// One offer from a webrtcbin with the share's transceiver: what the first offer sets up once
// per process (transports, codec caps) is then ready. Nothing is gathered or sent: no local
// description is set.
void CreateOneOffer() {
  GstElementPtr pipeline(gst_pipeline_new(nullptr));
  GstElement* webrtcbin = gst_element_factory_make("webrtcbin", nullptr);
  if (!pipeline || !webrtcbin) {
    if (webrtcbin) gst_object_unref(gst_object_ref_sink(webrtcbin));
    return;
  }
  gst_object_ref_sink(pipeline.get());
  gst_bin_add(GST_BIN(pipeline.get()), webrtcbin);
  if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
    GstCapsPtr caps(gst_caps_from_string(
        CodecPreferenceCaps(SupportedEncoderFormats(), kFirstVideoPayloadType).c_str()));
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_signal_emit_by_name(webrtcbin, "add-transceiver",
                          GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, caps.get(), &transceiver);
    if (transceiver) gst_object_unref(transceiver);
    GstPromise* promise = gst_promise_new();
    g_signal_emit_by_name(webrtcbin, "create-offer", nullptr, promise);
    gst_promise_wait(promise);
    gst_promise_unref(promise);
  }
  gst_element_set_state(pipeline.get(), GST_STATE_NULL);
}

// An SRTP encoder holding the session that one packet made it open: the crypto library stays
// started while it lives, at about 5-15 ms saved on each share's first packet on a busy machine.
// No thread of its own, no pipeline: the packet is handed to its pad directly and goes nowhere.
GstElementPtr HoldSrtpSession() {
  GstElementPtr srtpenc(gst_element_factory_make("srtpenc", nullptr));
  if (!srtpenc) return nullptr;
  gst_object_ref_sink(srtpenc.get());
  // Protects nothing: the packet is thrown away.
  gst_util_set_object_arg(G_OBJECT(srtpenc.get()), "key",
                          "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D");
  GstPadPtr input(gst_element_request_pad_simple(srtpenc.get(), "rtp_sink_%u"));
  if (!input ||
      gst_element_set_state(srtpenc.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    return nullptr;
  }
  constexpr guint kSsrc = 1;
  gst_pad_send_event(input.get(), gst_event_new_stream_start("held-srtp-session"));
  GstCapsPtr caps(gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, "video",
                                      "clock-rate", G_TYPE_INT, 90000, "payload", G_TYPE_INT,
                                      kFirstVideoPayloadType, "ssrc", G_TYPE_UINT, kSsrc, nullptr));
  gst_pad_send_event(input.get(), gst_event_new_caps(caps.get()));
  GstSegment segment;
  gst_segment_init(&segment, GST_FORMAT_TIME);
  gst_pad_send_event(input.get(), gst_event_new_segment(&segment));
  GstBuffer* packet = gst_rtp_buffer_new_allocate(16, 0, 0);
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  if (gst_rtp_buffer_map(packet, GST_MAP_WRITE, &rtp)) {
    gst_rtp_buffer_set_ssrc(&rtp, kSsrc);
    gst_rtp_buffer_set_payload_type(&rtp, kFirstVideoPayloadType);
    gst_rtp_buffer_unmap(&rtp);
  }
  // Not linked: the session is made all the same, and kept.
  gst_pad_chain(input.get(), packet);
  return srtpenc;
}

}  // namespace

MediaWarmup::MediaWarmup()
    : worker_([this] {
        // dtlsdec's instance set-up generates the process-wide certificate.
        MakeAndDrop("dtlsdec");
        CreateOneOffer();
        for (const char* factory : {"appsrc", "videoscale", "capsfilter", "rtph264pay"})
          MakeAndDrop(factory);
        EncodeOneSmallFrame();
        srtp_session_ = HoldSrtpSession();
      }) {}

MediaWarmup::~MediaWarmup() {
  worker_.join();
  if (srtp_session_) gst_element_set_state(srtp_session_.get(), GST_STATE_NULL);
}

}  // namespace webrtc

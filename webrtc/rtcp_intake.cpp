#include "webrtc/rtcp_intake.h"

#include "webrtc/gst_handles.h"

namespace webrtc {
namespace {

using LimitPtr = std::shared_ptr<WindowRateLimit>;

void DeleteLimit(gpointer data) { delete static_cast<LimitPtr*>(data); }

// Decrypted RTCP on its way into the session, on the transport's receiving thread.
GstPadProbeReturn OnRtcpIn(GstPad*, GstPadProbeInfo* info, gpointer data) {
  WindowRateLimit& limit = **static_cast<LimitPtr*>(data);
  guint packets = 1;
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
    packets = gst_buffer_list_length(GST_PAD_PROBE_INFO_BUFFER_LIST(info));
  }
  const auto now = WindowRateLimit::Clock::now();
  bool pass = true;
  for (guint i = 0; i < packets; ++i) pass = limit.TryTake(now) && pass;
  return pass ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

}  // namespace

void LimitRtcpIntake(GstElement* webrtcbin, std::shared_ptr<WindowRateLimit> limit) {
  GstElementPtr rtpbin(gst_bin_get_by_name(GST_BIN(webrtcbin), "rtpbin"));
  if (!rtpbin) return;
  GstIterator* it = gst_element_iterate_sink_pads(rtpbin.get());
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
    auto* pad = GST_PAD(g_value_get_object(&item));
    if (g_str_has_prefix(GST_PAD_NAME(pad), "recv_rtcp_sink_")) {
      gst_pad_add_probe(pad,
                        GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                        &OnRtcpIn, new LimitPtr(limit), &DeleteLimit);
    }
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(it);
}

}  // namespace webrtc

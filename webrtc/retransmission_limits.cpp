/*
 * Puts two probes on rtprtxsend that share one budget: media entering the sink pad earns resends,
 * and retransmission requests arriving at the src pad spend them.
 */
#include "webrtc/retransmission_limits.h"

#include "webrtc/gst_handles.h"

namespace webrtc {
namespace {

using BudgetPtr = std::shared_ptr<ResendBudget>;

// Each probe owns a heap copy of the shared pointer, which GStreamer frees through this when the
// probe goes.
void DeleteBudget(gpointer data) { delete static_cast<BudgetPtr*>(data); }

GstPadProbeReturn OnMediaOut(GstPad*, GstPadProbeInfo* info, gpointer data) {
  guint packets = 1;
  // A list counts as one packet for each buffer in it.
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
    packets = gst_buffer_list_length(GST_PAD_PROBE_INFO_BUFFER_LIST(info));
  }
  const auto now = ResendBudget::Clock::now();
  for (guint i = 0; i < packets; ++i) (*static_cast<BudgetPtr*>(data))->OnMediaPacket(now);
  return GST_PAD_PROBE_OK;
}

// One request per NACKed sequence number, from the RTP session on the RTCP thread.
GstPadProbeReturn OnResendRequest(GstPad*, GstPadProbeInfo* info, gpointer data) {
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  // Other upstream events pass untouched and cost nothing.
  if (!gst_event_has_name(event, "GstRTPRetransmissionRequest")) return GST_PAD_PROBE_OK;
  return (*static_cast<BudgetPtr*>(data))->TryResend(ResendBudget::Clock::now())
             ? GST_PAD_PROBE_OK
             : GST_PAD_PROBE_DROP;
}

}  // namespace

void LimitRetransmission(GstElement* rtprtxsend, std::shared_ptr<ResendBudget> budget) {
  g_object_set(rtprtxsend, "max-size-time", kRetransmissionHistoryMs, "max-size-packets",
               kRetransmissionHistoryPackets, nullptr);
  GstPadPtr sink(gst_element_get_static_pad(rtprtxsend, "sink"));
  GstPadPtr src(gst_element_get_static_pad(rtprtxsend, "src"));
  if (!sink || !src) return;
  // Media is counted on the sink pad because resends leave by the src pad too and would raise
  // their own budget there.
  gst_pad_add_probe(sink.get(),
                    GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                    &OnMediaOut, new BudgetPtr(budget), &DeleteBudget);
  gst_pad_add_probe(src.get(), GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, &OnResendRequest,
                    new BudgetPtr(std::move(budget)), &DeleteBudget);
}

}  // namespace webrtc

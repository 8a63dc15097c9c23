/*
 * Finds the RTCP inputs of webrtcbin's inner rtpbin and puts a probe on each one present at the
 * time of the call. A packet must first pass the packet limit, then has its NACK entries trimmed,
 * and goes on only if something is left. The probes from one call share both limits.
 */
#include "webrtc/rtcp_intake.h"

#include "webrtc/gst_handles.h"
#include "webrtc/nack_entry_budget.h"

namespace webrtc {
namespace {

using Clock = WindowRateLimit::Clock;

// The limits the probes on one connection's RTCP inputs share.
struct Intake {
  std::shared_ptr<WindowRateLimit> packets;
  WindowRateLimit nack_entries{kMaxNackEntriesPerSecond};
};
using IntakePtr = std::shared_ptr<Intake>;

void DeleteIntake(gpointer data) { delete static_cast<IntakePtr*>(data); }

struct ListTrim {
  Intake& intake;
  Clock::time_point now;
};

// One compound packet of a writable list: trimmed, or removed when nothing is left of it.
gboolean TrimListed(GstBuffer** buffer, guint, gpointer data) {
  auto* trim = static_cast<ListTrim*>(data);
  if (!TrimNackEntries(buffer, trim->intake.nack_entries, trim->now)) {
    // The callback owns the buffer here: it must release it, and the null tells
    // gst_buffer_list_foreach to remove the entry.
    gst_buffer_unref(*buffer);
    *buffer = nullptr;
  }
  return TRUE;
}

// Decrypted RTCP on its way into the session, on the transport's receiving thread.
GstPadProbeReturn OnRtcpIn(GstPad*, GstPadProbeInfo* info, gpointer data) {
  Intake& intake = **static_cast<IntakePtr*>(data);
  const auto now = Clock::now();
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
    if (!intake.packets->TryTake(now)) return GST_PAD_PROBE_DROP;
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const bool left = TrimNackEntries(&buffer, intake.nack_entries, now);
    // TrimNackEntries may change the pointer, so it is stored back before either result; on a drop
    // GStreamer releases whatever the info holds.
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return left ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
  }
  const int packets =
      static_cast<int>(gst_buffer_list_length(GST_PAD_PROBE_INFO_BUFFER_LIST(info)));
  // A list passes the packet limit whole or not at all: five packets with three granted are all
  // dropped.
  if (intake.packets->TakeUpTo(now, packets) < packets) return GST_PAD_PROBE_DROP;
  // This may copy the list and give up the old reference, so the result must go back into the
  // info.
  GstBufferList* list = gst_buffer_list_make_writable(GST_PAD_PROBE_INFO_BUFFER_LIST(info));
  GST_PAD_PROBE_INFO_DATA(info) = list;
  ListTrim trim{intake, now};
  gst_buffer_list_foreach(list, &TrimListed, &trim);
  return gst_buffer_list_length(list) > 0 ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

}  // namespace

void LimitRtcpIntake(GstElement* webrtcbin, std::shared_ptr<WindowRateLimit> limit) {
  GstElementPtr rtpbin(gst_bin_get_by_name(GST_BIN(webrtcbin), "rtpbin"));
  if (!rtpbin) return;
  auto intake = std::make_shared<Intake>();
  intake->packets = std::move(limit);
  GstIterator* it = gst_element_iterate_sink_pads(rtpbin.get());
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
    auto* pad = GST_PAD(g_value_get_object(&item));
    if (g_str_has_prefix(GST_PAD_NAME(pad), "recv_rtcp_sink_")) {
      gst_pad_add_probe(pad,
                        GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                        &OnRtcpIn, new IntakePtr(intake), &DeleteIntake);
    }
    // Releases this item's reference to the pad, which was only borrowed above, and readies the
    // value for the next one.
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(it);
}

}  // namespace webrtc

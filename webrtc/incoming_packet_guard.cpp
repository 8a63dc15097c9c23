/*
 * Puts probes and a signal handler on a connected webrtcbin, so that datagrams are judged before
 * they are queued and proofs from the remote side are recorded. An admitted SRTCP packet is tagged
 * with its index where nicesrc delivers it; after decryption, the probe at rtpbin's RTCP inputs
 * reads that tag with the sender's SSRC and reports both to the AuthenticatedRemote that the
 * filter also consults. The end of the DTLS handshake is reported to the same object. Each probe
 * or handler owns a heap-allocated shared_ptr, deleted when it is removed.
 */
#include "webrtc/incoming_packet_guard.h"

#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <optional>

#include "webrtc/base/logging.h"
#include "webrtc/gst_handles.h"
#include "webrtc/incoming_datagram_filter.h"
#include "webrtc/media_port_socket_filter.h"

namespace webrtc {
namespace {

using FilterPtr = std::shared_ptr<IncomingDatagramFilter>;
using RemotePtr = std::shared_ptr<AuthenticatedRemote>;
using Clock = AuthenticatedRemote::Clock;

// The SRTCP index of an admitted packet rides on it through the decoder (which strips it) to
// the note after it.
constexpr char kIndexMeta[] = "WebrtcSrtcpIndexMeta";
constexpr char kIndexField[] = "index";

void RegisterIndexMeta() {
  // Once per process: the name can be registered only once.
  static const gchar* no_tags[] = {nullptr};
  // The initialisation of a local static is thread-safe, so connections set up at the same time
  // still register once.
  static const bool registered =
      gst_meta_register_custom(kIndexMeta, no_tags, nullptr, nullptr, nullptr) != nullptr;
  (void)registered;
}

// Frees the shared_ptr copy a probe or handler was given. T must match the type it was created
// with, since the void pointer doesn't carry it.
template <class T>
void DeleteShared(gpointer data) {
  delete static_cast<std::shared_ptr<T>*>(data);
}

// Whether the filter admits buffer; an admitted SRTCP packet gets its index attached, which
// may make *buffer a writable copy.
bool AdmitBuffer(IncomingDatagramFilter& filter, GstBuffer** buffer, Clock::time_point now) {
  GstMapInfo map;
  if (!gst_buffer_map(*buffer, &map, GST_MAP_READ)) return false;
  const bool admitted = filter.Admit(map.data, map.size, now);
  // Read before the unmap, after which map.data is no longer valid. DTLS gives nullopt and so goes
  // on untagged and uncopied.
  std::optional<SrtcpClearPart> srtcp = admitted ? ReadSrtcp(map.data, map.size) : std::nullopt;
  gst_buffer_unmap(*buffer, &map);
  if (srtcp) {
    *buffer = gst_buffer_make_writable(*buffer);
    // Metadata can only be added to a writable buffer. Making it writable consumes the old
    // reference, so callers must go on with the pointer left in *buffer.
    GstCustomMeta* meta = gst_buffer_add_custom_meta(*buffer, kIndexMeta);
    gst_structure_set(gst_custom_meta_get_structure(meta), kIndexField, G_TYPE_UINT, srtcp->index,
                      nullptr);
  }
  return admitted;
}

// Carries two values through the single user pointer of gst_buffer_list_foreach; one time serves
// for the whole list.
struct ListFilter {
  IncomingDatagramFilter& filter;
  Clock::time_point now;
};

// One buffer of a writable list: replaced by its admitted copy, or removed.
gboolean FilterListed(GstBuffer** buffer, guint, gpointer data) {
  auto* list = static_cast<ListFilter*>(data);
  if (!AdmitBuffer(list->filter, buffer, list->now)) {
    // The callback owns the reference of an entry it removes; the null pointer then takes the
    // entry out of the list.
    gst_buffer_unref(*buffer);
    *buffer = nullptr;
  }
  return TRUE;
}

// What an ICE transport received, on its receiving thread, before webrtcbin queues it.
GstPadProbeReturn OnDatagram(GstPad*, GstPadProbeInfo* info, gpointer data) {
  IncomingDatagramFilter& filter = **static_cast<FilterPtr*>(data);
  const auto now = Clock::now();
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!AdmitBuffer(filter, &buffer, now)) return GST_PAD_PROBE_DROP;
    // The admitted buffer may be a new copy, so the probe info must point to it. A refused one was
    // never replaced: the info still holds the original, which GStreamer releases on DROP.
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
  }
  GstBufferList* list = gst_buffer_list_make_writable(GST_PAD_PROBE_INFO_BUFFER_LIST(info));
  GST_PAD_PROBE_INFO_DATA(info) = list;
  ListFilter context{filter, now};
  gst_buffer_list_foreach(list, &FilterListed, &context);
  // Of five buffers with two refused, three go on; a list left empty is dropped whole.
  return gst_buffer_list_length(list) > 0 ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

// Decrypted RTCP on its way into the RTP session: it passed authentication.
gboolean NoteAuthenticated(GstBuffer** buffer, guint, gpointer data) {
  AuthenticatedRemote& remote = **static_cast<RemotePtr*>(data);
  guint8 header[8];
  // Eight bytes cover the RTCP header and the sender's SSRC. A shorter buffer names no source and
  // is passed over.
  if (gst_buffer_extract(*buffer, 0, header, sizeof(header)) != sizeof(header)) return TRUE;
  // Network byte order: bytes 0, 0, 1, 2 give 258.
  const uint32_t ssrc =
      uint32_t{header[4]} << 24 | uint32_t{header[5]} << 16 | uint32_t{header[6]} << 8 | header[7];
  // Stays empty when the buffer carries no tag; the source is still reported.
  std::optional<uint32_t> index;
  if (GstCustomMeta* meta = gst_buffer_get_custom_meta(*buffer, kIndexMeta)) {
    guint value = 0;
    if (gst_structure_get_uint(gst_custom_meta_get_structure(meta), kIndexField, &value))
      index = value;
  }
  remote.OnAuthenticatedRtcp(ssrc, index, Clock::now());
  return TRUE;
}

GstPadProbeReturn OnAuthenticatedRtcp(GstPad*, GstPadProbeInfo* info, gpointer data) {
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    // The address of a local is enough: NoteAuthenticated only reads the buffer and never replaces
    // it.
    NoteAuthenticated(&buffer, 0, data);
  } else {
    gst_buffer_list_foreach(GST_PAD_PROBE_INFO_BUFFER_LIST(info), &NoteAuthenticated, data);
  }
  return GST_PAD_PROBE_OK;
}

// The DTLS transport's state, on whichever thread changed it.
void OnDtlsState(GObject* transport, GParamSpec*, gpointer data) {
  GstWebRTCDTLSTransportState state = GST_WEBRTC_DTLS_TRANSPORT_STATE_NEW;
  g_object_get(transport, "state", &state, nullptr);
  if (state == GST_WEBRTC_DTLS_TRANSPORT_STATE_CONNECTED)
    (*static_cast<RemotePtr*>(data))->OnHandshakeDone(Clock::now());
}

// GObject passes the closure as a second argument, which DeleteShared doesn't take.
void DeleteRemoteClosure(gpointer data, GClosure*) { DeleteShared<AuthenticatedRemote>(data); }

constexpr auto kBufferProbes =
    GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST);

void FilterIceTransports(GstElement* webrtcbin, const FilterPtr& filter) {
  GstIterator* it = gst_bin_iterate_recurse(GST_BIN(webrtcbin));
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
    auto* element = GST_ELEMENT(g_value_get_object(&item));
    GstElementFactory* factory = gst_element_get_factory(element);
    // Matched by factory, since the element's own name can differ from one transport to the next.
    if (factory && g_strcmp0(GST_OBJECT_NAME(factory), "nicesrc") == 0) {
      // Without it the checks below still hold, at a wake-up for every datagram.
      if (FilterIceSockets(element) == 0)
        RTC_LOG(LS_WARNING) << "No kernel filter on the ICE sockets: junk reaches the program";
      GstPadPtr pad(gst_element_get_static_pad(element, "src"));
      if (pad) {
        gst_pad_add_probe(pad.get(), kBufferProbes, &OnDatagram, new FilterPtr(filter),
                          &DeleteShared<IncomingDatagramFilter>);
      }
    }
    // Drops the reference to this element and keeps the value ready for the next.
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(it);
}

void NoteAuthenticatedRtcp(GstElement* webrtcbin, const RemotePtr& remote) {
  GstElementPtr rtpbin(gst_bin_get_by_name(GST_BIN(webrtcbin), "rtpbin"));
  if (!rtpbin) return;
  GstIterator* it = gst_element_iterate_sink_pads(rtpbin.get());
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
    auto* pad = GST_PAD(g_value_get_object(&item));
    if (g_str_has_prefix(GST_PAD_NAME(pad), "recv_rtcp_sink_")) {
      gst_pad_add_probe(pad, kBufferProbes, &OnAuthenticatedRtcp, new RemotePtr(remote),
                        &DeleteShared<AuthenticatedRemote>);
    }
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(it);
}

void NoteHandshake(GstWebRTCRTPTransceiver* transceiver, const RemotePtr& remote) {
  GstWebRTCRTPSender* sender = nullptr;
  g_object_get(transceiver, "sender", &sender, nullptr);
  if (!sender) return;
  GstWebRTCDTLSTransport* transport = nullptr;
  g_object_get(sender, "transport", &transport, nullptr);
  gst_object_unref(sender);
  if (!transport) return;
  g_signal_connect_data(transport, "notify::state", G_CALLBACK(&OnDtlsState), new RemotePtr(remote),
                        &DeleteRemoteClosure, GConnectFlags(0));
  // It may have completed before the handler was there.
  RemotePtr alive = remote;
  // Connecting first and checking afterwards means a handshake that ends in between may be
  // reported twice, but not missed.
  OnDtlsState(G_OBJECT(transport), nullptr, &alive);
  gst_object_unref(transport);
}

}  // namespace

void GuardIncomingPackets(GstElement* webrtcbin, GstWebRTCRTPTransceiver* transceiver,
                          std::shared_ptr<AuthenticatedRemote> remote) {
  // Must come before the probes: a datagram can arrive as soon as one is added, and tagging needs
  // the registered name.
  RegisterIndexMeta();
  FilterIceTransports(webrtcbin, std::make_shared<IncomingDatagramFilter>(remote));
  NoteAuthenticatedRtcp(webrtcbin, remote);
  if (transceiver) NoteHandshake(transceiver, remote);
}

}  // namespace webrtc

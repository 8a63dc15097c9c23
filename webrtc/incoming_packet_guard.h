#pragma once

// The receiving side of a connection, guarded: on every ICE transport a filter in the kernel
// (media_port_socket_filter.h) and one in front of webrtcbin's receive queue
// (incoming_datagram_filter.h), and the note of what the remote side proves (the DTLS
// handshake's end, every SRTCP packet that passed authentication) for the filter and the
// liveness check.

#include <gst/gst.h>

#include <memory>

#include "webrtc/authenticated_remote.h"

typedef struct _GstWebRTCRTPTransceiver GstWebRTCRTPTransceiver;

namespace webrtc {

// Signalling thread, once ICE has connected (webrtcbin has made its transports and the RTP
// session's RTCP inputs), before the RTCP intake is limited. The probes and handlers added
// share remote and live as long as the pads and the transport.
void GuardIncomingPackets(GstElement* webrtcbin, GstWebRTCRTPTransceiver* transceiver,
                          std::shared_ptr<AuthenticatedRemote> remote);

}  // namespace webrtc

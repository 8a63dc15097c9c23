#pragma once

// A filter in the kernel on the sockets the ICE transport receives on: only datagrams whose
// first bytes can be STUN, DTLS or SRTCP (RFC 7983, RFC 5761) reach the program, so that a flood
// of anything else costs no wake-up, no copy and no buffer. What passes is judged after
// delivery (IncomingDatagramFilter), with what the remote side has proven.

#include <gst/gst.h>

namespace webrtc {

// Attaches the filter to a UDP socket. False when the kernel refused it; the socket then
// receives as before. Any thread.
bool AttachMediaPortFilter(int fd);

// Attaches it to every socket of the ICE stream component that nicesrc reads from; how many got
// it. Any thread, once the transport is up.
int FilterIceSockets(GstElement* nicesrc);

}  // namespace webrtc

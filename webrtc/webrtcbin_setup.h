#pragma once

// Pieces of webrtcbin set-up and SDP reading shared by every end that runs a webrtcbin.

#include <gst/gst.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace webrtc {

// The media ids of an SDP by m-line index ("a=mid:" lines); m-lines without one are absent.
// Any thread.
std::map<int, std::string> MediaIds(const std::string& sdp);

// How many m-lines an SDP has. Any thread.
size_t MediaLineCount(const std::string& sdp);

// The offer with "a=msid:<stream_id> <track_id>" in every video section that has none, as a
// WebRTC sender writes its track's stream. Line ends follow the SDP's own. Any thread.
std::string WithMediaStreamId(const std::string& sdp, const std::string& stream_id,
                              const std::string& track_id);

// The pipeline works its latency out once, when it starts playing, before webrtcbin has a send
// path, and its latency event reaches an RTP session only through a finished DTLS transport;
// the session would send its packets without a configured latency. From here on every RTP
// session gets the pipeline's latency as soon as its send side exists, and whenever an
// element's latency changes (an encoder once it knows its input) the pipeline works it out again
// and hands it to every sink. Both on GStreamer threads of their own, never the caller's.
// Before the pipeline runs; the caller keeps its reference to `pipeline`.
void KeepLatencyConfigured(GstElement* pipeline);

// Bundles everything on one transport and keeps ICE to host candidates over UDP on the given
// local IPv4 addresses (unparsable ones are skipped). Call before the pipeline runs; the
// caller keeps its reference to `webrtcbin`.
void ConfigureHostIce(GstElement* webrtcbin, const std::vector<std::string>& local_addresses);

}  // namespace webrtc

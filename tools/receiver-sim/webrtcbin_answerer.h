#pragma once

// The simulated receiver's media half: a webrtcbin that answers the sender's offer, decodes
// the video it receives (H.264, VP8 or VP9) and counts the decoded frames with their size. Like
// a WebRTC receiver it asks for resends of lost packets (NACK) and for a key frame when a frame
// cannot be completed.

#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/receiver-sim/media_answerer.h"
#include "webrtc/media_warmup.h"

class WebrtcbinAnswerer : public MediaAnswerer {
 public:
  // local_addresses: the IPv4 addresses ICE may use; empty for every interface.
  explicit WebrtcbinAnswerer(std::vector<std::string> local_addresses = {});
  ~WebrtcbinAnswerer() override;
  WebrtcbinAnswerer(const WebrtcbinAnswerer&) = delete;
  WebrtcbinAnswerer& operator=(const WebrtcbinAnswerer&) = delete;

  void SetListener(Listener* listener) override;
  void OnOffer(const std::string& sdp) override;
  void OnRemoteCandidate(const std::string& sdp_mid, int sdp_mline_index,
                         const std::string& candidate) override;
  void OnSessionEnded() override;

  // Before the first offer: a hostile receiver's storm of key-frame requests (PLI) and NACKs,
  // each so many a second while video comes (0: none), each NACK with so many entries.
  void SetStorm(int pli_per_second, int nack_per_second, int nack_entries = 1);
  // Any thread: pauses or resumes the storm.
  void SetStormRunning(bool running) { storm_running_ = running; }

  // Any thread. What has been decoded in the current session.
  int frames_decoded() const;
  // Key frames received.
  int key_frames() const;
  // Decoded frames whose picture differs from the one before.
  int pictures_changed() const;
  // Packets of the session that came as resends (the sender's retransmission stream).
  int packets_resent() const;
  // Any thread. The current session's video codec as the answer named it ("H264", "VP8",
  // "VP9"); empty before the video arrives.
  std::string codec() const;
  int last_width() const;
  int last_height() const;
  // Any thread. The current session's key-frame requests, packets given up as lost, and
  // packets recovered by a resend.
  int key_frame_requests() const;
  int packets_lost() const;
  int packets_recovered() const;
  // Any thread. The SSRC this receiver's RTCP reports come from; 0 before the session runs.
  uint32_t rtcp_ssrc() const;
  // The last decoded frame as a PNG file. False when there is none or writing failed.
  bool SaveLastFramePng(const std::string& path);
  // The last decoded frame's Y, U and V at a point (for colour checks). False without one.
  bool SampleLastFrame(int x, int y, int* luma, int* u, int* v);

  // Shared with webrtcbin's threads.
  struct Shared;

 private:
  void Stop();
  // The storm thread's body, for one session.
  void RunStorm(std::shared_ptr<Shared> shared);

  std::vector<std::string> local_addresses_;
  std::shared_ptr<Shared> shared_;
  GstElement* pipeline_ = nullptr;  // owned; brought to NULL before release
  // A receiver is up long before a share comes: its certificate is made at start, not on the
  // first offer.
  std::unique_ptr<webrtc::MediaWarmup> warmup_;
  int pli_per_second_ = 0;
  int nack_per_second_ = 0;
  int nack_entries_ = 1;
  std::atomic<bool> storm_running_{true};
  std::thread storm_;
};

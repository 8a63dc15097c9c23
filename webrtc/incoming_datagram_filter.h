#pragma once

// Decides, before webrtcbin queues it, whether a datagram on the media port may be the
// receiver's. The port is reachable by anyone who writes the receiver's address and port on a
// datagram; what cannot be the receiver's is dropped here, by a look at a few bytes, instead of
// costing webrtcbin's receive queue a slot, the SRTP decoder a key (about 30 KB and a key
// derivation for every new SSRC it is shown) and the log a warning each.
//
// By the first byte (RFC 7983): a DTLS record of the handshake passes (with its alerts); STUN
// never reaches here (libnice answers it) and the other ranges belong to nobody. Of RTP and RTCP
// (RFC 5761) only SRTCP can be the receiver's, since nothing is received on this connection, and
// only SRTCP that could authenticate:
//  - from a source that has authenticated before, an SRTCP index just ahead of its highest
//    authenticated one or within the decoder's replay window;
//  - from a new source, an index a new source can have (they count from zero), and only a few
//    new sources a second and a bounded number in all.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "webrtc/authenticated_remote.h"
#include "webrtc/window_rate_limit.h"

namespace webrtc {

// The clear part of an SRTCP packet: the first packet's sender SSRC and the SRTCP index.
struct SrtcpClearPart {
  uint32_t ssrc = 0;
  uint32_t index = 0;
};

// An SRTCP packet as webrtcbin's only DTLS-SRTP profile (AES-CM, HMAC-SHA1 with an 80-bit tag)
// lays it out; nullopt for anything else, RTP included. Any thread.
std::optional<SrtcpClearPart> ReadSrtcp(const uint8_t* data, size_t size);

class IncomingDatagramFilter {
 public:
  using Clock = std::chrono::steady_clock;
  // A source sends one SRTCP packet for each index: a genuine new one starts at zero and has
  // sent fewer than this before its first packet comes through.
  static constexpr uint32_t kNewSourceIndexLimit = 1u << 16;
  // How far ahead of the highest authenticated index a known source's next packet may be: the
  // packets it sent meanwhile that were lost.
  static constexpr uint32_t kIndexAheadLimit = 1u << 13;
  // The SRTP decoder's own replay window for SRTCP (libsrtp's fixed 128).
  static constexpr uint32_t kReplayWindow = 128;
  // Packets from sources that have not authenticated yet.
  static constexpr int kNewSourcePacketsPerSecond = 10;
  static constexpr size_t kMaxNewSources = 32;

  explicit IncomingDatagramFilter(std::shared_ptr<const AuthenticatedRemote> remote);

  // Whether the datagram may go on to webrtcbin. Any thread.
  bool Admit(const uint8_t* data, size_t size, Clock::time_point now);

 private:
  bool AdmitSrtcp(const SrtcpClearPart& packet, Clock::time_point now);

  const std::shared_ptr<const AuthenticatedRemote> remote_;
  WindowRateLimit new_source_packets_{kNewSourcePacketsPerSecond};
  std::mutex mutex_;
  std::vector<uint32_t> new_sources_;  // guarded by mutex_; admitted before authenticating
};

}  // namespace webrtc

#pragma once

// What the remote side has proven with packets that only it can make: the DTLS handshake
// (its certificate matched the answer's fingerprint) and SRTCP that passed authentication.
// Anyone on the link can send datagrams from the receiver's address and port; only these count
// as a sign of the receiver, for the liveness check and for the filter in front of webrtcbin.
// Any thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace webrtc {

class AuthenticatedRemote {
 public:
  using Clock = std::chrono::steady_clock;
  // The SSRCs remembered; a receiver sends its RTCP from one or two.
  static constexpr size_t kMaxSources = 8;

  // An SSRC the remote side has sent authenticated RTCP from.
  struct Source {
    uint32_t ssrc = 0;
    // The highest SRTCP index authenticated from it, once one was learnt.
    std::optional<uint32_t> highest_index;
  };

  // The DTLS handshake with the remote side completed.
  void OnHandshakeDone(Clock::time_point now);
  // An SRTCP packet from ssrc passed authentication; index is its SRTCP index when known.
  void OnAuthenticatedRtcp(uint32_t ssrc, std::optional<uint32_t> index, Clock::time_point now);

  // The source ssrc; nullopt when it has never sent authenticated RTCP.
  std::optional<Source> Lookup(uint32_t ssrc) const;
  // When the remote side last proved itself; nullopt when it never did.
  std::optional<Clock::time_point> last_proof() const;

 private:
  // mutex_ held.
  void Prove(Clock::time_point now);

  mutable std::mutex mutex_;
  std::vector<Source> sources_;  // the oldest is replaced when full
  std::optional<Clock::time_point> last_proof_;
};

// How far SRTCP index to is ahead of from, counting modulo the index's 31 bits (RFC 3711).
constexpr uint32_t SrtcpIndexAhead(uint32_t from, uint32_t to) { return (to - from) & 0x7fffffffu; }

}  // namespace webrtc

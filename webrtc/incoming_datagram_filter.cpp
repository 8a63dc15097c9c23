#include "webrtc/incoming_datagram_filter.h"

#include <algorithm>

namespace webrtc {
namespace {

constexpr size_t kRtcpHeaderSize = 8;
// The E flag with the 31-bit SRTCP index, then the 80-bit authentication tag.
constexpr size_t kSrtcpTrailerSize = 4 + 10;

// A DTLS 1.0 or 1.2 record (RFC 6347) that fits in the datagram, of the handshake: a change of
// cipher spec, an alert or a handshake message. No data channel is ever set up, so no DTLS
// application data (23) comes.
bool IsDtlsRecord(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 13;
  if (size < kHeader || data[0] < 20 || data[0] > 22) return false;
  if (data[1] != 0xfe || (data[2] != 0xfd && data[2] != 0xff)) return false;
  return kHeader + (size_t{data[11]} << 8 | data[12]) <= size;
}

uint32_t ReadU32(const uint8_t* data) {
  return uint32_t{data[0]} << 24 | uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3];
}

}  // namespace

std::optional<SrtcpClearPart> ReadSrtcp(const uint8_t* data, size_t size) {
  if (size < kRtcpHeaderSize + kSrtcpTrailerSize) return std::nullopt;
  if ((data[0] >> 6) != 2) return std::nullopt;
  // RTCP packet types 192-223; the rest is RTP with its payload type in the same byte.
  if (data[1] < 192 || data[1] > 223) return std::nullopt;
  const size_t first_packet = (size_t{data[2]} << 8 | data[3]) * 4 + 4;
  if (first_packet + kSrtcpTrailerSize > size) return std::nullopt;
  return SrtcpClearPart{ReadU32(data + 4), ReadU32(data + size - kSrtcpTrailerSize) & 0x7fffffffu};
}

IncomingDatagramFilter::IncomingDatagramFilter(std::shared_ptr<const AuthenticatedRemote> remote)
    : remote_(std::move(remote)) {}

bool IncomingDatagramFilter::Admit(const uint8_t* data, size_t size, Clock::time_point now) {
  if (size == 0) return false;
  if (data[0] >= 20 && data[0] <= 63) return IsDtlsRecord(data, size);
  std::optional<SrtcpClearPart> srtcp = ReadSrtcp(data, size);
  return srtcp && AdmitSrtcp(*srtcp, now);
}

bool IncomingDatagramFilter::AdmitSrtcp(const SrtcpClearPart& packet, Clock::time_point now) {
  if (std::optional<AuthenticatedRemote::Source> source = remote_->Lookup(packet.ssrc)) {
    if (!source->highest_index) return true;
    const uint32_t ahead = SrtcpIndexAhead(*source->highest_index, packet.index);
    const uint32_t behind = SrtcpIndexAhead(packet.index, *source->highest_index);
    return (ahead > 0 && ahead <= kIndexAheadLimit) || (behind > 0 && behind < kReplayWindow);
  }
  if (packet.index >= kNewSourceIndexLimit) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  const bool tried =
      std::find(new_sources_.begin(), new_sources_.end(), packet.ssrc) != new_sources_.end();
  if (!tried && new_sources_.size() >= kMaxNewSources) return false;
  if (!new_source_packets_.TryTake(now)) return false;
  if (!tried) new_sources_.push_back(packet.ssrc);
  return true;
}

}  // namespace webrtc

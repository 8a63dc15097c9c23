#pragma once

// The video formats the sender offers, in offer order, and the one an answer picks.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace webrtc {

struct SdpVideoFormat {
  std::string name;
  std::map<std::string, std::string> parameters;
};

// The five H.264 formats at level 3.1, in this order: Baseline (packetization-mode 1, 0),
// Constrained Baseline (1), High (1), Constrained Baseline (0).
std::vector<SdpVideoFormat> SupportedH264Codecs();
// What the built-in encoders offer: the H.264 formats first, then VP8, then VP9.
std::vector<SdpVideoFormat> SupportedEncoderFormats();
// The payload type of the first offered format; the others follow it in offer order.
inline constexpr int kFirstVideoPayloadType = 96;

// webrtcbin caps of one format: PLI and FIR feedback (key-frame requests reach the encoder),
// generic NACK only with retransmission (webrtcbin gives a retransmission stream to the first
// format of a transceiver only), no transport-wide congestion feedback.
std::string CodecCaps(const SdpVideoFormat& format, int payload_type, bool retransmission);
// webrtcbin codec-preference caps for the formats, payload types from first_payload_type up;
// the first format is the one with retransmission.
std::string CodecPreferenceCaps(const std::vector<SdpVideoFormat>& formats, int first_payload_type);

// The format an answer chose for sending: the first payload type of its video m-line that the
// sender can produce (H264 with packetization-mode 1, VP8 or VP9), with its fmtp parameters. None
// when the answer leaves no such format, or when the sender cannot send the chosen one as
// answered: a payload type not offered, answered with another codec or packetization mode than
// offered, or given two different codecs by two rtpmap lines. offered: the formats in offer
// order, payload types from first_payload_type up.
struct NegotiatedVideoCodec {
  int payload_type = -1;
  std::string name;  // "H264", "VP8" or "VP9"
  std::map<std::string, std::string> parameters;
};
std::optional<NegotiatedVideoCodec> NegotiatedSendCodec(const std::string& answer_sdp,
                                                        const std::vector<SdpVideoFormat>& offered,
                                                        int first_payload_type);

}  // namespace webrtc

/*
 * Builds the outgoing session messages and judges received ones. Each device message starts from
 * Addressed, gains its own members, and goes through Finish, which pairs the text with its id so
 * the sender can match a later acknowledgement. On the receiving side, NeedsAck, CheckSessionId
 * and IsFromSessionDevice are separate tests that keep no state; the caller combines them.
 */
#include "app/engine/signalling_messages.h"

#include "app/engine/ipv4_text.h"
#include "app/engine/signalling_message.h"

namespace signalling {
namespace {

// "无效或者过期的session ID" in code page 936.
constexpr char kInvalidSessionText[] =
    "\xce\xde\xd0\xa7\xbb\xf2\xd5\xdf\xb9\xfd\xc6\xda\xb5\xc4session ID";

// "from" as a number: the local port read as a signed 16-bit value.
int64_t PortNumber(const STRU_Peer& device) { return static_cast<int16_t>(device.local_port); }

// Sets the members common to all messages sent to a device. "from" is left to each builder because
// it is the local address in some messages and the port number in others.
SignallingMessage Addressed(const char* cmd, const STRU_Peer& device, const std::string& sid,
                            const std::string& msgid) {
  SignallingMessage message;
  message.Set("CMD", cmd).Set("to", device.ip).Set("SID", sid).Set("MSGID", msgid);
  return message;
}

// msgid must be the one already set in the message, or an acknowledgement would not match the
// stored id.
OutgoingMessage Finish(const SignallingMessage& message, const std::string& msgid) {
  return {msgid, message.Write()};
}

}  // namespace

OutgoingMessage BuildScreenSharedRQ(const STRU_Peer& device, const std::string& sid,
                                    const std::string& msgid) {
  return Finish(Addressed(kScreenSharedRQ, device, sid, msgid).Set("from", device.local_ip), msgid);
}

OutgoingMessage BuildDescription(const STRU_Peer& device, const std::string& sid,
                                 const std::string& msgid, const std::string& sdp_type,
                                 const std::string& sdp) {
  SignallingMessage message = Addressed(sdp_type.c_str(), device, sid, msgid);
  // Here "from" is the port, not the address. Being read as signed 16-bit, port 50000 goes out as
  // -15536, while ports up to 32767 are unchanged.
  message.Set("type", sdp_type).Set("sdp", sdp).Set("from", PortNumber(device));
  return Finish(message, msgid);
}

OutgoingMessage BuildIceCandidate(const STRU_Peer& device, const std::string& sid,
                                  const std::string& msgid, const std::string& sdp_mid,
                                  int sdp_mline_index, const std::string& candidate) {
  SignallingMessage message = Addressed(kIceCandidate, device, sid, msgid);
  // The index goes out as a JSON number, the mid and candidate as text. Call order doesn't affect
  // the output, since members are sorted by key.
  message.Set("sdpMid", sdp_mid)
      .Set("sdpMLineIndex", int64_t{sdp_mline_index})
      .Set("candidate", candidate)
      .Set("from", device.local_ip);
  return Finish(message, msgid);
}

OutgoingMessage BuildScreenSharedEndRQ(const STRU_Peer& device, const std::string& sid,
                                       const std::string& msgid) {
  return Finish(Addressed(kScreenSharedEndRQ, device, sid, msgid).Set("from", device.local_ip),
                msgid);
}

OutgoingMessage BuildScreenSharedEndRS(const STRU_Peer& device, const std::string& sid,
                                       const std::string& msgid) {
  return Finish(Addressed(kScreenSharedEndRS, device, sid, msgid).Set("from", device.local_ip),
                msgid);
}

// The SID sent is the current session's, not the refused one from the received message; it is
// empty when no session is open.
OutgoingMessage BuildInvalideSession(const STRU_Peer& device, const std::string& current_sid,
                                     const std::string& msgid) {
  SignallingMessage message = Addressed(kInvalideSession, device, current_sid, msgid);
  // The text's bytes are either plain ASCII or above 0x7F, so quoting passes them through
  // unchanged in their code page.
  message.Set("from", PortNumber(device)).Set("ec", int64_t{1}).Set("em", kInvalidSessionText);
  return Finish(message, msgid);
}

// Doesn't use Addressed: an acknowledgement has no "to" or "from" and needs no device record. Its
// MSGID is the received one, by which the other side finds the message it sent.
OutgoingMessage BuildAck(const std::string& received_msgid, const std::string& current_sid) {
  SignallingMessage message;
  message.Set("CMD", kAck).Set("MSGID", received_msgid).Set("SID", current_sid);
  return Finish(message, received_msgid);
}

bool NeedsAck(const std::string& cmd, const std::string& msgid) {
  // Acknowledging an "ACK" would make two peers answer each other without end, and an empty id
  // would leave the sender nothing to match.
  return !msgid.empty() && cmd != kAck;
}

// With current SID "A", a message with "A" passes, and one with "B" or no SID is refused. With no
// session, an empty SID is ignored, but "B" is still refused, so the device learns that its
// session is gone.
SessionCheck CheckSessionId(const std::string& message_sid, const std::string& current_sid) {
  if (message_sid == current_sid)
    return current_sid.empty() ? SessionCheck::kIgnore : SessionCheck::kPass;
  return SessionCheck::kRefuse;
}

bool IsFromSessionDevice(const STRU_Peer& device, const sockaddr_in& from,
                         const sockaddr_in& local) {
  // The family is checked first because sin_addr has meaning only for AF_INET.
  if (device.guid.empty() || from.sin_family != AF_INET) return false;
  std::optional<uint32_t> address = TextToIpv4(device.ip);
  // Compared directly with s_addr, so the parsed value must be in network byte order too. The
  // sender's port is not compared.
  if (!address || *address != from.sin_addr.s_addr) return false;
  // With no local address recorded yet, a matching sender is enough, whichever interface the
  // datagram arrived on.
  if (device.local_ip.empty()) return true;
  std::optional<uint32_t> interface = TextToIpv4(device.local_ip);
  // A local address that doesn't parse gives false, unlike an empty one, which accepts any
  // interface.
  return interface && *interface == local.sin_addr.s_addr;
}

}  // namespace signalling

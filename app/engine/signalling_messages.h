#pragma once

#include <netinet/in.h>

#include <string>

#include "app/engine/stru_peer.h"

// Commands and the messages this program writes. Every builder takes the device's record as the
// table holds it at the moment of writing; the caller routes the text by the device's guid.
namespace signalling {

inline constexpr char kFindDevice[] = "FindDevice";
inline constexpr char kReportDevice[] = "ReportDevice";
inline constexpr char kReportDeviceActive[] = "ReportDeviceActive";
inline constexpr char kScreenSharedRQ[] = "ScreenSharedRQ";
inline constexpr char kScreenSharedRS[] = "ScreenSharedRS";
inline constexpr char kOffer[] = "offer";
inline constexpr char kAnswer[] = "answer";
inline constexpr char kIceCandidate[] = "ICECandidate";
inline constexpr char kAck[] = "ACK";
inline constexpr char kScreenSharedEndRQ[] = "ScreenSharedEndRQ";
inline constexpr char kScreenSharedEndRS[] = "ScreenSharedEndRS";
inline constexpr char kInvalideSession[] = "InvalideSession";
inline constexpr char kScreenSharedTimeOut[] = "ScreenSharedTimeOut";

// The discovery query, byte for byte (22 bytes, no terminator).
inline constexpr char kFindDeviceQuery[] = "{ \"CMD\":\"FindDevice\" }";

// One built message: its "MSGID" and its datagram text.
struct OutgoingMessage {
  std::string msgid;
  std::string text;
};

OutgoingMessage BuildScreenSharedRQ(const STRU_Peer& device, const std::string& sid,
                                    const std::string& msgid);
// sdp_type is the description's type name ("offer"); it is also the CMD.
OutgoingMessage BuildDescription(const STRU_Peer& device, const std::string& sid,
                                 const std::string& msgid, const std::string& sdp_type,
                                 const std::string& sdp);
OutgoingMessage BuildIceCandidate(const STRU_Peer& device, const std::string& sid,
                                  const std::string& msgid, const std::string& sdp_mid,
                                  int sdp_mline_index, const std::string& candidate);
OutgoingMessage BuildScreenSharedEndRQ(const STRU_Peer& device, const std::string& sid,
                                       const std::string& msgid);
OutgoingMessage BuildScreenSharedEndRS(const STRU_Peer& device, const std::string& sid,
                                       const std::string& msgid);
// "em" goes out as code page 936 bytes, as receivers expect it.
OutgoingMessage BuildInvalideSession(const STRU_Peer& device, const std::string& current_sid,
                                     const std::string& msgid);
// Acknowledges received_msgid; carries the current SID (may be empty).
OutgoingMessage BuildAck(const std::string& received_msgid, const std::string& current_sid);

// Whether a received message with a non-empty msgid and this CMD is acknowledged.
bool NeedsAck(const std::string& cmd, const std::string& msgid);

enum class SessionCheck {
  kPass,    // the message belongs to the current session
  kRefuse,  // another SID: answer "InvalideSession" and ignore the message
  kIgnore,  // no session and no SID: ignore silently
};
SessionCheck CheckSessionId(const std::string& message_sid, const std::string& current_sid);

// Session messages count only when they come from the address of the session's device and
// arrive on the interface the session uses (any, for a manual device not heard from yet); a
// stranger on the LAN, or on another network that has the same address, must not steer,
// refresh or end someone else's session. False when the device is unknown (empty guid) or its
// address is not a valid IPv4 text.
bool IsFromSessionDevice(const STRU_Peer& device, const sockaddr_in& from,
                         const sockaddr_in& local);

}  // namespace signalling

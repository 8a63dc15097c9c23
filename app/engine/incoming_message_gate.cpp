/*
 * Turns one received session message into a set of flags that the caller acts on. The sender is
 * checked first, then the need for an acknowledgement, then the session id and last the repeat, so
 * a failed check leaves the later flags false.
 */
#include "app/engine/incoming_message_gate.h"

#include "app/engine/signalling_messages.h"

IncomingMessageGate::Decision IncomingMessageGate::Decide(
    const STRU_Peer& device, const std::string& current_sid, const sockaddr_in& from,
    const sockaddr_in& local, const std::string& cmd, const std::string& sid,
    const std::string& msgid) {
  Decision decision;
  if (!signalling::IsFromSessionDevice(device, from, local)) return decision;
  decision.accepted = true;
  decision.acknowledge = signalling::NeedsAck(cmd, msgid);
  switch (signalling::CheckSessionId(sid, current_sid)) {
    // The || skips Record for an "ACK", so its MSGID never enters the seen set.
    case signalling::SessionCheck::kPass:
      // Only handled messages are remembered, so a refused one is refused again if resent.
      decision.handle = cmd == signalling::kAck || seen_.Record(msgid);
      break;
    case signalling::SessionCheck::kRefuse:
      decision.refuse_session = true;
      break;
    // The acknowledge flag set above still stands for an ignored message.
    case signalling::SessionCheck::kIgnore:
      break;
  }
  return decision;
}

void IncomingMessageGate::ResetSession() { seen_.Clear(); }

#pragma once

#include <netinet/in.h>

#include <string>

#include "app/engine/seen_message_ids.h"
#include "app/engine/stru_peer.h"

// The first steps every received session message goes through, in order, before the session
// controller dispatches it by CMD: whose it is, its acknowledgement, the session check and the
// repeat check.
class IncomingMessageGate {
 public:
  struct Decision {
    bool accepted = false;        // from the session's device: counts as a sign of life
    bool acknowledge = false;     // send "ACK" {MSGID, current SID} to the current device now
    bool refuse_session = false;  // queue "InvalideSession" for the current device
    bool handle = false;          // dispatch by CMD
  };

  // Worker thread. device is the current device's record (empty guid: no session device),
  // current_sid the session's SID, from and local the datagram's sender and receiving socket.
  // A message from any other address, or on another interface, is dropped whole: no
  // acknowledgement, no refusal, no effect. A repeated MSGID is acknowledged again (our
  // earlier "ACK" may have been lost) but handled only once.
  Decision Decide(const STRU_Peer& device, const std::string& current_sid, const sockaddr_in& from,
                  const sockaddr_in& local, const std::string& cmd, const std::string& sid,
                  const std::string& msgid);

  // Any thread. Forgets the session's MSGIDs; called when a session starts or ends.
  void ResetSession();

 private:
  SeenMessageIds seen_;
};

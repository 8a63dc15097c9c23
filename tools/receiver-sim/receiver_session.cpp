/*
 * Turns datagrams, clock ticks and media results into lists of datagrams to send, without touching
 * a socket. An accepted ScreenSharedRQ moves the state to sharing and fixes the SID and address
 * that later messages use. Offers and remote candidates then go to the answerer, whose results
 * come back through OnAnswerCreated and OnLocalCandidate. An end message from the sender, or an
 * accepted request with another SID, closes the running session.
 */
#include "tools/receiver-sim/receiver_session.h"

#include <arpa/inet.h>

#include <utility>

#include "tools/receiver-sim/sim_json.h"

namespace {

constexpr char kGroup[] = "239.255.0.1";

sockaddr_in GroupAddress(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = inet_addr(kGroup);
  return address;
}

}  // namespace

ReceiverSession::ReceiverSession(SimOptions options, MediaAnswerer* answerer)
    : options_(std::move(options)), answerer_(answerer), acks_to_drop_(options_.drop_acks) {}

std::string ReceiverSession::NewMsgId() {
  // 100 ns ticks of the wall clock, like the sender's, kept strictly increasing.
  auto ticks = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count() /
                                     100);
  // If the clock stands still or steps back, the counter moves on by itself: with 500 used last
  // and 480 on the clock, the next id is 501.
  last_msgid_ = ticks > last_msgid_ ? ticks : last_msgid_ + 1;
  return std::to_string(last_msgid_);
}

// Only the outgoing text is spoiled, "abc" becoming "abc-wrong"; sid_ keeps the true value, so
// incoming messages still match the session.
std::string ReceiverSession::OutgoingSid(const std::string& sid) const {
  return options_.wrong_sid ? sid + "-wrong" : sid;
}

Json::Value ReceiverSession::Report(const char* cmd) const {
  Json::Value report(Json::objectValue);
  report["CMD"] = cmd;
  report["GUID"] = options_.guid;
  report["DeviceName"] = options_.name;
  report["Device"] = options_.model;
  report["RecvResolutionW"] = options_.width;
  report["RecvResolutionH"] = options_.height;
  return report;
}

// Stamps its own copy of the message with a fresh MSGID and the session's SID. Both sid_ and
// sender_ must be set by then, so call it only while a session is running.
void ReceiverSession::SendToSender(Json::Value message, std::vector<OutgoingDatagram>* out) {
  message["MSGID"] = NewMsgId();
  message["SID"] = OutgoingSid(sid_);
  out->push_back({sender_, WriteMessage(message), false});
}

std::vector<OutgoingDatagram> ReceiverSession::OnDatagram(const sockaddr_in& from,
                                                          const std::string& text, TimePoint now) {
  std::vector<OutgoingDatagram> out;
  Json::Value message;
  if (!ParseMessage(text, &message)) return out;
  const std::string cmd = ReadText(message, "CMD");
  // Presence reports are passed over before the acknowledgement step, so they get no reply even
  // when they carry a MSGID.
  if (cmd.empty() || cmd == "ReportDevice" || cmd == "ReportDeviceActive") return out;
  // Handled ahead of the silent check, so a silent receiver can still be discovered. The latest
  // finder's address is kept for unicast reports.
  if (cmd == "FindDevice") {
    have_finder_ = true;
    finder_ = from;
    out.push_back({from, WriteMessage(Report("ReportDevice")), false});
    return out;
  }
  if (options_.silent) return out;

  const std::string msgid = ReadText(message, "MSGID");
  const std::string sid = ReadText(message, "SID");
  // An ACK is never acknowledged, or two peers could answer each other without end. This step
  // precedes the SID check below, so a stale message is acknowledged too, although it has no other
  // effect.
  if (!msgid.empty() && cmd != "ACK") {
    Json::Value ack(Json::objectValue);
    ack["CMD"] = "ACK";
    ack["MSGID"] = msgid;
    // The sender checks an acknowledgement's SID like any message's: echo the one it sent.
    ack["SID"] = OutgoingSid(sid);
    bool drop = acks_to_drop_ > 0;
    // With drop_acks at 2, the first two acknowledgements are marked as dropped and the third is
    // sent. The count runs over the receiver's whole life, not per session.
    if (drop) --acks_to_drop_;
    out.push_back({from, WriteMessage(ack), drop});
  }
  if (cmd == "ScreenSharedRQ") {
    HandleShareRequest(from, sid, now, &out);
    return out;
  }
  // Everything else belongs to the running session; other SIDs are stale and ignored.
  if (state_ != State::kSharing || sid.empty() || sid != sid_) return out;
  HandleSessionMessage(cmd, message, &out);
  return out;
}

void ReceiverSession::HandleShareRequest(const sockaddr_in& from, const std::string& sid,
                                         TimePoint now, std::vector<OutgoingDatagram>* out) {
  if (state_ == State::kSharing && sid == sid_) {
    // The sender resends a request whose acknowledgement it missed; the same reply (same
    // MSGID) lets it drop the repeat.
    out->push_back({from, last_reply_, false});
    return;
  }
  Json::Value reply(Json::objectValue);
  reply["CMD"] = "ScreenSharedRS";
  reply["GUID"] = options_.guid;
  reply["DeviceName"] = options_.name;
  if (options_.accept) {
    // Must come before the new values are stored, because EndSession clears sid_ and last_reply_.
    // It also lets the answerer release the old session's media.
    if (state_ == State::kSharing) EndSession();
    state_ = State::kSharing;
    sid_ = sid;
    sender_ = from;
    accepted_at_ = now;
    end_sent_ = false;
    reply["reply"] = "accept";
    reply["busyReason"] = "";
    SendToSender(reply, out);
    // Saved after SendToSender has added the MSGID and SID, so that a repeat is identical to the
    // first reply.
    last_reply_ = out->back().text;
    return;
  }
  // A refusal leaves any running session untouched. The SID therefore comes from the request and
  // not from sid_, which is why SendToSender is not used here.
  reply["reply"] = "busy";
  reply["busyReason"] = options_.busy_reason;
  reply["MSGID"] = NewMsgId();
  reply["SID"] = OutgoingSid(sid);
  out->push_back({from, WriteMessage(reply), false});
}

void ReceiverSession::HandleSessionMessage(const std::string& cmd, const Json::Value& message,
                                           std::vector<OutgoingDatagram>* out) {
  if (cmd == "offer") {
    // With no_answer the offer goes no further, though its acknowledgement is already queued by
    // OnDatagram.
    if (answerer_ && !options_.no_answer) answerer_->OnOffer(ReadText(message, "sdp"));
  } else if (cmd == "ICECandidate") {
    if (answerer_) {
      answerer_->OnRemoteCandidate(ReadText(message, "sdpMid"), ReadInt(message, "sdpMLineIndex"),
                                   ReadText(message, "candidate"));
    }
  } else if (cmd == "ScreenSharedEndRQ") {
    Json::Value reply(Json::objectValue);
    reply["CMD"] = "ScreenSharedEndRS";
    // The reply has to be built before EndSession, which clears the SID it carries.
    SendToSender(reply, out);
    EndSession();
  } else if (cmd == "ScreenSharedEndRS" || cmd == "InvalideSession") {
    EndSession();
  }
}

// Returns to idle and tells the answerer only if a session was running. With sid_ empty, later
// messages of the old session fail the check in OnDatagram.
void ReceiverSession::EndSession() {
  if (state_ == State::kSharing && answerer_) answerer_->OnSessionEnded();
  state_ = State::kIdle;
  sid_.clear();
  last_reply_.clear();
  end_sent_ = false;
}

std::vector<OutgoingDatagram> ReceiverSession::OnTick(TimePoint now) {
  std::vector<OutgoingDatagram> out;
  // The reported_ flag makes the first tick report at once instead of after a full interval. Later
  // intervals count from the tick that last reported.
  if (!reported_ || now - last_report_ >= std::chrono::milliseconds(options_.report_interval_ms)) {
    reported_ = true;
    last_report_ = now;
    bool unicast = options_.report_active_to == SimOptions::ReportTarget::kUnicast;
    // Unicast reports have no destination until a FindDevice has arrived; until then the turn
    // passes without a datagram.
    if (!unicast || have_finder_) {
      out.push_back({unicast ? finder_ : GroupAddress(options_.port),
                     WriteMessage(Report("ReportDeviceActive")), false});
    }
  }
  // A negative end_after_ms turns the scripted end off, while 0 ends the share on the first tick
  // after acceptance.
  if (state_ == State::kSharing && !end_sent_ && options_.end_after_ms >= 0 &&
      now - accepted_at_ >= std::chrono::milliseconds(options_.end_after_ms)) {
    // Keeps later ticks from repeating the message. The state stays sharing until the sender sends
    // an end message or a new request takes over.
    end_sent_ = true;
    Json::Value end(Json::objectValue);
    end["CMD"] = options_.timeout_instead ? "ScreenSharedTimeOut" : "ScreenSharedEndRQ";
    end["Reason"] = options_.end_reason;
    SendToSender(end, &out);
  }
  return out;
}

std::vector<OutgoingDatagram> ReceiverSession::OnAnswerCreated(const std::string& sdp) {
  std::vector<OutgoingDatagram> out;
  // The result crosses from another thread, so the session may have ended meanwhile; there is then
  // no SID or address to send it with.
  if (state_ != State::kSharing) return out;
  Json::Value answer(Json::objectValue);
  answer["CMD"] = "answer";
  answer["type"] = "answer";
  answer["sdp"] = EditAnswer(sdp, options_.answer_edit);
  SendToSender(answer, &out);
  return out;
}

// Each candidate becomes a message of its own with its own MSGID, in the order of the calls.
std::vector<OutgoingDatagram> ReceiverSession::OnLocalCandidate(const std::string& sdp_mid,
                                                                int sdp_mline_index,
                                                                const std::string& candidate) {
  std::vector<OutgoingDatagram> out;
  if (state_ != State::kSharing) return out;
  Json::Value message(Json::objectValue);
  message["CMD"] = "ICECandidate";
  message["sdpMid"] = sdp_mid;
  message["sdpMLineIndex"] = sdp_mline_index;
  message["candidate"] = candidate;
  SendToSender(message, &out);
  return out;
}

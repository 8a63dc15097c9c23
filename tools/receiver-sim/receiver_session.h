#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <json/json.h>

#include "tools/receiver-sim/media_answerer.h"
#include "tools/receiver-sim/sim_options.h"

// One datagram the session wants sent; dropped ones are only logged (lost acknowledgements).
struct OutgoingDatagram {
  sockaddr_in to{};
  std::string text;
  bool dropped = false;
};

// The receiver's protocol as a state machine without sockets: datagrams and clock ticks in,
// datagrams out. Single-threaded: every call comes from the simulator's loop thread.
class ReceiverSession {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  enum class State { kIdle, kSharing };

  // answerer may be null (no media half); it is not owned.
  ReceiverSession(SimOptions options, MediaAnswerer* answerer);

  // A datagram from the network; returns what to send in reply, in order.
  std::vector<OutgoingDatagram> OnDatagram(const sockaddr_in& from, const std::string& text,
                                           TimePoint now);
  // Periodic work: presence reports and the scripted end of a share. Call often (every ~50 ms).
  std::vector<OutgoingDatagram> OnTick(TimePoint now);
  // The media half's answer and candidates, already carried to this thread.
  std::vector<OutgoingDatagram> OnAnswerCreated(const std::string& sdp);
  std::vector<OutgoingDatagram> OnLocalCandidate(const std::string& sdp_mid, int sdp_mline_index,
                                                 const std::string& candidate);

  State state() const { return state_; }
  const std::string& sid() const { return sid_; }

 private:
  void HandleShareRequest(const sockaddr_in& from, const std::string& sid, TimePoint now,
                          std::vector<OutgoingDatagram>* out);
  void HandleSessionMessage(const std::string& cmd, const Json::Value& message,
                            std::vector<OutgoingDatagram>* out);
  void EndSession();
  // The SID this device writes: the session's own, or a spoiled one with --wrong-sid.
  std::string OutgoingSid(const std::string& sid) const;
  std::string NewMsgId();
  Json::Value Report(const char* cmd) const;
  void SendToSender(Json::Value message, std::vector<OutgoingDatagram>* out);

  SimOptions options_;
  MediaAnswerer* answerer_;
  State state_ = State::kIdle;
  std::string sid_;
  sockaddr_in sender_{};
  TimePoint accepted_at_{};
  // The reply to the request in hand, sent again unchanged when the request is resent.
  std::string last_reply_;
  bool end_sent_ = false;
  bool have_finder_ = false;
  sockaddr_in finder_{};
  TimePoint last_report_{};
  bool reported_ = false;
  int acks_to_drop_;
  uint64_t last_msgid_ = 0;
};

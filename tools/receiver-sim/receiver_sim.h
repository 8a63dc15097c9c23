#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "multicast/scoped_fd.h"
#include "tools/receiver-sim/datagram_log.h"
#include "tools/receiver-sim/media_answerer.h"
#include "tools/receiver-sim/receiver_session.h"
#include "tools/receiver-sim/sim_options.h"

// The simulated receiver's runtime: one UDP socket bound to the any address on the port and
// joined to the group, a loop that feeds the session, and the hand-over of the media half's
// results to that loop.
class ReceiverSim : public MediaAnswerer::Listener {
 public:
  // answerer may be null (signalling only).
  ReceiverSim(SimOptions options, std::unique_ptr<MediaAnswerer> answerer);
  ~ReceiverSim();

  // Opens the log and the socket. False with *error when either fails.
  bool Open(std::string* error);
  // Runs the loop on the calling thread until Stop; returns the process exit code.
  int Run();
  // Any thread, also a signal handler: ends Run.
  void Stop();
  // Any thread. Whether a share session is accepted and running, and how many have ended.
  bool sharing() const { return sharing_; }
  int shares_ended() const { return shares_ended_; }

  // MediaAnswerer::Listener, any thread.
  void OnAnswerCreated(const std::string& sdp) override;
  void OnLocalCandidate(const std::string& sdp_mid, int sdp_mline_index,
                        const std::string& candidate) override;

 private:
  struct MediaEvent {
    bool is_answer;
    std::string sdp_or_candidate;
    std::string sdp_mid;
    int sdp_mline_index;
  };
  void ReceiveDatagrams();
  void RunMediaEvents();
  // Logs the session's changes since the last call, then sends.
  void Send(const std::vector<OutgoingDatagram>& datagrams);
  void RecordSessionChange();
  void Wake();

  SimOptions options_;
  std::unique_ptr<MediaAnswerer> answerer_;
  ReceiverSession session_;
  DatagramLog log_;
  ScopedFd socket_;
  ScopedFd wake_;
  // Lock-free, so that a signal handler may set it.
  std::atomic<bool> stop_requested_{false};
  std::string logged_sid_;  // the session last logged as accepted; empty when none
  std::atomic<bool> sharing_{false};
  std::atomic<int> shares_ended_{0};
  std::mutex media_mutex_;
  std::vector<MediaEvent> media_events_;
};

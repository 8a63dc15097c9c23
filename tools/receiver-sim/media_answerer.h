#pragma once

#include <string>

// The media half of the simulated receiver: answers the sender's offer and trades ICE candidates.
// The UDP half drives it; it reports back through its Listener.
class MediaAnswerer {
 public:
  class Listener {
   public:
    // Any thread. The local answer SDP for the current offer.
    virtual void OnAnswerCreated(const std::string& sdp) = 0;
    // Any thread. One local ICE candidate ("candidate:..." attribute form).
    virtual void OnLocalCandidate(const std::string& sdp_mid, int sdp_mline_index,
                                  const std::string& candidate) = 0;

   protected:
    ~Listener() = default;
  };

  virtual ~MediaAnswerer() = default;

  // Set once before the first offer; not owned.
  virtual void SetListener(Listener* listener) = 0;
  // Simulator thread. A new session's offer; replaces whatever an earlier offer set up.
  virtual void OnOffer(const std::string& sdp) = 0;
  // Simulator thread. A remote candidate of the current session, in arrival order.
  virtual void OnRemoteCandidate(const std::string& sdp_mid, int sdp_mline_index,
                                 const std::string& candidate) = 0;
  // Simulator thread. The session ended; release the media.
  virtual void OnSessionEnded() = 0;
};

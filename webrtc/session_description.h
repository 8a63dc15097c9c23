#pragma once

// Session descriptions and ICE candidates, held as text and checked when made.

#include <memory>
#include <optional>
#include <string>

namespace webrtc {

enum class SdpType { kOffer, kPrAnswer, kAnswer };

const char* SdpTypeToString(SdpType type);
// "offer", "pranswer" or "answer"; nothing for any other text (e.g. "offer-loopback").
std::optional<SdpType> SdpTypeFromString(const std::string& text);

struct SdpParseError {
  std::string line;
  std::string description;
};

class SessionDescriptionInterface {
 public:
  static constexpr char kOffer[] = "offer";
  static constexpr char kPrAnswer[] = "pranswer";
  static constexpr char kAnswer[] = "answer";

  virtual ~SessionDescriptionInterface() = default;
  virtual SdpType GetType() const = 0;
  // The type name: "offer", "pranswer" or "answer".
  virtual std::string type() const = 0;
  // The SDP text; false when there is none.
  virtual bool ToString(std::string* out) const = 0;
};

class IceCandidateInterface {
 public:
  virtual ~IceCandidateInterface() = default;
  virtual std::string sdp_mid() const = 0;
  virtual int sdp_mline_index() const = 0;
  // The "candidate:..." attribute text.
  virtual bool ToString(std::string* out) const = 0;
};

// Any thread. Null, with *error filled when given, when the text is not a session description.
std::unique_ptr<SessionDescriptionInterface> CreateSessionDescription(SdpType type,
                                                                      const std::string& sdp,
                                                                      SdpParseError* error);
// As above with the type by name; an unknown name fails. The caller owns the result.
SessionDescriptionInterface* CreateSessionDescription(const std::string& type,
                                                      const std::string& sdp, SdpParseError* error);
// Any thread. The candidate from its attribute text ("candidate:..." with or without "a=");
// null, with *error filled when given, when it does not parse. The caller owns the result.
IceCandidateInterface* CreateIceCandidate(const std::string& sdp_mid, int sdp_mline_index,
                                          const std::string& sdp, SdpParseError* error);

}  // namespace webrtc

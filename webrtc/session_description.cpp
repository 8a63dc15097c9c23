/*
 * Turns signaling text into small immutable objects that hand the same text back. Descriptions are
 * run through GStreamer's SDP parser only as a check, and the parsed form is thrown away;
 * candidates are checked by splitting them into words. Every rejection goes through Fail and
 * yields null, so a caller that gets an object knows the checks passed.
 */
#include "webrtc/session_description.h"

#include <gst/sdp/sdp.h>

#include <sstream>
#include <vector>

namespace webrtc {
namespace {

// Keeps the text exactly as received, so nothing the parser ignores or would write differently is
// lost.
class SessionDescription : public SessionDescriptionInterface {
 public:
  SessionDescription(SdpType type, std::string sdp) : type_(type), sdp_(std::move(sdp)) {}
  SdpType GetType() const override { return type_; }
  std::string type() const override { return SdpTypeToString(type_); }
  bool ToString(std::string* out) const override {
    // A null out is the only way this fails; an empty text would still return true.
    if (!out) return false;
    *out = sdp_;
    return true;
  }

 private:
  SdpType type_;
  std::string sdp_;
};

class IceCandidate : public IceCandidateInterface {
 public:
  IceCandidate(std::string mid, int index, std::string text)
      : mid_(std::move(mid)), index_(index), text_(std::move(text)) {}
  std::string sdp_mid() const override { return mid_; }
  int sdp_mline_index() const override { return index_; }
  bool ToString(std::string* out) const override {
    if (!out) return false;
    *out = text_;
    return true;
  }

 private:
  std::string mid_;
  int index_;
  std::string text_;
};

// Callers may pass a null error when they need only the null result.
void Fail(SdpParseError* error, const std::string& line, const std::string& description) {
  if (error) *error = {line, description};
}

// Tests form and length, not value. Ten digits are enough for the largest 32-bit number,
// 4294967295; an empty word or an eleventh digit fails.
bool AllDigits(const std::string& text) {
  if (text.empty() || text.size() > 10) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

const char* SdpTypeToString(SdpType type) {
  switch (type) {
    case SdpType::kOffer:
      return SessionDescriptionInterface::kOffer;
    case SdpType::kPrAnswer:
      return SessionDescriptionInterface::kPrAnswer;
    case SdpType::kAnswer:
      return SessionDescriptionInterface::kAnswer;
  }
  // Reached only by a value outside the enum, such as one made by a cast.
  return "";
}

std::optional<SdpType> SdpTypeFromString(const std::string& text) {
  // The match is exact and case-sensitive, so "Offer" gives nothing.
  if (text == SessionDescriptionInterface::kOffer) return SdpType::kOffer;
  if (text == SessionDescriptionInterface::kPrAnswer) return SdpType::kPrAnswer;
  if (text == SessionDescriptionInterface::kAnswer) return SdpType::kAnswer;
  return std::nullopt;
}

std::unique_ptr<SessionDescriptionInterface> CreateSessionDescription(SdpType type,
                                                                      const std::string& sdp,
                                                                      SdpParseError* error) {
  // GStreamer's parser is lenient; a description must at least start with its version line
  // and carry a media section.
  if (sdp.rfind("v=0", 0) != 0) {
    // Reports the first line alone; without a line break, find returns npos and substr takes the
    // whole text.
    Fail(error, sdp.substr(0, sdp.find('\n')), "Expected the version line v=0.");
    return nullptr;
  }
  GstSDPMessage* message = nullptr;
  gst_sdp_message_new(&message);
  bool parsed = gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(sdp.data()),
                                             static_cast<guint>(sdp.size()), message) == GST_SDP_OK;
  // The media count has to be read before the message is freed. It is not read at all when parsing
  // failed.
  bool has_media = parsed && gst_sdp_message_medias_len(message) > 0;
  gst_sdp_message_free(message);
  if (!has_media) {
    // Separates text the parser refused from text that parsed but has no m= section.
    Fail(error, "", parsed ? "No media section." : "Not a session description.");
    return nullptr;
  }
  return std::make_unique<SessionDescription>(type, sdp);
}

SessionDescriptionInterface* CreateSessionDescription(const std::string& type,
                                                      const std::string& sdp,
                                                      SdpParseError* error) {
  std::optional<SdpType> parsed = SdpTypeFromString(type);
  if (!parsed) {
    Fail(error, "", "Unknown session description type: " + type);
    return nullptr;
  }
  // Ownership passes from the unique_ptr to the caller; a failed check releases null, with the
  // error already filled.
  return CreateSessionDescription(*parsed, sdp, error).release();
}

IceCandidateInterface* CreateIceCandidate(const std::string& sdp_mid, int sdp_mline_index,
                                          const std::string& sdp, SdpParseError* error) {
  // Brings both accepted spellings to one form: "a=candidate:..." with a trailing CRLF is stored
  // as "candidate:..." without it.
  std::string text = sdp.rfind("a=", 0) == 0 ? sdp.substr(2) : sdp;
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  // Trailing line ends are gone by now, so a break still present means more than one line. An
  // empty text fails the prefix test.
  if (sdp_mline_index < 0 || text.rfind("candidate:", 0) != 0 ||
      text.find_first_of("\r\n") != std::string::npos) {
    Fail(error, sdp, "Expected one candidate attribute.");
    return nullptr;
  }
  // foundation component transport priority address port "typ" type ...
  std::istringstream in(text.substr(10));
  // The 10 skipped characters are "candidate:", which makes words[0] the foundation.
  std::vector<std::string> words;
  std::string word;
  while (in >> word) words.push_back(word);
  // Counting from 0, component, priority and port are words 1, 3 and 5, and "typ" is word 6.
  // Requiring 8 words ensures that a type follows it and that these indexes exist. Transport,
  // address, type and any later words are not examined.
  if (words.size() < 8 || !AllDigits(words[1]) || !AllDigits(words[3]) || !AllDigits(words[5]) ||
      words[6] != "typ") {
    Fail(error, sdp, "Malformed candidate attribute.");
    return nullptr;
  }
  return new IceCandidate(sdp_mid, sdp_mline_index, text);
}

}  // namespace webrtc

#include "webrtc/video_formats.h"

#include <cstdlib>
#include <sstream>

namespace webrtc {
namespace {

SdpVideoFormat H264(const char* profile_level_id, const char* packetization_mode) {
  return {"H264",
          {{"profile-level-id", profile_level_id},
           {"level-asymmetry-allowed", "1"},
           {"packetization-mode", packetization_mode}}};
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

bool ParsePayloadType(const std::string& text, int* value) {
  if (text.empty() || text.size() > 3) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  *value = atoi(text.c_str());
  return *value <= 127;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

std::vector<SdpVideoFormat> SupportedH264Codecs() {
  return {H264("42001f", "1"), H264("42001f", "0"), H264("42e01f", "1"), H264("64001f", "1"),
          H264("42e01f", "0")};
}

std::vector<SdpVideoFormat> SupportedEncoderFormats() {
  std::vector<SdpVideoFormat> formats = SupportedH264Codecs();
  formats.push_back({"VP8", {}});
  // Profile 0 only: the frames are 8-bit I420.
  formats.push_back({"VP9", {{"profile-id", "0"}}});
  return formats;
}

std::string CodecCaps(const SdpVideoFormat& format, int payload_type, bool retransmission) {
  std::string caps =
      "application/x-rtp,media=(string)video,clock-rate=(int)90000,encoding-name=(string)" +
      format.name + ",payload=(int)" + std::to_string(payload_type);
  for (const auto& [key, value] : format.parameters) {
    caps += "," + key + "=(string)" + value;
  }
  // Only what the sender does: key frames on PLI and FIR, resends on NACK where it has a
  // retransmission stream, and no transport-wide feedback (it sends no such extension).
  caps += ",rtcp-fb-nack-pli=(boolean)true,rtcp-fb-ccm-fir=(boolean)true";
  caps += std::string(",rtcp-fb-nack=(boolean)") + (retransmission ? "true" : "false");
  caps += ",rtcp-fb-transport-cc=(boolean)false";
  return caps;
}

std::string CodecPreferenceCaps(const std::vector<SdpVideoFormat>& formats,
                                int first_payload_type) {
  std::string caps;
  for (size_t i = 0; i < formats.size(); ++i) {
    if (!caps.empty()) caps += ";";
    caps += CodecCaps(formats[i], first_payload_type + static_cast<int>(i), i == 0);
  }
  return caps;
}

std::optional<NegotiatedVideoCodec> NegotiatedSendCodec(const std::string& answer_sdp,
                                                        const std::vector<SdpVideoFormat>& offered,
                                                        int first_payload_type) {
  std::vector<std::string> lines = SplitLines(answer_sdp);
  size_t video = lines.size();
  std::vector<int> order;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("m=video ", 0) != 0) continue;
    std::vector<std::string> words = SplitWords(lines[i].substr(2));
    // "video <port> <proto> <pt>..."; a rejected m-line (port 0) chose nothing.
    if (words.size() < 4 || words[1] == "0") return std::nullopt;
    for (size_t w = 3; w < words.size(); ++w) {
      int pt = 0;
      if (ParsePayloadType(words[w], &pt)) order.push_back(pt);
    }
    video = i;
    break;
  }
  if (video == lines.size()) return std::nullopt;

  std::map<int, std::string> names;
  std::map<int, std::map<std::string, std::string>> fmtps;
  for (size_t i = video + 1; i < lines.size() && lines[i].rfind("m=", 0) != 0; ++i) {
    const std::string& line = lines[i];
    bool rtpmap = line.rfind("a=rtpmap:", 0) == 0;
    bool fmtp = line.rfind("a=fmtp:", 0) == 0;
    if (!rtpmap && !fmtp) continue;
    size_t colon = line.find(':');
    size_t space = line.find(' ', colon);
    if (space == std::string::npos) continue;
    int pt = 0;
    if (!ParsePayloadType(line.substr(colon + 1, space - colon - 1), &pt)) continue;
    std::string rest = line.substr(space + 1);
    if (rtpmap) {
      // The first rtpmap of a payload type holds; a second naming another codec leaves the
      // answer ambiguous, and it is refused.
      std::string name = Upper(rest.substr(0, rest.find('/')));
      auto [known, inserted] = names.emplace(pt, name);
      if (!inserted && known->second != name) return std::nullopt;
      continue;
    }
    std::istringstream params(rest);
    std::string param;
    while (std::getline(params, param, ';')) {
      size_t start = param.find_first_not_of(' ');
      size_t equals = param.find('=');
      if (start == std::string::npos || equals == std::string::npos || equals < start) continue;
      fmtps[pt].emplace(param.substr(start, equals - start), param.substr(equals + 1));
    }
  }
  for (int pt : order) {
    auto name = names.find(pt);
    if (name == names.end() ||
        (name->second != "H264" && name->second != "VP8" && name->second != "VP9")) {
      continue;
    }
    // Packetization mode 0 (also when the answer leaves it out) needs every NAL unit in one
    // packet, which the encoders here cannot promise: that format is passed over.
    if (name->second == "H264" && fmtps[pt]["packetization-mode"] != "1") continue;
    // The send chain is built from the offered format of that payload type: an answer that
    // moved a payload type to another format cannot be sent as it says.
    const int index = pt - first_payload_type;
    if (index < 0 || index >= static_cast<int>(offered.size())) return std::nullopt;
    const SdpVideoFormat& format = offered[static_cast<size_t>(index)];
    if (format.name != name->second) return std::nullopt;
    if (format.name == "H264") {
      auto mode = format.parameters.find("packetization-mode");
      if (mode == format.parameters.end() || mode->second != "1") return std::nullopt;
    }
    return NegotiatedVideoCodec{pt, name->second, fmtps[pt]};
  }
  return std::nullopt;
}

}  // namespace webrtc

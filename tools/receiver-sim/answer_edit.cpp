/*
 * Rewrites an SDP answer so that its first video payload type contradicts what was negotiated.
 * ParseAnswerEdit turns a word into the kind of edit, and EditAnswer walks the answer line by
 * line, remembering the payload type from the media line to find the attributes that belong to it.
 */
#include "tools/receiver-sim/answer_edit.h"

#include <sstream>
#include <vector>

namespace {

constexpr char kUnofferedPayloadType[] = "120";

// Accepts both CRLF and bare LF endings by dropping a trailing '\r'; EditAnswer puts CRLF back on
// every line.
std::vector<std::string> Lines(const std::string& sdp) {
  std::vector<std::string> lines;
  std::istringstream in(sdp);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The attribute's payload type ("a=rtpmap:96 ..." -> "96"), or "".
std::string AttributePayloadType(const std::string& line) {
  for (const char* prefix : {"a=rtpmap:", "a=fmtp:", "a=rtcp-fb:"}) {
    std::string p = prefix;
    if (line.rfind(p, 0) == 0) return line.substr(p.size(), line.find(' ') - p.size());
  }
  return "";
}

}  // namespace

// There is no word for kNone. On unknown text *edit keeps its old value.
bool ParseAnswerEdit(const std::string& text, AnswerEdit* edit) {
  if (text == "recodec") {
    *edit = AnswerEdit::kRecodec;
  } else if (text == "duplicate-rtpmap") {
    *edit = AnswerEdit::kDuplicateRtpmap;
  } else if (text == "unoffered") {
    *edit = AnswerEdit::kUnoffered;
  } else {
    return false;
  }
  return true;
}

std::string EditAnswer(const std::string& sdp, AnswerEdit edit) {
  if (edit == AnswerEdit::kNone) return sdp;
  std::vector<std::string> lines = Lines(sdp);
  std::string pt;
  bool video = false;
  std::string out;
  for (std::string& line : lines) {
    if (line.rfind("m=", 0) == 0) {
      // Once pt is set, later video sections no longer qualify, and any other media line ends the
      // current one.
      video = line.rfind("m=video ", 0) == 0 && pt.empty();
      if (video) {
        // "m=video <port> <proto> <first pt> ..."
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;) words.push_back(word);
        if (words.size() >= 4) pt = words[3];
        // A non-empty pt proves that words[3] exists. pt itself keeps the old number, because the
        // attribute lines that follow still carry it: "m=video 9 RTP/AVP 96 97" becomes "m=video 9
        // RTP/AVP 120 97".
        if (!pt.empty() && edit == AnswerEdit::kUnoffered) {
          words[3] = kUnofferedPayloadType;
          line.clear();
          for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
        }
      }
    } else if (video && !pt.empty() && AttributePayloadType(line) == pt) {
      if (edit == AnswerEdit::kUnoffered) {
        line.replace(line.find(':') + 1, pt.size(), kUnofferedPayloadType);
      } else if (line.rfind("a=rtpmap:", 0) == 0) {
        bool h264 = line.find("H264") != std::string::npos;
        std::string other = "a=rtpmap:" + pt + (h264 ? " VP8/90000" : " H264/90000");
        if (edit == AnswerEdit::kRecodec) {
          line = other;
        } else {
          // The original mapping goes out first and the contradicting one follows through the
          // common output below.
          out += line + "\r\n";
          line = other;
        }
      }
    }
    out += line + "\r\n";
  }
  return out;
}

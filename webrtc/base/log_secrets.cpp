#include "webrtc/base/log_secrets.h"

#include <algorithm>
#include <cctype>

namespace rtc {
namespace {

constexpr std::string_view kMask = "***";

struct Range {
  size_t begin = 0;
  size_t end = 0;
};

bool HasAt(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  }
  return true;
}

// The characters of ICE passwords and of base64 text.
bool IsIceChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
}

size_t SkipSpaces(std::string_view text, size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

// The value at `at`: the inside of a quoted text, else a run of characters `take` accepts.
Range ValueAt(std::string_view text, size_t at, bool (*take)(char)) {
  if (at < text.size() && (text[at] == '\'' || text[at] == '"')) {
    const size_t close = text.find(text[at], at + 1);
    const size_t line_end = text.find('\n', at + 1);
    if (close != std::string_view::npos && close < line_end) return {at + 1, close};
    return {at, at};
  }
  size_t end = at;
  while (end < text.size() && take(text[end])) ++end;
  return {at, end};
}

// After a keyword: optional blanks, then ':' or '=' (required unless `bare` allows a blank
// alone), then the value.
Range ValueAfterSeparator(std::string_view text, size_t at, bool bare) {
  size_t next = SkipSpaces(text, at);
  if (next < text.size() && (text[next] == ':' || text[next] == '=')) {
    next = SkipSpaces(text, next + 1);
  } else if (!bare || next == at) {
    return {at, at};
  } else if (next < text.size() && text[next] != '\'' && text[next] != '"') {
    return {at, at};  // "password is", "password length": words, not values
  }
  return ValueAt(text, next, &IsIceChar);
}

bool IsHexChar(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsFieldChar(char c) { return c != ',' && c != ';' && c != ' ' && c != '\n' && c != '}'; }

class Masker {
 public:
  explicit Masker(std::string_view text) : text_(text) { out_.reserve(text.size()); }

  std::string Run() {
    size_t at = 0;
    while (at < text_.size()) at = Step(at);
    out_.append(text_.substr(copied_));
    return std::move(out_);
  }

 private:
  // Masks what starts at `at`, if anything; returns where to look next.
  size_t Step(size_t at) {
    if (HasAt(text_, at, "-----begin ")) return PrivateKey(at);
    if (HasAt(text_, at, "password")) return Password(at + 8);
    if (HasAt(text_, at, "pwd")) return Mask(ValueAfterSeparator(text_, at + 3, false), at + 3);
    if (HasAt(text_, at, "key=(buffer)")) return Mask(ValueAt(text_, at + 12, &IsHexChar), at + 12);
    if (HasAt(text_, at, "key=(string)"))
      return Mask(ValueAt(text_, at + 12, &IsFieldChar), at + 12);
    return at + 1;
  }

  // The value and every quoted text after it on the same line ("password 'a' is not allowed to
  // change to 'b'").
  size_t Password(size_t at) {
    size_t next = Mask(ValueAfterSeparator(text_, at, true), at);
    const size_t line_end = std::min(text_.find('\n', next), text_.size());
    while (next < line_end) {
      const size_t open = text_.find_first_of("'\"", next);
      if (open >= line_end) break;
      const size_t close = text_.find(text_[open], open + 1);
      if (close >= line_end) break;
      Mask({open + 1, close}, close);
      next = close + 1;
    }
    return std::max(next, at);
  }

  size_t PrivateKey(size_t at) {
    const size_t header_end = text_.find("-----", at + 11);
    if (header_end == std::string_view::npos) return at + 1;
    if (!HasAt(text_, header_end - 11, "private key")) return header_end + 5;
    const size_t body = header_end + 5;
    size_t footer = text_.find("-----END ", body);
    if (footer == std::string_view::npos) footer = text_.size();
    return Mask({body, footer}, footer);
  }

  // Replaces the range (when not empty) and returns where to go on: past the value, or
  // `otherwise` when there is none.
  size_t Mask(Range value, size_t otherwise) {
    if (value.end <= value.begin) return otherwise;
    out_.append(text_.substr(copied_, value.begin - copied_));
    out_.append(kMask);
    copied_ = value.end;
    return value.end;
  }

  std::string_view text_;
  std::string out_;
  size_t copied_ = 0;
};

}  // namespace

std::string MaskCredentials(std::string_view text) { return Masker(text).Run(); }

}  // namespace rtc

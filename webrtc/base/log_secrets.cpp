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

// The characters of ICE passwords, of hexadecimal and of base64 text.
bool IsSecretChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=';
}

size_t Skip(std::string_view text, size_t at, std::string_view chars) {
  while (at < text.size() && chars.find(text[at]) != std::string_view::npos) ++at;
  return at;
}

bool IsQuote(char c) { return c == '\'' || c == '"'; }

// The value at `at`: the inside of a quoted text on this line, else a run of secret characters.
Range ValueAt(std::string_view text, size_t at) {
  if (at < text.size() && IsQuote(text[at])) {
    const size_t close = text.find(text[at], at + 1);
    if (close < text.find('\n', at + 1)) return {at + 1, close};
    return {at, at};
  }
  size_t end = at;
  while (end < text.size() && IsSecretChar(text[end])) ++end;
  return {at, end};
}

// What follows a keyword: ':' or '=' (escaped or not), blanks, a type in parentheses, an
// escaped quote, then the value. Empty without a separator.
Range ValueAfterSeparator(std::string_view text, size_t at) {
  size_t next = Skip(text, at, " \\");
  if (next >= text.size() || (text[next] != ':' && text[next] != '=')) return {at, at};
  next = Skip(text, next + 1, " \\");
  if (next < text.size() && text[next] == '(') {
    const size_t close = text.find(')', next);
    if (close == std::string_view::npos || close - next > 16) return {at, at};
    next = Skip(text, close + 1, "\\");
  }
  return ValueAt(text, next);
}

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
    if (HasAt(text_, at, "password")) return Password(at + 8);
    if (HasAt(text_, at, "pwd")) {
      const Range value = ValueAfterSeparator(text_, at + 3);
      return value.end > value.begin ? Mask(value, at + 3) : PasswordSizedTokens(at + 3);
    }
    if (HasAt(text_, at, "key")) return Mask(ValueAfterSeparator(text_, at + 3), at + 3);
    return at + 1;
  }

  // Passwords named without a separator ("different ice-pwd values in bundle. <v> != <w>"):
  // every token of the line as long as an ICE password.
  size_t PasswordSizedTokens(size_t at) {
    constexpr size_t kIcePasswordMinimum = 22;
    const size_t line_end = std::min(text_.find('\n', at), text_.size());
    while (at < line_end) {
      const Range token = ValueAt(text_, at);
      if (token.end - token.begin >= kIcePasswordMinimum) Mask(token, at);
      at = std::max(token.end, at + 1);
    }
    return at;
  }

  // The value after a separator, and every quoted text after the word on the same line.
  size_t Password(size_t at) {
    size_t next = Mask(ValueAfterSeparator(text_, at), at);
    const size_t line_end = std::min(text_.find('\n', next), text_.size());
    while (next < line_end) {
      const size_t open = text_.find_first_of("'\"", next);
      if (open >= line_end) break;
      const size_t close = text_.find(text_[open], open + 1);
      if (close >= line_end) break;
      Mask({open + 1, close}, close);
      next = close + 1;
    }
    return next;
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

#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

// One outgoing signalling message: a flat JSON object of text and integer members, written in
// the styled layout receivers expect (members sorted by key, three-space indent, " : ", a line
// feed after the closing brace). Texts go out byte for byte: UTF-8 stays UTF-8, never \u escapes.
class SignallingMessage {
 public:
  SignallingMessage& Set(const std::string& key, std::string text);
  SignallingMessage& Set(const std::string& key, const char* text);
  SignallingMessage& Set(const std::string& key, int64_t number);

  // The datagram text, without a terminating zero.
  std::string Write() const;

 private:
  // std::map orders keys by byte value, which is the layout's member order.
  std::map<std::string, std::variant<std::string, int64_t>> members_;
};

// A JSON string literal, quotes included: only '"', '\\' and bytes below 0x20 are escaped.
std::string QuoteJsonText(const std::string& text);

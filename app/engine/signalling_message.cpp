/*
 * Collects members in a sorted map and writes them as styled JSON text. The Set overloads choose
 * whether a value is stored as text or integer, and Write visits each value to print it
 * accordingly. Keys and texts both go through QuoteJsonText, so either may hold quotes or control
 * characters.
 */
#include "app/engine/signalling_message.h"

namespace {

// Visitor for the member variant: texts are quoted, numbers are written bare. It appends to the
// caller's string, which must outlive it.
struct ValueWriter {
  std::string* out;
  void operator()(const std::string& text) const { out->append(QuoteJsonText(text)); }
  void operator()(int64_t number) const { out->append(std::to_string(number)); }
};

}  // namespace

// Setting a key again replaces its earlier value, even one of the other type. Returning the object
// allows calls to be chained.
SignallingMessage& SignallingMessage::Set(const std::string& key, std::string text) {
  members_[key] = std::move(text);
  return *this;
}

SignallingMessage& SignallingMessage::Set(const std::string& key, const char* text) {
  return Set(key, std::string(text));
}

SignallingMessage& SignallingMessage::Set(const std::string& key, int64_t number) {
  members_[key] = number;
  return *this;
}

std::string SignallingMessage::Write() const {
  if (members_.empty()) return "{}\n";
  std::string out = "{\n";
  bool first = true;
  for (const auto& [key, value] : members_) {
    // The separator goes before each member but the first, so no comma trails the last one. A lone
    // CMD of "ACK" gives "{", then three spaces and "CMD" : "ACK", then "}", each on its own line.
    if (!first) out.append(",\n");
    first = false;
    out.append("   ").append(QuoteJsonText(key)).append(" : ");
    std::visit(ValueWriter{&out}, value);
  }
  out.append("\n}\n");
  return out;
}

std::string QuoteJsonText(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test below 0x20;
    // the unsigned copy keeps UTF-8 bytes out of the escape branch.
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\f':
        out.append("\\f");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      default:
        if (byte < 0x20) {
          out.append("\\u00").push_back(kHex[byte >> 4]);
          out.push_back(kHex[byte & 0xF]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
  return out;
}

/*
 * Converts between datagram text and JsonCpp values, and reads single fields leniently so that
 * callers need not care whether a peer wrote a number or a string.
 */
#include "tools/receiver-sim/sim_json.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace {

std::string Write(const Json::Value& value, const char* indentation) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = indentation;
  builder["emitUTF8"] = true;
  builder["commentStyle"] = "None";
  return Json::writeString(builder, value);
}

}  // namespace

std::string WriteMessage(const Json::Value& message) { return Write(message, "   ") + "\n"; }

std::string WriteLogLine(const Json::Value& record) { return Write(record, ""); }

bool ParseMessage(const std::string& text, Json::Value* message) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), message, &errors)) return false;
  // Valid JSON such as [1] is refused too, because the field readers look up keys in an object.
  return message->isObject();
}

std::string ReadText(const Json::Value& message, const char* key) {
  // The const lookup yields a null value for an absent key and adds nothing to the message.
  const Json::Value& value = message[key];
  if (value.isString()) return value.asString();
  if (value.isBool()) return value.asBool() ? "true" : "false";
  // A MSGID sent as 42 or "42" reads the same. Integers above the signed 64-bit range fall to the
  // next check.
  if (value.isInt64()) return std::to_string(value.asInt64());
  if (value.isUInt64()) return std::to_string(value.asUInt64());
  if (value.isDouble()) return value.asString();
  return "";
}

int ReadInt(const Json::Value& message, const char* key) {
  const Json::Value& value = message[key];
  if (value.isInt()) return value.asInt();
  if (value.isString()) {
    const std::string text = value.asString();
    // strtol reports overflow through errno, which it never clears itself. "12ab" gives 12, while
    // "ab" and "4294967296" both give 0.
    errno = 0;
    long number = std::strtol(text.c_str(), nullptr, 10);
    if (errno != 0 || number < INT_MIN || number > INT_MAX) return 0;
    return static_cast<int>(number);
  }
  return 0;
}
